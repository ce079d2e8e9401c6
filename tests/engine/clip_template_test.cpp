#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/clip_template.h"
#include "platform/stage.h"

using engine::ClipTemplate;
using platform::Clip;

namespace {

// A panel of three frames with a knob part on frames 1-2 and two scripts on
// frame 2, the way a kind stacks its own script on a level's.
struct PanelFixture {
    std::vector<std::string> ran;
    bool skip_on = false;
    std::shared_ptr<ClipTemplate> panel = std::make_shared<ClipTemplate>();

    PanelFixture() {
        panel->name = "panel";
        panel->frames = 3;
        panel->at = {100, 100, 200, 100};
        panel->labels[3] = "done";
        auto knob = std::make_shared<ClipTemplate>();
        knob->name = "knob";
        knob->at = {10, 20, 40, 40};
        knob->frames = 2;
        panel->parts.push_back({knob, 1, 2});
        panel->add_script(2, [this](Clip& c) {
            ran.push_back(c.name + ":first");
            if (skip_on) c.goto_and_stop("done");
        });
        panel->add_script(2, [this](Clip& c) { ran.push_back(c.name + ":second"); });
    }
};

}  // namespace

TEST(ClipTemplateBuild, EveryBuildIsAFreshIndependentClip) {
    PanelFixture f;
    platform::Stage stage(800, 480);
    auto one = f.panel->build();
    auto two = f.panel->build();
    ASSERT_NE(one, two);
    one->name = "one";
    two->name = "two";
    stage.add_child(one);
    stage.add_child(two);

    auto knob1 = one->child("knob"), knob2 = two->child("knob");
    ASSERT_TRUE(knob1 && knob2);
    EXPECT_NE(knob1, knob2);
    // Placed from the panel's top-left corner, registration point at its centre.
    EXPECT_DOUBLE_EQ(knob1->x, -100 + 10 + 20);
    EXPECT_DOUBLE_EQ(knob1->y, -50 + 20 + 20);
    knob1->as_clip()->goto_and_stop(2);

    one->as_clip()->goto_and_stop(2);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"one:first", "one:second"}));
    EXPECT_EQ(one->child("knob"), knob1);  // still on its span: the same instance
    EXPECT_EQ(two->as_clip()->current_frame(), 1);

    f.skip_on = true;  // the first script moves on: the rest of the frame is not run
    f.ran.clear();
    two->as_clip()->goto_and_stop(2);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"two:first"}));
    EXPECT_EQ(two->as_clip()->current_frame(), 3);
    EXPECT_FALSE(two->child("knob"));

    // Built again, as when a view is shown again: frame 1, a knob of its own at frame 1.
    auto again = f.panel->build();
    stage.add_child(again);
    EXPECT_EQ(again->as_clip()->current_frame(), 1);
    ASSERT_TRUE(again->child("knob"));
    EXPECT_NE(again->child("knob"), knob1);
    EXPECT_EQ(again->child("knob")->as_clip()->current_frame(), 1);
}

// A script added after the template first built is run by the clips built later.
TEST(ClipTemplateBuild, ScriptAddedAfterABuildReachesLaterBuilds) {
    PanelFixture f;
    platform::Stage stage(800, 480);
    stage.add_child(f.panel->build());
    f.panel->add_script(3, [&f](Clip&) { f.ran.push_back("third"); });
    auto later = f.panel->build();
    stage.add_child(later);
    later->as_clip()->goto_and_stop(3);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"third"}));
}

// Clips built from one template share its timeline and looks; what code does
// to one clip's labels, scripts, spans or looks stays with that clip, and the
// template's own looks changed later reach only later builds.
TEST(ClipTemplateBuild, ChangesToOneBuiltClipStayWithIt) {
    PanelFixture f;
    f.panel->looks[2].fill = 0x111111;
    platform::Stage stage(800, 480);
    auto one = std::static_pointer_cast<Clip>(f.panel->build());
    auto two = std::static_pointer_cast<Clip>(f.panel->build());
    stage.add_child(one);
    stage.add_child(two);

    one->set_label(2, "mid");
    one->set_script(1, [&f](Clip&) { f.ran.push_back("own"); });
    one->add_span({1, 3, [] { return std::make_shared<platform::DisplayObject>("extra"); }});
    one->frame_looks[2].fill = 0x222222;
    one->frame_looks[3].fill = 0x333333;
    EXPECT_TRUE(one->child("extra"));

    f.panel->looks[2].fill = 0x444444;
    auto three = std::static_pointer_cast<Clip>(f.panel->build());
    stage.add_child(three);
    for (const auto& c : {two, three}) {
        EXPECT_FALSE(c->frame_of("mid"));
        EXPECT_FALSE(c->has_script(1));
        EXPECT_FALSE(c->child("extra"));
        EXPECT_EQ(c->frame_looks.size(), 1u);
    }
    EXPECT_EQ(one->frame_looks.find(2)->second.fill, 0x222222u);
    EXPECT_EQ(two->frame_looks.find(2)->second.fill, 0x111111u);
    EXPECT_EQ(three->frame_looks.find(2)->second.fill, 0x444444u);

    one->goto_and_stop(2);
    EXPECT_EQ(one->current_label(), "mid");
    EXPECT_EQ(f.ran, (std::vector<std::string>{"panel:first", "panel:second"}));
    two->goto_and_stop(2);
    EXPECT_EQ(two->current_label(), "");
    f.ran.clear();
    one->goto_and_stop(1);
    two->goto_and_stop(1);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"own"}));
    EXPECT_TRUE(one->child("extra"));
    EXPECT_TRUE(one->child("knob"));
}
