// A gated puzzle's power lamp: unlit while its gate does not hold, lit as soon
// as it does, even while the puzzle is on screen.
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p2 holds a two-dial lock gated on check1 (seen in p3), with a power lamp.
std::string lamp_level() {
    return kindtest::hub_level(93, "Lamp", "check1, check2, icon1_taken", 2) +
           kindtest::closeup(2, R"(      - name: lock1
        kind: FrameLock
        at: [200, 60, 300, 240]
        look: {shape: rect, fill: 0x887766}
        frames: 14
        data:
          targets: [2, 3]
          gate: [check1]
          solved: check2
          run: {input_off: 2, input_on: 13, last: 14}
          ending: {offer: icon1}
        parts:
          - {name: power, on: [1, 13], at: [10, 10, 20, 20], input: false, frames: 2, look: {art: kit/lamp_off}, looks: {2: {art: kit/lamp_on}}}
          - {name: b1, on: [1, 13], at: [40, 60, 60, 80], glyphs: ["1", "2", "3"]}
          - {name: b2, on: [1, 13], at: [120, 60, 60, 80], glyphs: ["1", "2", "3"]}
          - {name: icon1, on: [14, 14], at: [120, 160, 50, 50], look: {art: fluent/key}}
)") + kindtest::closeup(3, "", "    visited: check1\n") + "drops: []\n";
}

}  // namespace

TEST(GateLamp, UnlitUntilTheGateHoldsThenLit) {
    Host h;
    ASSERT_EQ(h.load_text(lamp_level()), "");
    h.start_play();
    h.tap("mv1");
    EXPECT_EQ(kindtest::frame(h, "lock1.power"), 1);
    // The right code before the gate holds opens nothing, and the lamp says why.
    h.tap("lock1.b1");
    h.tap("lock1.b2");
    h.tap("lock1.b2");
    EXPECT_FALSE(h.var()["check2"]);
    EXPECT_EQ(kindtest::frame(h, "lock1.power"), 1);
    EXPECT_LT(h.find("lock1.b1")->alpha, 0.5) << "the dials look unpowered too";

    h.tap("back_btn");
    h.tap("mv2");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(kindtest::frame(h, "lock1.power"), 2);
    EXPECT_EQ(h.find("lock1.b1")->alpha, 1.0);
}

TEST(GateLamp, LightsWhileThePuzzleShowsWhenTheGateComesToHold) {
    Host h;
    ASSERT_EQ(h.load_text(lamp_level()), "");
    h.start_play();
    h.tap("mv1");
    h.frames(3);
    EXPECT_EQ(kindtest::frame(h, "lock1.power"), 1);
    EXPECT_LT(h.find("lock1.b2")->alpha, 0.5);
    h.var().set("check1");  // as a drop in this view would
    h.frames(1);
    EXPECT_EQ(kindtest::frame(h, "lock1.power"), 2);
    EXPECT_EQ(h.find("lock1.b2")->alpha, 1.0) << "full again once powered";
    // Leaving the view ends the watch with it; coming back watches afresh.
    h.tap("back_btn");
    h.frames(2);
    h.tap("mv1");
    EXPECT_EQ(kindtest::frame(h, "lock1.power"), 2);
}
