// Staged targets: stages taken in order only, restored on re-entry, with the
// label, frame and any-of-a-set forms.
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// A hub p1 with a store p3 holding `items`, and the target's room p2.
std::string staged_level(const std::string& flags, const std::string& holders, const std::string& target,
                         const std::string& drops) {
    // The drops are appended last as a top-level key, so each caller passes rule lines already
    // indented by two spaces. The target goes into p2 ahead of the holders in p3, and mv1 opens
    // the first room while mv2 opens the second.
    return kindtest::hub_level(90, "Staged", flags) + kindtest::closeup(2, target) + kindtest::closeup(3, holders) +
           "drops:\n" + drops;
}

// The item is a part inside its holder, so a test takes it by the path h_chisel.chisel and later
// drags it from the bar by the bare name chisel.
std::string holder(const std::string& item, int x) {
    return "      - {name: h_" + item + ", kind: ItemHolder, at: [" + std::to_string(x) +
           ", 100, 60, 60], data: {item: " + item + "}, parts: [{name: " + item +
           ", at: [5, 5, 50, 50], look: {art: fluent/key}}]}\n";
}

// The chisel's run ends on frame 10, where the hammer's stage waits, and the hammer's run goes
// from 11 to 49. The tests rely on frame 10 carrying label a3, the hammer's run a4 and frame 49
// a5, so changing a stage also means changing the drop rules and these expectations.
const char* kChiselTarget = R"(
      - name: door1
        kind: StagedTarget
        at: [250, 60, 300, 260]
        look: {shape: rect, fill: 0x887766}
        frames: 49
        data:
          form: labels
          stages:
            - {item: chisel}
            - {item: hammer, waits: 10, runs_from: 11}
          final: 49
          ending: {offer: icon4}
        parts:
          - {name: icon4, on: [49, 49], at: [125, 105, 50, 50], look: {art: fluent/large-blue-diamond}}
)";

// The hammer's rule matches only at label a3, the waiting frame 10. That condition is what refuses
// it both on frame 1 and during the chisel's run.
const char* kChiselDrops = R"(
  - {room: p2, item: chisel, target: door1}
  - {room: p2, item: hammer, target: door1, when_label: a3, play_from: a4}
)";

std::string chisel_level() {
    return staged_level("chisel_taken, hammer_taken, icon4_taken, chisel_hitted, hammer_hitted, icon4_hitted",
                        holder("chisel", 100) + holder("hammer", 300), kChiselTarget, kChiselDrops);
}

// Looks door1 up again on each call, so no test keeps a reference across leaving and re-entering
// the room. The lookup is dereferenced unchecked, so door1 must exist and be a clip.
platform::Clip& target(Host& h) { return *h.find("door1")->as_clip(); }

// The level must be loaded first. Both tools are in the bar and p2 is open when this returns. It
// returns void because the ASSERT needs that, and a failed one leaves only this helper, not the
// calling test.
void take_tools(Host& h) {
    h.start_play();
    h.tap("mv2");
    h.take("h_chisel.chisel");
    h.take("h_hammer.hammer");
    h.tap("back_btn");
    h.tap("mv1");
    ASSERT_EQ(h.label(), "p2");
}

// A label-form target taking any coin at each of three stages; frame 1 is
// labelled a1, so stage 1 runs under a2. `stage2` and `stage3` give the waits
// and runs of the later stages, `final` the last frame.
std::string coin_door(int final, const std::string& stage2, const std::string& stage3) {
    // The last frame is used three times: as the frame count, as the final stage frame and as the
    // only frame that shows number1. Building all three from one value keeps them in step.
    const std::string f = std::to_string(final);
    return R"(
      - name: door1
        kind: StagedTarget
        at: [250, 60, 300, 260]
        look: {shape: rect, fill: 0x887766}
        frames: )" + f + R"(
        data:
          form: labels
          first_label: true
          stages:
            - {flag: coin1_hitted}
            - {flag: coin2_hitted, )" + stage2 + R"(}
            - {flag: coin3_hitted, )" + stage3 + R"(}
          final: )" + f + R"(
          final_label: end
          ending: {offer: number1}
        parts:
          - {name: number1, on: [)" + f + ", " + f + R"(], at: [125, 105, 50, 50], look: {art: fluent/coin}}
)";
}

// Loads the coin door, takes the three coins from p3 and stands before the
// door; the last stage's rule plays from `last_play_from`.
void enter_with_coins(Host& h, const std::string& door, const std::string& last_play_from) {
    // All three rules accept the same coins, so the label the door waits at is what selects one.
    // Each sets the flag of its stage, not of the coin: coin3 dropped at a1 sets coin1_hitted.
    const std::string drops = R"(
  - {room: p2, any_of: [coin1, coin2, coin3], target: door1, when_label: a1, sets: [coin1_hitted], play_from: a2}
  - {room: p2, any_of: [coin1, coin2, coin3], target: door1, when_label: a3, sets: [coin2_hitted], play_from: a4}
  - {room: p2, any_of: [coin1, coin2, coin3], target: door1, when_label: a5, sets: [coin3_hitted], play_from: )" +
                              last_play_from + "}\n";
    // A failed load returns from this helper only, which is why the callers test HasFatalFailure
    // before they touch the door.
    ASSERT_EQ(h.load_text(staged_level("'coin{1..3}_taken', 'coin{1..3}_hitted', number1_taken",
                                       holder("coin1", 100) + holder("coin2", 250) + holder("coin3", 400), door, drops)),
              "");
    h.start_play();
    h.tap("mv2");
    h.take("h_coin1.coin1");
    h.take("h_coin2.coin2");
    h.take("h_coin3.coin3");
    h.tap("back_btn");
    h.tap("mv1");
}

}  // namespace

TEST(StagedTarget, RefusesTheSecondStageFirstAndTakesTheStagesInOrder) {
    Host h;
    ASSERT_EQ(h.load_text(chisel_level()), "");
    take_tools(h);
    EXPECT_EQ(target(h).current_frame(), 1);

    // The hammer's stage has not come: refused, still in the bar.
    h.drag_onto("hammer", "door1");
    // Sound counts add up over the test, so the second refusal further down expects 2.
    EXPECT_EQ(h.sounds("dropfail"), 1);
    EXPECT_FALSE(h.var()["hammer_hitted"]);
    EXPECT_NE(h.inv_item("hammer"), nullptr);
    h.wait(600);

    h.drag_onto("chisel", "door1");
    EXPECT_TRUE(h.var()["chisel_hitted"]);
    EXPECT_EQ(h.sounds("drop"), 1);
    EXPECT_TRUE(h.game().input_on());  // a staged target never blocks input
    h.frames(2);
    // These two bounds prove the run is still between its ends. Without them the next refusal
    // could pass on a door that had not started or had already stopped.
    ASSERT_GT(target(h).current_frame(), 1);
    ASSERT_LT(target(h).current_frame(), 10);

    // While the chisel's stage plays, the hammer is refused too.
    h.drag_onto("hammer", "door1");
    EXPECT_EQ(h.sounds("dropfail"), 2);
    EXPECT_FALSE(h.var()["hammer_hitted"]);

    h.wait(600);
    EXPECT_EQ(target(h).current_frame(), 10);
    EXPECT_EQ(target(h).current_label(), "a3");
    h.drag_onto("hammer", "door1");
    EXPECT_TRUE(h.var()["hammer_hitted"]);
    // One frame is enough to leave a3, because the rule plays from a4, which starts on frame 11.
    h.frames(1);
    EXPECT_EQ(target(h).current_label(), "a4");
    h.wait(2000);
    EXPECT_EQ(target(h).current_frame(), 49);
    EXPECT_EQ(target(h).current_label(), "a5");
    EXPECT_TRUE(h.shown("door1.icon4"));
    h.take("door1.icon4");
    EXPECT_TRUE(h.var()["icon4_taken"]);
}

TEST(StagedTarget, ReentryMidRunRestoresThePassedStages) {
    Host h;
    ASSERT_EQ(h.load_text(chisel_level()), "");
    take_tools(h);
    h.drag_onto("chisel", "door1");
    // Two frames leave the door short of frame 10, so the run is cut off before it reaches the
    // hammer's stage.
    h.frames(2);
    h.tap("back_btn");  // leave during the chisel's animation
    ASSERT_EQ(h.label(), "p1");
    h.tap("mv1");
    // The flag was set at the drop, not at the end of the run, so re-entry counts the chisel's
    // stage as passed and places the door on the next waiting frame.
    EXPECT_EQ(target(h).current_frame(), 10);  // straight at the hammer's stage, no replay
    EXPECT_FALSE(target(h).playing());
    h.drag_onto("hammer", "door1");
    EXPECT_TRUE(h.var()["hammer_hitted"]);
    h.frames(3);
    h.tap("back_btn");  // leave during the hammer's animation
    h.tap("mv1");
    // With both flags set no stage is left, so the door comes back on its final frame although the
    // hammer's run was cut short.
    EXPECT_EQ(target(h).current_frame(), 49);
    EXPECT_TRUE(h.shown("door1.icon4"));  // offered again, not yet taken
    h.take("door1.icon4");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(target(h).current_frame(), 49);
    EXPECT_FALSE(h.shown("door1.icon4"));  // taken stays taken
}

TEST(StagedTarget, FrameFormStopsOnEachStageFrame) {
    // Two stages keyed on frames 1 and 2; stage 1's run starts on frame 2, which waits at once.
    const char* door = R"(
      - name: door1
        kind: StagedTarget
        at: [250, 60, 300, 260]
        look: {shape: rect, fill: 0x887766}
        frames: 27
        data:
          form: frames
          stages: [{item: stick1}, {item: hammer1}]
          final: 27
          ending: none
)";
    // The hammer's rule is listed first but needs frame 2, so its place in the list does not let
    // it win on frame 1.
    const char* drops = R"(
  - {room: p2, item: hammer1, target: door1, when_frame: 2}
  - {room: p2, item: stick1, target: door1}
)";
    Host h;
    ASSERT_EQ(h.load_text(staged_level("stick1_taken, hammer1_taken, stick1_hitted, hammer1_hitted",
                                       holder("stick1", 100) + holder("hammer1", 300), door, drops)),
              "");
    h.start_play();
    h.tap("mv2");
    h.take("h_stick1.stick1");
    h.take("h_hammer1.hammer1");
    h.tap("back_btn");
    h.tap("mv1");
    h.drag_onto("hammer1", "door1");
    EXPECT_FALSE(h.var()["hammer1_hitted"]);
    h.wait(600);
    h.drag_onto("stick1", "door1");
    // Three frames are more than the single step to frame 2, so a door that failed to stop there
    // would be seen past it.
    h.frames(3);
    EXPECT_EQ(target(h).current_frame(), 2);  // the picture changed, no run
    h.drag_onto("hammer1", "door1");
    EXPECT_TRUE(h.var()["hammer1_hitted"]);
    h.wait(1500);
    EXPECT_EQ(target(h).current_frame(), 27);
    EXPECT_EQ(target(h).current_label(), "end");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(target(h).current_frame(), 27);
}

TEST(StagedTarget, AnyOfASetSetsTheStagesFlagWhicheverMemberIsDropped) {
    Host h;
    // Stage 1 stops at 10 (a3), stage 2 plays from 12 (a4) to 20 (a5) and stage 3 from 21 (a6) to
    // 40. Frame 11 is passed over because the second rule plays from a4.
    enter_with_coins(h, coin_door(40, "waits: 10, runs_from: 12", "waits: 20, runs_from: 21"), "a6");
    if (HasFatalFailure()) return;
    h.drag_onto("coin3", "door1");  // the highest member first
    EXPECT_TRUE(h.var()["coin1_hitted"]);
    EXPECT_FALSE(h.var()["coin3_hitted"]);
    EXPECT_EQ(h.inv_item("coin3"), nullptr);
    h.frames(1);
    EXPECT_EQ(target(h).current_label(), "a2");
    // The door is under a2 here, and no rule names that label.
    h.drag_onto("coin1", "door1");  // mid-run: refused
    EXPECT_FALSE(h.var()["coin2_hitted"]);
    h.wait(700);
    EXPECT_EQ(target(h).current_label(), "a3");
    h.drag_onto("coin1", "door1");
    EXPECT_TRUE(h.var()["coin2_hitted"]);
    h.wait(700);
    h.tap("back_btn");
    h.tap("mv1");
    // coin1_hitted and coin2_hitted are set, so the door returns to frame 20, where the third
    // stage waits, whichever coins were used.
    EXPECT_EQ(target(h).current_frame(), 20);
    h.drag_onto("coin2", "door1");
    EXPECT_TRUE(h.var()["coin3_hitted"]);
    h.wait(1000);
    EXPECT_EQ(target(h).current_label(), "end");
    EXPECT_TRUE(h.shown("door1.number1"));
}

TEST(StagedTarget, AStagePlayedFromItsOwnWaitingLabelGoesStraightOn) {
    // The last rule plays from "a5", the label the target waits at.
    Host h;
    // The third stage waits at 10 and also runs from 10, so one label, a5, serves as both the
    // rule's condition and its starting point.
    enter_with_coins(h, coin_door(30, "waits: 5, runs_from: 6", "waits: 10, runs_from: 10"), "a5");
    if (HasFatalFailure()) return;
    h.drag_onto("coin1", "door1");
    h.wait(700);
    h.drag_onto("coin2", "door1");
    h.wait(700);
    ASSERT_EQ(target(h).current_label(), "a5");
    h.drag_onto("coin3", "door1");
    EXPECT_TRUE(h.var()["coin3_hitted"]);
    // Playing from 10 to 30 one frame at a time would take twenty frames. Finding the door stopped
    // on 30 after two shows that the run is skipped.
    h.frames(2);
    EXPECT_EQ(target(h).current_frame(), 30);
    EXPECT_FALSE(target(h).playing());
    EXPECT_TRUE(h.shown("door1.number1"));
}

TEST(StagedTarget, RefusesStagesThatARunCannotReachInOrder) {
    struct Case {
        const char* what;
        // The text is spliced in after ten spaces of indentation, so each further line inside it
        // must bring its own ten.
        const char* data;
        const char* expect;
    };
    // Each case breaks one rule. In the first, the chisel's run starts at 12, beyond the hammer's
    // wait at 10. In the second, the wait at 30 lies beyond the final frame 20, so the final frame
    // counts in the rising order too. In the last, the second stage of the frames form belongs on
    // frame 2, not 5.
    const Case cases[] = {
        {"run past the next stage", "stages: [{item: chisel, runs_from: 12}, {item: hammer, waits: 10, runs_from: 11}]\n          final: 49",
         "run must start after frame 1 and at or before frame 10"},
        {"waiting frames fall", "stages: [{item: chisel}, {item: hammer, waits: 30, runs_from: 31}]\n          final: 20",
         "waiting frames must rise"},
        {"run before its stage", "stages: [{item: chisel}, {item: hammer, waits: 10, runs_from: 9}]\n          final: 49",
         "run must start after frame 10"},
        {"undeclared flag", "stages: [{item: chisel}, {flag: coin9_hitted, waits: 10, runs_from: 11}]\n          final: 49",
         "undeclared flag 'coin9_hitted'"},
        {"one stage", "stages: [{item: chisel}]\n          final: 49", "2 to 6 stages"},
        {"frames form with own frames", "form: frames\n          stages: [{item: chisel}, {item: hammer, waits: 5}]\n          final: 49",
         "waits at frame 2"},
    };
    for (const auto& c : cases) {
        std::string door = std::string(R"(
      - name: door1
        kind: StagedTarget
        at: [250, 60, 300, 260]
        frames: 49
        data:
          )") + c.data + "\n";
        Host h;
        std::string err = h.load_text(staged_level("chisel_taken, hammer_taken, chisel_hitted, hammer_hitted",
                                                   holder("chisel", 100), door, kChiselDrops));
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
        // The door is the first clip of p2, hence index 0. Checking the path as well as the
        // message shows that the refusal points at the door's own data.
        EXPECT_NE(err.find("rooms.p2.clips[0].data"), std::string::npos) << c.what << ": " << err;
    }
}
