// Drag and drop under the ordered drop rules, every form: accepted, refused
// (wrong item, off target) and in the wrong state; set counting; the pointer
// leaving the stage.
#include <map>

#include "harness.h"

using namespace enginetest;

namespace {

struct Drops : ::testing::Test {
    Host h;
    void SetUp() override {
        ASSERT_EQ(h.load_fixture("engine.yaml"), "");
        h.start_play();
    }
    // Takes items from the item room (at most six, so all stay in view).
    void take(std::vector<std::string> items) {
        static const std::map<std::string, std::string> holder = {
            {"key1", "h3"}, {"key2", "h4"}, {"piece1", "h5"}, {"piece2", "h6"},
            {"piece3", "h7"}, {"coin1", "h8"}, {"coin2", "h9"}, {"coin3", "h10"}};
        h.tap("mv1");
        for (auto& it : items) h.take(holder.at(it) + "." + it);
        h.tap("back_btn");
        h.sound.clear_log();
    }
    platform::Clip* clip(const std::string& path) { return h.find(path)->as_clip(); }
    // Drop and report the sound it made.
    std::string drop(const std::string& item, const std::string& target) {
        std::size_t before = h.sound.log().size();
        h.drag_onto(item, target);
        std::string s;
        for (std::size_t i = before; i < h.sound.log().size(); ++i)
            if (h.sound.log()[i] == "drop" || h.sound.log()[i] == "dropfail") s = h.sound.log()[i];
        return s;
    }
};

}  // namespace

TEST_F(Drops, SingleItemOnItsTarget) {
    take({"key1", "key2"});
    h.tap("mv2");
    EXPECT_EQ(drop("key2", "door1"), "dropfail");  // no rule takes key2 on door1
    EXPECT_TRUE(h.inv_item("key2"));
    h.drag_to("key1", {790, 300});  // off every target
    h.wait(600);
    EXPECT_TRUE(h.inv_item("key1"));
    EXPECT_FALSE(h.var()["key1_hitted"]);
    EXPECT_EQ(drop("key1", "door1"), "drop");
    EXPECT_TRUE(h.var()["key1_hitted"]);
    EXPECT_FALSE(h.inv_item("key1"));
    EXPECT_EQ(clip("door1")->current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());  // the target's run switched input off
    h.frames(10);
    EXPECT_TRUE(h.game().input_on());
    EXPECT_EQ(clip("door1")->current_label(), "end");
}

TEST_F(Drops, TargetThatIsNotOnItsFrameRefuses) {
    take({"key1"});
    h.tap("mv2");
    clip("door1")->goto_and_stop(3);  // as if its run were under way
    EXPECT_EQ(drop("key1", "door1"), "dropfail");
    EXPECT_TRUE(h.inv_item("key1"));
    EXPECT_FALSE(h.var()["key1_hitted"]);
}

TEST_F(Drops, SetShowsEachMemberAndTheLastOneStartsTheRun) {
    take({"piece1", "piece2", "piece3", "coin1"});
    h.tap("mv2");
    EXPECT_FALSE(h.find("sock.piece2")->visible);
    EXPECT_EQ(drop("piece2", "sock"), "drop");
    EXPECT_TRUE(h.find("sock.piece2")->visible);
    EXPECT_EQ(clip("sock")->current_frame(), 1);
    EXPECT_EQ(drop("coin1", "sock"), "dropfail");  // not a member
    EXPECT_EQ(drop("piece1", "sock"), "drop");
    EXPECT_FALSE(h.var()["check3"]);
    // Left and entered again, the socket shows exactly the placed members.
    h.tap("back_btn");
    h.tap("mv2");
    EXPECT_TRUE(h.find("sock.piece1")->visible);
    EXPECT_TRUE(h.find("sock.piece2")->visible);
    EXPECT_FALSE(h.find("sock.piece3")->visible);
    EXPECT_EQ(drop("piece3", "sock"), "drop");
    EXPECT_TRUE(h.var()["check3"]);  // the completion flag, before the run
    EXPECT_EQ(clip("sock")->current_frame(), 2);
}

TEST_F(Drops, NestedTargetPlaysTheInnerClip) {
    take({"key2"});
    h.tap("mv2");
    EXPECT_EQ(drop("key2", "nest.door2"), "drop");
    EXPECT_TRUE(h.var()["key2_hitted"]);
    EXPECT_EQ(clip("nest.door2")->current_frame(), 2);
    EXPECT_EQ(clip("nest")->current_frame(), 1);
}

TEST_F(Drops, StagedTargetAcceptsOneStageAtATime) {
    take({"coin1", "coin2", "coin3", "key2"});
    h.tap("mv3");
    platform::Clip* st = clip("stage1");
    EXPECT_EQ(drop("coin2", "stage1"), "dropfail");  // its stage is a3, the target shows a1
    EXPECT_EQ(drop("coin1", "stage1"), "drop");      // frame 1: plays from 2
    EXPECT_TRUE(h.var()["coin1_hitted"]);
    st->goto_and_stop("a3");
    EXPECT_EQ(drop("coin3", "stage1"), "dropfail");  // any-of waits for a5
    EXPECT_EQ(drop("coin2", "stage1"), "drop");
    EXPECT_EQ(st->current_label(), "a5");
    st->goto_and_stop("a5");
    // Any of the list: the stage's own flag is set, whichever item came.
    EXPECT_EQ(drop("key2", "stage1"), "drop");
    EXPECT_TRUE(h.var()["check4"]);
    EXPECT_FALSE(h.var()["key2_hitted"]);
    EXPECT_FALSE(h.inv_item("key2"));
    EXPECT_EQ(st->current_label(), "done");
}

TEST_F(Drops, RulesOfAnotherRoomDoNotApply) {
    take({"key1", "piece1"});
    h.tap("mv3");
    EXPECT_EQ(drop("key1", "stage1"), "dropfail");
    EXPECT_EQ(drop("piece1", "birds"), "dropfail");
    EXPECT_TRUE(h.inv_item("piece1"));
}

TEST_F(Drops, PointerLeavingTheStageReturnsTheItemSilently) {
    take({"key1"});
    h.tap("mv2");
    auto key = h.inv_item("key1");
    platform::Point at = h.centre(key);
    h.stage->pointer_move(at);
    h.stage->pointer_down(at);
    h.stage->pointer_move({150, 150});
    EXPECT_TRUE(h.game().held());
    h.sound.clear_log();
    h.stage->pointer_leave();
    EXPECT_FALSE(h.game().held());
    EXPECT_TRUE(h.sound.log().empty());
    EXPECT_EQ(key->parent(), h.game().strip());
    EXPECT_EQ(key->x, h.game().slot_of(key.get()).x);
    h.stage->pointer_up({150, 150});  // a release with nothing held
    EXPECT_TRUE(h.sound.log().empty());
    EXPECT_FALSE(h.var()["key1_hitted"]);
}

TEST(DropsDisplayOnly, CompleteSetPlaysNothing) {
    Host h;
    ASSERT_EQ(h.load_fixture("engine.yaml"), "");
    h.start_play();
    h.tap("mv4");
    h.take("h11.bird1");
    h.take("h12.bird2");
    h.tap("back_btn");
    h.tap("mv3");
    h.drag_onto("bird1", "birds");
    h.wait(600);
    h.drag_onto("bird2", "birds");
    EXPECT_TRUE(h.var()["bird2_hitted"]);
    EXPECT_TRUE(h.find("birds.bird1")->visible);
    EXPECT_TRUE(h.find("birds.bird2")->visible);
    EXPECT_EQ(h.find("birds")->as_clip()->current_frame(), 1);
    EXPECT_EQ(h.sound.count("drop"), 2);
}

TEST(DropRuleMembers, NamesAreMembersOnlyWithAPlainNumber) {
    engine::DropRule r;
    r.accept = engine::DropRule::Accept::set;
    r.prefix = "icon";
    r.size = 7;
    struct Case {
        const char* name;
        int member;
    };
    for (Case c : {Case{"icon3", 3}, Case{"icon7", 7}, Case{"icon8", 0}, Case{"icon", 0}, Case{"icon03", 0},
                   Case{"icon3a", 0}, Case{"key1", 0}, Case{"icon0", 0}}) {
        EXPECT_EQ(r.member(c.name), c.member) << c.name;
        EXPECT_EQ(r.accepts(c.name), c.member > 0) << c.name;
    }
}
