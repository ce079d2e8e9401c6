// Tap reveals: one reveal per tap spot, restored on re-entry, offer and level end.
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p2 holds the reveal; the spot stands on frames `spot_on` of the reveal.
std::string reveal_level(const std::string& spot_on, const std::string& ending, const std::string& reward_part) {
    // The pieces are joined as raw YAML, so indentation counts: `reward_part` must bring its own
    // ten-space indent and closing newline to line up with hit1 and keep "drops" on a line of its
    // own. An empty string leaves hit1 as the only part.
    return kindtest::hub_level(91, "Reveal", "hit1, icon1_taken", 1) + kindtest::closeup(2, R"(      - name: reveal1
        kind: TapReveal
        at: [250, 60, 300, 260]
        look: {shape: rect, fill: 0x887766}
        frames: 14
        data:
          spot: 1
          run: {input_off: 2, input_on: 13, last: 14}
          ending: )" + ending + R"(
        parts:
          - {name: hit1, on: )" + spot_on + R"(, at: [100, 80, 100, 100], look: {shape: ellipse, fill: 0x333333}}
)" + reward_part) + "drops: []\n";
}

// Stands on frame 14 alone, the `last` of the reveal's run, as an offered reward must.
const char* kReward = "          - {name: icon1, on: [14, 14], at: [200, 200, 50, 50], look: {art: fluent/large-blue-diamond}}\n";

// Looks the clip up afresh on each call, so no reference is held while the tests leave p2 and come
// back. There is no null check: call it only where reveal1 exists.
platform::Clip& reveal(Host& h) { return *h.find("reveal1")->as_clip(); }

}  // namespace

TEST(TapReveal, RevealsOnceAndRestoresTheRevealedState) {
    Host h;
    ASSERT_EQ(h.load_text(reveal_level("[1, 1]", "{offer: icon1}", kReward)), "");
    h.start_play();
    h.tap("mv1");
    EXPECT_EQ(reveal(h).current_frame(), 1);
    EXPECT_TRUE(h.find("reveal1.hit1")->hand_cursor);

    // Two taps in a row on the spot: one reveal, input off until frame 13.
    auto spot = h.centre(h.find("reveal1.hit1"));
    // The point is taken before the first tap because hit1 stands on frame 1 only; once the reveal
    // is on frame 2, the second tap needs coordinates, not the part.
    h.tap_at(spot);
    h.tap_at(spot);
    EXPECT_TRUE(h.var()["hit1"]);
    EXPECT_EQ(reveal(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    // From frame 2, ten frames lead to 12, the last with input off; one more reaches 13
    // (`input_on`) and another 14, labelled "end".
    h.frames(10);
    EXPECT_EQ(reveal(h).current_frame(), 12);
    EXPECT_FALSE(h.game().input_on());
    h.frames(1);
    EXPECT_TRUE(h.game().input_on());
    h.frames(1);
    EXPECT_EQ(reveal(h).current_label(), "end");
    EXPECT_FALSE(reveal(h).playing());
    EXPECT_TRUE(h.shown("reveal1.icon1"));

    // Left before the reward is taken: "end" at once, the reward there again.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(reveal(h).current_label(), "end");
    EXPECT_TRUE(h.game().input_on());
    h.take("reveal1.icon1");
    EXPECT_TRUE(h.var()["icon1_taken"]);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(reveal(h).current_label(), "end");
    // The clip still rests on "end", but a reward already taken must not be offered twice.
    EXPECT_FALSE(h.shown("reveal1.icon1"));
}

TEST(TapReveal, ReturningBeforeTheTapShowsTheSpotReady) {
    Host h;
    ASSERT_EQ(h.load_text(reveal_level("[1, 1]", "{offer: icon1}", kReward)), "");
    h.start_play();
    h.tap("mv1");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(reveal(h).current_frame(), 1);
    // A visit without a tap must not count as a reveal, or the spot would be lost on return.
    EXPECT_FALSE(h.var()["hit1"]);
    h.tap("reveal1.hit1");
    EXPECT_TRUE(h.var()["hit1"]);
}

TEST(TapReveal, ASpotLeftOnTheEndFramePlaysTheRevealAgain) {
    Host h;
    // With the range [1, 14] the spot also stands on the last frame, beside the reward.
    ASSERT_EQ(h.load_text(reveal_level("[1, 14]", "{offer: icon1}", kReward)), "");
    h.start_play();
    h.tap("mv1");
    h.tap("reveal1.hit1");
    h.wait(600);
    ASSERT_EQ(reveal(h).current_label(), "end");
    h.tap("back_btn");
    h.tap("mv1");
    ASSERT_EQ(reveal(h).current_label(), "end");
    h.tap("reveal1.hit1");  // wired again on the rebuilt "end"
    // hit1 is already true here, yet the tap starts the run over from frame 2 and turns input off
    // again.
    EXPECT_EQ(reveal(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.wait(600);
    EXPECT_EQ(reveal(h).current_label(), "end");
    EXPECT_TRUE(h.game().input_on());
    EXPECT_TRUE(h.var()["hit1"]);
}

TEST(TapReveal, LevelEndVariantShowsTheScoreAfter1500ms) {
    Host h;
    ASSERT_EQ(h.load_text(reveal_level("[1, 1]", "level_end", "")), "");
    h.start_play();
    h.tap("mv1");
    h.tap("reveal1.hit1");
    // The tap lands on frame 2, so twelve frames reach 14, and the delay is measured from there.
    h.frames(12);
    ASSERT_EQ(reveal(h).current_label(), "end");
    // 1400 ms is still short of the 1500; the next 200 make 1600, just past it.
    h.wait(1400);
    EXPECT_EQ(h.label(), "p2");
    h.wait(200);
    EXPECT_EQ(h.label(), "gover");
}

TEST(TapReveal, RefusesDataWithoutItsSpotOrWithAnotherEnding) {
    struct Case {
        const char* what;
        std::string level;
        const char* expect;
    };
    // Each level breaks one rule and keeps the rest valid, so the expected message can come only
    // from that rule.
    const Case cases[] = {
        {"spot missing", reveal_level("[2, 2]", "{offer: icon1}", kReward), "needs a part 'hit1' standing on frame 1"},
        {"ending none", reveal_level("[1, 1]", "none", kReward), "ends with {offer: item} or level_end"},
        {"reward not on the last frame",
         reveal_level("[1, 1]", "{offer: icon1}",
                      "          - {name: icon1, on: [3, 3], at: [200, 200, 50, 50], look: {art: fluent/large-blue-diamond}}\n"),
         "must be a part standing on the last frame"},
    };
    for (const auto& c : cases) {
        Host h;
        std::string err = h.load_text(c.level);
        // Matches a fragment of the error; a level wrongly accepted gives "", which fails here
        // too.
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}
