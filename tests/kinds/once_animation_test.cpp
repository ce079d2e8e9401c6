// One-time animations: play by themselves with input off until they have once
// reached their last frame; the played flag gates a lock; the offering form
// offers its item on every later showing until taken.
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p1 hub: mv1 to the animation's view p2, mv2 to the lock p3 gated by the
// played flag (one dial, target 2).
std::string anim_level(const std::string& extra_data = "", const std::string& reward_part = "",
                       const std::string& run = "{input_on: 15, last: 16}", const std::string& lock_ending = "{offer: key1}") {
    // The arguments are spliced into YAML as they stand, so each must bring its own indentation
    // and final newline: ten spaces for a key under data, ten before the dash for a part. An empty
    // one leaves just a blank line.
    return kindtest::hub_level(92, "Anim", "anim_played1, check1, piece2_taken, key1_taken") +
           kindtest::closeup(2, R"(      - name: anim1
        kind: OnceAnimation
        at: [250, 60, 300, 260]
        look: {shape: rect, fill: 0x887766}
        looks: {8: {fill: 0xaa9988}}
        frames: 16
        data:
          played: anim_played1
          run: )" + run + R"(
)" + extra_data + R"(
        parts:
)" + reward_part + R"(
          - {name: spark, at: [10, 10, 20, 20], look: {shape: ellipse, fill: 0xffffff}}
)") + kindtest::closeup(3, R"(      - name: lock1
        kind: FrameLock
        at: [300, 100, 200, 200]
        frames: 14
        data:
          targets: [2]
          gate: [anim_played1]
          solved: check1
          run: {input_off: 2, input_on: 13, last: 14}
          ending: )" + lock_ending + R"(
        parts:
          - {name: b1, on: [1, 1], at: [50, 50, 80, 80], glyphs: ["1", "2", "3"]}
          - {name: key1, on: [14, 14], at: [75, 75, 50, 50], look: {art: fluent/key}}
)") + "drops: []\n";
}

// Stands on frame 16 alone, the default run's last frame. The offer needs that: an item that is
// not a part on the last frame is refused at load.
const char* kReward = "          - {name: piece2, on: [16, 16], at: [120, 100, 50, 50], look: {art: fluent/puzzle-piece}}\n";

// Looks the clip up anew on each call, so no reference is kept across leaving and re-entering p2.
// The result is dereferenced at once, so call it only while anim1 is there.
platform::Clip& anim(Host& h) { return *h.find("anim1")->as_clip(); }

}  // namespace

TEST(OnceAnimation, PlaysOnceWithInputOffAndGatesItsLock) {
    Host h;
    ASSERT_EQ(h.load_text(anim_level()), "");
    h.start_play();

    // The lock stays shut while the animation has not played.
    h.tap("mv2");
    // One tap turns the dial from glyph 1 to its target 2, so only the unset played flag can keep
    // check1 false here.
    h.tap("lock1.b1");
    EXPECT_FALSE(h.var()["check1"]);
    h.tap("back_btn");

    h.tap("mv1");
    EXPECT_EQ(anim(h).current_frame(), 1);
    EXPECT_TRUE(anim(h).playing());
    // The view opens on frame 1 and each step adds one. Input goes off on frame 2, which is why
    // the back button still works before this step.
    h.frames(1);
    EXPECT_EQ(anim(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.tap("back_btn");  // ignored while it plays
    EXPECT_EQ(h.label(), "p2");
    h.frames(12);  // frame 14
    EXPECT_FALSE(h.game().input_on());
    EXPECT_FALSE(h.var()["anim_played1"]);
    h.frames(1);
    EXPECT_TRUE(h.game().input_on());
    EXPECT_FALSE(h.var()["anim_played1"]) << "set on the last frame only";
    h.frames(1);
    EXPECT_EQ(anim(h).current_label(), "end");
    EXPECT_FALSE(anim(h).playing());
    EXPECT_TRUE(h.var()["anim_played1"]);

    // Every later showing opens on "end" and never turns input off again.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(anim(h).current_label(), "end");
    // On a first showing a single frame would already have turned input off, so three show that
    // the clip stands still.
    h.frames(3);
    EXPECT_TRUE(h.game().input_on());
    EXPECT_EQ(anim(h).current_label(), "end");

    // The lock now opens (its dials start again on frame 1).
    h.tap("back_btn");
    h.tap("mv2");
    // The same single tap as before; what has changed is the played flag.
    h.tap("lock1.b1");
    EXPECT_TRUE(h.var()["check1"]);
}

TEST(OnceAnimation, LeftBeforeItsLastFrameItPlaysAgainFromTheStart) {
    Host h;
    ASSERT_EQ(h.load_text(anim_level()), "");
    h.start_play();

    // Left on frame 1, before input goes off.
    h.tap("mv1");
    h.tap("back_btn");
    EXPECT_EQ(h.label(), "p1");
    EXPECT_FALSE(h.var()["anim_played1"]);

    // Left on frame K, input back on but the last frame not reached.
    h.tap("mv1");
    EXPECT_EQ(anim(h).current_frame(), 1);
    // 1 + 14 = 15, the input_on frame and one short of the last.
    h.frames(14);
    ASSERT_EQ(anim(h).current_frame(), 15);
    h.tap("back_btn");
    EXPECT_EQ(h.label(), "p1");
    // One more frame would have reached 16, so a clip still running after the view was left would
    // have set the flag by now.
    h.frames(5);
    EXPECT_FALSE(h.var()["anim_played1"]);
    EXPECT_TRUE(h.game().input_on());

    h.tap("mv1");
    EXPECT_EQ(anim(h).current_frame(), 1);
    h.frames(1);
    EXPECT_FALSE(h.game().input_on());
    // 2 + 14 = 16, a full run counted from frame 1 and not resumed from 15.
    h.frames(14);
    EXPECT_TRUE(h.var()["anim_played1"]);
}

TEST(OnceAnimation, OfferingFormOffersItsItemOnEveryShowingUntilTaken) {
    Host h;
    ASSERT_EQ(h.load_text(anim_level("          offer: piece2\n", kReward)), "");
    h.start_play();
    h.tap("mv1");
    h.frames(15);
    ASSERT_EQ(anim(h).current_label(), "end");
    EXPECT_TRUE(h.var()["anim_played1"]);
    EXPECT_TRUE(h.shown("anim1.piece2"));

    // Left without taking the item, so piece2_taken is still clear at the next showing.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(anim(h).current_label(), "end");
    EXPECT_TRUE(h.shown("anim1.piece2"));
    h.take("anim1.piece2");
    EXPECT_TRUE(h.var()["piece2_taken"]);
    EXPECT_TRUE(h.inv_item("piece2"));
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_FALSE(h.shown("anim1.piece2"));
}

TEST(OnceAnimation, PlaysAgainAfterPlayAgain) {
    Host h;
    // The lock ends the level instead of offering key1, which gives the test a way to the play
    // again button.
    ASSERT_EQ(h.load_text(anim_level("", "", "{input_on: 15, last: 16}", "level_end")), "");
    h.start_play();
    h.tap("mv1");
    h.frames(15);
    ASSERT_TRUE(h.var()["anim_played1"]);
    h.tap("back_btn");
    h.tap("mv2");
    h.tap("lock1.b1");
    ASSERT_TRUE(h.var()["check1"]);
    h.wait(2500);
    ASSERT_EQ(h.label(), "gover");
    h.tap("playAgain");
    h.wait(5);
    // The restart must clear the flag, or the next showing would open on "end".
    EXPECT_FALSE(h.var()["anim_played1"]);

    h.start_play();
    h.tap("mv1");
    EXPECT_EQ(anim(h).current_frame(), 1);
    h.frames(1);
    EXPECT_EQ(anim(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.frames(14);
    EXPECT_TRUE(h.var()["anim_played1"]);
}

TEST(OnceAnimation, RefusesAnimationsItCannotRun) {
    struct Case {
        const char* what;
        std::string level;
        // A part of the expected error text. A level that loads returns an empty string, which
        // holds none of these, so wrongly accepting one fails too.
        const char* expect;
    };
    const Case cases[] = {
        {"input on at the last frame", anim_level("", "", "{input_on: 16, last: 16}"), "before the last frame"},
        {"input off elsewhere", anim_level("", "", "{input_off: 3, input_on: 15, last: 16}"), "off on frame 2"},
        {"a run.from", anim_level("", "", "{from: 3, input_on: 15, last: 16}"), "no run.from"},
        {"undeclared played flag", [] {
             // Swaps 20 characters, the length of "played: anim_played1". The search includes the
             // key, so the declared flag and the lock's gate keep their name and only the
             // animation's own reference is undeclared.
             std::string t = anim_level();
             return t.replace(t.find("played: anim_played1"), 20, "played: anim_played9");
         }(), "undeclared flag 'anim_played9'"},
        {"offer not on the last frame", anim_level("          offer: piece2\n", ""), "must be a part standing on the last frame"},
    };
    for (const auto& c : cases) {
        Host h;
        std::string err = h.load_text(c.level);
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}
