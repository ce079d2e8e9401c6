// Room navigation: the hub chain, hotspots, the back map, sub-hubs, visited
// flags, and item views with their close behaviours, the box view included.
#include "harness.h"

using namespace enginetest;

namespace {

struct Nav : ::testing::Test {
    Host h;
    void SetUp() override {
        ASSERT_EQ(h.load_fixture("engine.yaml"), "");
        h.start_play();
        ASSERT_EQ(h.label(), "p1");
    }
};

}  // namespace

TEST_F(Nav, ArrowsFollowTheHubChainWithoutWrapping) {
    EXPECT_FALSE(h.shown("left_btn"));
    EXPECT_TRUE(h.shown("right_btn"));
    EXPECT_FALSE(h.shown("back_btn"));
    h.tap("right_btn");
    EXPECT_EQ(h.label(), "p3");
    EXPECT_TRUE(h.shown("left_btn"));
    EXPECT_TRUE(h.shown("right_btn"));
    h.tap("right_btn");
    EXPECT_EQ(h.label(), "p4");
    EXPECT_FALSE(h.shown("right_btn"));
    h.game().goto_right_fun();  // a click that reached it anyway changes nothing
    EXPECT_EQ(h.label(), "p4");
    h.tap("left_btn");
    h.tap("left_btn");
    EXPECT_EQ(h.label(), "p1");
    h.game().goto_left_fun();
    EXPECT_EQ(h.label(), "p1");
}

TEST_F(Nav, HotspotsLeadOncePerVisitAndBackReturnsToTheHub) {
    auto mv1 = h.find("mv1");
    h.tap("mv1");
    EXPECT_EQ(h.label(), "p5");
    EXPECT_TRUE(h.shown("back_btn"));
    EXPECT_FALSE(h.shown("left_btn"));
    EXPECT_FALSE(h.shown("right_btn"));
    // The old hotspot dropped its listener at the first click.
    EXPECT_FALSE(mv1->has_listener(platform::EventType::click, "mv1fun"));
    h.game().goto_right_fun();  // a label outside the chain: nothing
    EXPECT_EQ(h.label(), "p5");
    h.tap("back_btn");
    EXPECT_EQ(h.label(), "p1");
    // The hub armed a fresh hotspot on its new visit.
    EXPECT_TRUE(h.find("mv1")->has_listener(platform::EventType::click, "mv1fun"));
    h.tap("mv1");
    EXPECT_EQ(h.label(), "p5");
}

TEST_F(Nav, SubHubAndVisitedFlags) {
    EXPECT_FALSE(h.var()["check1"]);
    h.tap("zoom1");
    EXPECT_EQ(h.label(), "p2");
    EXPECT_TRUE(h.var()["check1"]);
    EXPECT_TRUE(h.shown("back_btn"));
    EXPECT_FALSE(h.shown("right_btn"));
    h.tap("mv5");
    EXPECT_EQ(h.label(), "p12");
    EXPECT_TRUE(h.var()["check2"]);
    h.tap("back_btn");
    EXPECT_EQ(h.label(), "p2");
    h.tap("back_btn");
    EXPECT_EQ(h.label(), "p1");
    EXPECT_TRUE(h.var()["check1"]);  // stays set
}

TEST_F(Nav, ItemViewOpensOnPressReshowsOnClose) {
    h.tap("mv1");
    h.take("h1.bag");
    h.take("h3.key1");
    auto bag = h.inv_item("bag");
    ASSERT_TRUE(bag);
    h.sound.clear_log();
    platform::Point at = h.centre(bag);
    h.stage->pointer_move(at);
    h.stage->pointer_down(at);
    EXPECT_EQ(h.label(), "p10");
    EXPECT_FALSE(bag->visible);
    EXPECT_EQ(h.var().number("cframe"), 21);
    h.stage->pointer_up(at);
    EXPECT_EQ(h.sound.log(), (std::vector<std::string>{"catch", "dropfail"}));
    EXPECT_FALSE(bag->visible);  // hidden in its slot
    EXPECT_EQ(bag->parent(), h.game().strip());
    EXPECT_TRUE(h.shown("closebtn"));
    EXPECT_FALSE(h.shown("back_btn"));
    // Inside an item view the item drags like any other.
    h.drag_to("key1", {400, 200});
    EXPECT_EQ(h.label(), "p10");
    h.tap("closebtn");
    EXPECT_EQ(h.label(), "p5");  // the exact frame it was opened from
    EXPECT_TRUE(bag->visible);
    EXPECT_FALSE(h.shown("closebtn"));
    EXPECT_TRUE(h.shown("back_btn"));
    EXPECT_EQ(h.sound.count("button"), 1);
}

TEST_F(Nav, ConsumeWhenTakenViewKeepsOrRemovesTheItem) {
    h.tap("mv1");
    h.take("h2.letter");
    h.take("h1.bag");  // newer: slot 0, letter in slot 1
    auto press = [&](const std::string& item) {
        auto it = h.inv_item(item);
        h.tap_at(h.centre(it));
    };
    press("letter");
    ASSERT_EQ(h.label(), "p11");
    h.tap("closebtn");  // reward not taken yet: the letter comes back
    EXPECT_EQ(h.label(), "p5");
    ASSERT_TRUE(h.inv_item("letter"));
    EXPECT_TRUE(h.inv_item("letter")->visible);
    press("letter");
    ASSERT_EQ(h.label(), "p11");
    auto letter = h.inv_item("letter");
    double before = h.game().slot_of(letter.get()).x;
    h.take("h16.ring");
    EXPECT_TRUE(h.var()["ring_taken"]);
    // The viewed item, hidden in its slot, moves along with the others and stays hidden.
    EXPECT_EQ(h.game().slot_of(letter.get()).x, before + 100);
    EXPECT_NEAR(letter->x, before + 100, 0.01);
    EXPECT_FALSE(letter->visible);
    h.tap("closebtn");
    EXPECT_EQ(h.label(), "p5");
    EXPECT_FALSE(h.inv_item("letter"));
    h.wait(600);
    // ring is newest (slot 0), bag older (slot 1).
    EXPECT_EQ(h.game().slot_of(h.inv_item("ring").get()).x, 75);
    EXPECT_EQ(h.game().slot_of(h.inv_item("bag").get()).x, 175);
}

TEST_F(Nav, BoxViewCarriesTheBoxBetweenViewAndBar) {
    h.tap("mv4");
    h.take("h15.boxmc");
    h.take("h13.circle1");
    h.take("h14.circle2");
    auto press_release = [&](const std::string& item, bool release = true) {
        auto it = h.inv_item(item);
        ASSERT_TRUE(it) << item;
        platform::Point at = h.centre(it);
        h.stage->pointer_move(at);
        h.stage->pointer_down(at);
        if (release) h.stage->pointer_up(at);
    };
    // The box while the board is unfinished: it leaves the bar and the view opens.
    h.sound.clear_log();
    press_release("boxmc", false);
    EXPECT_EQ(h.label(), "p9");
    EXPECT_EQ(h.sound.count("dropfail"), 1);
    h.stage->pointer_up(h.stage->pointer());
    h.wait(600);
    EXPECT_FALSE(h.inv_item("boxmc"));
    EXPECT_EQ(h.game().inventory().size(), 2u);
    // Closing flies the board's box back into the bar.
    h.tap("closebtn");
    h.wait(400);
    EXPECT_EQ(h.label(), "p8");
    ASSERT_TRUE(h.inv_item("boxmc"));
    EXPECT_EQ(h.game().inventory().size(), 3u);
    // An unplaced member opens the view and takes the box out of the bar again.
    press_release("circle1");
    EXPECT_EQ(h.label(), "p9");
    h.wait(600);
    EXPECT_FALSE(h.inv_item("boxmc"));
    EXPECT_TRUE(h.inv_item("circle1"));  // released off the box: back in its slot
    h.drag_onto("circle1", "board6.boxmc");
    EXPECT_TRUE(h.var()["circle1_hitted"]);
    EXPECT_EQ(h.find("board6")->as_clip()->current_frame(), 1);
    h.wait(600);
    h.drag_onto("circle2", "board6.boxmc");
    h.frames(6);
    EXPECT_TRUE(h.var()["seen1"]);
    // First close after the board is complete: boxmcTaken, and the box flies in.
    h.tap("closebtn");
    h.wait(400);
    EXPECT_TRUE(h.var()["boxmcTaken"]);
    auto box = h.inv_item("boxmc");
    ASSERT_TRUE(box);
    // From now on the box stays in the bar: hidden while its view is open.
    press_release("boxmc");
    EXPECT_EQ(h.label(), "p9");
    EXPECT_TRUE(h.inv_item("boxmc"));
    EXPECT_FALSE(box->visible);
    h.tap("closebtn");
    EXPECT_TRUE(box->visible);
    EXPECT_EQ(h.game().inventory().size(), 1u);
}

TEST(NavEndView, AViewTheLevelEndsInShowsNoCloseButton) {
    std::string text = read_text(fixture_path("engine.yaml"));
    const std::string entry = "{item: bag, view: p10, close: reshow}";
    text.replace(text.find(entry), entry.size(), "{item: bag, view: p10, close: none}");
    Host h;
    ASSERT_EQ(h.load_text(text), "");
    h.start_play();
    h.tap("mv1");
    h.take("h1.bag");
    auto bag = h.inv_item("bag");
    ASSERT_TRUE(bag);
    h.tap_at(h.centre(bag));
    EXPECT_EQ(h.label(), "p10");
    EXPECT_FALSE(h.shown("closebtn"));
    EXPECT_FALSE(h.shown("back_btn"));
    EXPECT_FALSE(h.shown("left_btn"));
    EXPECT_FALSE(h.shown("right_btn"));
}

TEST_F(Nav, AMemberOpeningTheBoxViewBeforeTheBoxIsFoundGivesOneBox) {
    h.tap("mv4");
    h.take("h13.circle1");
    auto member = h.inv_item("circle1");
    ASSERT_TRUE(member);
    h.tap_at(h.centre(member));
    ASSERT_EQ(h.label(), "p9");
    h.tap("closebtn");
    h.wait(400);
    ASSERT_EQ(h.label(), "p8");
    ASSERT_TRUE(h.inv_item("boxmc"));
    // The box lying in the room is the one now in the bar.
    EXPECT_TRUE(h.var()["boxmc_taken"]);
    EXPECT_FALSE(h.shown("h15.boxmc"));
    int boxes = 0;
    for (auto& it : h.game().inventory()) boxes += it->name == "boxmc";
    EXPECT_EQ(boxes, 1);
}
