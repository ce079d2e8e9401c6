// Count panels: only the totals per button count, a click past a target
// spoils the attempt until the view is shown again, the gate is read at the
// click, the clue leaves the bar at the solve; and blink buttons spring back.
#include <string>
#include <vector>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p1 hub: mv1 to the panel (p2), mv2 to the gate view p3 (sets check1), mv3
// to the clue's holder p4. Buttons mc1..mc3 blink unless `plain_buttons`.
std::string panel_level(const std::string& extra_data = "", bool plain_buttons = false,
                        const std::string& targets = "[2, 1, 3]") {
    const std::string kind = plain_buttons ? "" : "kind: BlinkButton, ";
    std::string buttons;
    for (int j = 1; j <= 3; ++j)
        buttons += "          - {name: mc" + std::to_string(j) + ", " + kind + "on: [1, 16], at: [" +
                   std::to_string(20 + 90 * (j - 1)) +
                   ", 40, 70, 70], looks: {1: {shape: rect, fill: 0x333333}, 2: {fill: 0xeeeeee}}}\n";
    return kindtest::hub_level(91, "Panel", "check1, check2, book1_taken, clue1_taken", 3) +
           kindtest::closeup(2, R"(      - name: panel1
        kind: CountPanel
        at: [200, 60, 300, 240]
        look: {shape: rect, fill: 0x887766}
        frames: 16
        data:
          targets: )" + targets + R"(
          gate: [check1]
          solved: check2
          run: {input_off: 2, input_on: 15, last: 16}
          ending: {offer: book1}
)" + extra_data + R"(
        parts:
)" + buttons + R"(
          - {name: book1, on: [16, 16], at: [120, 160, 50, 50], look: {art: fluent/large-blue-diamond}}
)") + kindtest::closeup(3, "", "    visited: check1\n") +
           kindtest::closeup(4, R"(      - {name: holder1, kind: ItemHolder, at: [300, 200, 60, 60], data: {item: clue1},
         parts: [{name: clue1, at: [5, 5, 50, 50], look: {art: fluent/key}}]}
)") + "drops: []\n";
}

platform::Clip& panel(Host& h) { return *h.find("panel1")->as_clip(); }
int button_frame(Host& h, int j) { return h.find("panel1.mc" + std::to_string(j))->as_clip()->current_frame(); }

void click(Host& h, const std::vector<int>& buttons) {
    for (int j : buttons) h.tap("panel1.mc" + std::to_string(j));
}

void see_gate_then_enter_panel(Host& h) {
    h.tap("mv2");
    h.tap("back_btn");
    h.tap("mv1");
}

}  // namespace

TEST(CountPanel, AnyOrderReachingTheTotalsSolvesOnTheCompletingClick) {
    Host h;
    ASSERT_EQ(h.load_text(panel_level()), "");
    h.start_play();
    see_gate_then_enter_panel(h);
    EXPECT_FALSE(h.find("panel1.mc1")->hand_cursor);

    click(h, {3, 1, 3, 2, 1});
    EXPECT_FALSE(h.var()["check2"]);
    EXPECT_EQ(panel(h).current_frame(), 1);
    click(h, {3});
    EXPECT_TRUE(h.var()["check2"]);
    EXPECT_EQ(panel(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.frames(12);  // frame 14: still off
    EXPECT_FALSE(h.game().input_on());
    h.frames(1);
    EXPECT_TRUE(h.game().input_on());
    h.frames(1);
    EXPECT_EQ(panel(h).current_label(), "end");
    EXPECT_FALSE(panel(h).playing());
    EXPECT_TRUE(h.shown("panel1.book1"));
    EXPECT_EQ(h.sounds("click"), 0) << "the panel itself plays no sound";

    // A click after the solve counts past its target and solves nothing again.
    click(h, {1});
    h.frames(3);
    EXPECT_EQ(panel(h).current_label(), "end");
    EXPECT_TRUE(h.game().input_on());

    // Re-entry: the end frame at once, the reward offered until it is taken.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(panel(h).current_label(), "end");
    h.take("panel1.book1");
    EXPECT_TRUE(h.var()["book1_taken"]);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(panel(h).current_label(), "end");
    EXPECT_FALSE(h.shown("panel1.book1"));
}

TEST(CountPanel, AClickTooManySpoilsTheAttemptUntilTheViewIsShownAgain) {
    Host h;
    ASSERT_EQ(h.load_text(panel_level()), "");
    h.start_play();
    see_gate_then_enter_panel(h);
    click(h, {2, 2});  // one too many on mc2
    click(h, {1, 1, 3, 3, 3});
    EXPECT_FALSE(h.var()["check2"]);
    EXPECT_EQ(panel(h).current_frame(), 1);

    h.tap("back_btn");
    h.tap("mv1");
    click(h, {1, 2, 3, 1, 3, 3});
    EXPECT_TRUE(h.var()["check2"]);
}

TEST(CountPanel, TotalsReachedBeforeTheGateHoldsNeedAFreshAttempt) {
    Host h;
    ASSERT_EQ(h.load_text(panel_level()), "");
    h.start_play();
    h.tap("mv1");
    click(h, {1, 1, 2, 3, 3, 3});
    EXPECT_FALSE(h.var()["check2"]);

    // The gate is read at each click only: seeing it now opens nothing by itself.
    h.tap("back_btn");
    h.tap("mv2");
    EXPECT_TRUE(h.var()["check1"]);
    EXPECT_FALSE(h.var()["check2"]);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(panel(h).current_frame(), 1);
    click(h, {3, 3, 3, 2, 1, 1});
    EXPECT_TRUE(h.var()["check2"]);
}

TEST(CountPanel, ATargetOfTenNeedsExactlyTenClicks) {
    Host h;
    ASSERT_EQ(h.load_text(panel_level("", false, "[10, 1, 1]")), "");
    h.start_play();
    see_gate_then_enter_panel(h);
    click(h, {2, 3});
    for (int i = 0; i < 9; ++i) click(h, {1});
    EXPECT_FALSE(h.var()["check2"]);
    click(h, {1});
    EXPECT_TRUE(h.var()["check2"]);

    Host h2;
    ASSERT_EQ(h2.load_text(panel_level("", false, "[10, 1, 1]")), "");
    h2.start_play();
    see_gate_then_enter_panel(h2);
    for (int i = 0; i < 11; ++i) click(h2, {1});
    click(h2, {2, 3});
    EXPECT_FALSE(h2.var()["check2"]);
}

TEST(CountPanel, TheClueLeavesTheBarAtTheSolveInEitherOrder) {
    for (const std::string order : {"before_flag", "after_flag"}) {
        Host h;
        ASSERT_EQ(h.load_text(panel_level("          clue: clue1\n          clue_order: " + order + "\n")), "")
            << order;
        h.start_play();
        h.tap("mv3");
        h.take("holder1.clue1");
        ASSERT_TRUE(h.inv_item("clue1")) << order;
        h.tap("back_btn");
        see_gate_then_enter_panel(h);
        click(h, {1, 1, 2, 3, 3, 3});
        EXPECT_TRUE(h.var()["check2"]) << order;
        h.wait(600);
        EXPECT_FALSE(h.inv_item("clue1")) << order;
        EXPECT_EQ(panel(h).current_label(), "end") << order;
    }

    // Without the clue in the bar the solve goes on.
    Host h;
    ASSERT_EQ(h.load_text(panel_level("          clue: clue1\n")), "");
    h.start_play();
    see_gate_then_enter_panel(h);
    click(h, {1, 1, 2, 3, 3, 3});
    EXPECT_TRUE(h.var()["check2"]);
    h.wait(600);
    EXPECT_EQ(panel(h).current_label(), "end");
}

TEST(CountPanel, BlinkButtonsSpringBackWhilePlainButtonsStayPressed) {
    Host h;
    ASSERT_EQ(h.load_text(panel_level()), "");
    h.start_play();
    h.tap("mv1");
    click(h, {1});
    EXPECT_EQ(button_frame(h, 1), 2);
    h.wait(150);
    click(h, {1});  // already pressed: no second delay
    h.wait(110);
    EXPECT_EQ(button_frame(h, 1), 1);
    // Pressed anew: a full 250 ms again, with no early return left over.
    click(h, {1});
    h.wait(150);
    EXPECT_EQ(button_frame(h, 1), 2);
    h.wait(110);
    EXPECT_EQ(button_frame(h, 1), 1);

    // Left while pressed: the rebuilt button rests and the late delay moves nothing.
    click(h, {2});
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(button_frame(h, 2), 1);
    h.wait(300);
    EXPECT_EQ(button_frame(h, 2), 1);

    Host plain;
    ASSERT_EQ(plain.load_text(panel_level("", true)), "");
    plain.start_play();
    plain.tap("mv1");
    click(plain, {3});
    plain.wait(500);
    EXPECT_EQ(button_frame(plain, 3), 2);
}

TEST(CountPanel, RefusesPanelsItCannotRun) {
    struct Case {
        const char* what;
        std::string level;
        const char* expect;
    };
    auto without = [](std::string text, const std::string& cut) { return text.erase(text.find(cut), cut.size()); };
    const Case cases[] = {
        {"two buttons", panel_level("", false, "[1, 2]"), "3 to 6 buttons"},
        {"zero target", panel_level("", false, "[1, 0, 2]"), "one click or more"},
        {"missing button", panel_level("", false, "[1, 2, 3, 4]"), "needs a part 'mc4'"},
        {"one-frame button", without(panel_level("", true), ", 2: {fill: 0xeeeeee}"), "pressed look"},
        {"no gate", without(panel_level(), "          gate: [check1]\n"), "gate"},
        {"order without a clue", panel_level("          clue_order: after_flag\n"), "clue_order without a clue"},
        {"bad order", panel_level("          clue: clue1\n          clue_order: later\n"), "before_flag or after_flag"},
    };
    for (const auto& c : cases) {
        Host h;
        std::string err = h.load_text(c.level);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}
