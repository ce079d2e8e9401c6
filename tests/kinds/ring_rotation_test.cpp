// Ring rotations: a turn carries each piece of the tapped cycle one slot on,
// taps during a turn are ignored, the test needs the gate, grouped values,
// a turn finished after the view was left, the front-stage form and the data
// faults refused at load.
#include <cmath>
#include <string>
#include <vector>

#include "../engine/harness.h"
#include "engine/data_file.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// Five slots in a row above two buttons; cycles 1-2-3 and 3-4-5 share slot 3.
std::string parts(int from_frame) {
    std::string on = "on: [" + std::to_string(from_frame) + ", " + std::to_string(from_frame) + "], ";
    std::string s;
    for (int k = 1; k <= 5; ++k)
        s += "          - {name: m" + std::to_string(k) + ", " + on + "at: [" + std::to_string(20 + 90 * (k - 1)) +
             ", 20, 70, 70], look: {shape: rect, fill: 0x222222}}\n";
    // Pieces are laid out anywhere: the set-up centres them on their start slots.
    for (int k = 1; k <= 5; ++k)
        s += "          - {name: p" + std::to_string(k) + ", " + on + "at: [0, 150, 50, 50], look: {shape: ellipse, glyph: \"" +
             std::to_string(k) + "\"}}\n";
    s += "          - {name: b1, " + on + "at: [40, 180, 60, 60], look: {shape: arrow_right}}\n";
    s += "          - {name: b2, " + on + "at: [300, 180, 60, 60], look: {shape: arrow_right}}\n";
    return s;
}

std::string ring_level(const std::string& data, const std::string& extra_parts = "", int ring_frame = 1) {
    return kindtest::hub_level(91, "Ring", "check1, check2, prize_taken, icon1_hitted, icon2_hitted", 1) +
           kindtest::closeup(2, R"(      - name: ring
        kind: RingRotation
        at: [100, 50, 500, 280]
        look: {shape: rect, fill: 0x303030}
        frames: 10
        data:
          cycles: [[1, 2, 3], [3, 4, 5, 3]]
          solved: check2
          ending: {offer: prize}
)" + data + R"(
        parts:
)" + parts(ring_frame) + extra_parts +
           R"(          - {name: prize, on: [10, 10], at: [200, 150, 50, 50], look: {art: fluent/key}}
)") + "drops:\n" + std::string(ring_frame == 2 ? "  - {room: p2, set: icon, size: 2, target: ring}\n" : "  []\n");
}

const std::string kPlain =
    "          start: [2, 3, 1, 4, 5]\n          hand: false\n          run: {input_off: 2, input_on: 9, last: 10}\n";

using kindtest::frame;
// The slot a piece's centre stands on, 0 when none.
int slot_of(Host& h, int piece) {
    platform::Point c = h.find("ring.p" + std::to_string(piece))->stage_bounds().centre();
    for (int k = 1; k <= 5; ++k) {
        platform::Point s = h.find("ring.m" + std::to_string(k))->stage_bounds().centre();
        if (std::abs(s.x - c.x) < 0.5 && std::abs(s.y - c.y) < 0.5) return k;
    }
    return 0;
}
std::vector<int> slots(Host& h) {
    std::vector<int> v;
    for (int p = 1; p <= 5; ++p) v.push_back(slot_of(h, p));
    return v;
}

struct Fresh {
    Host h;
    explicit Fresh(const std::string& text) {
        EXPECT_EQ(h.load_text(text), "");
        h.start_play();
        h.tap("mv1");
    }
};

}  // namespace

TEST(RingRotation, TurnsCarryEachPieceOneSlotAndIgnoreTapsMeanwhile) {
    Fresh f(ring_level(kPlain));
    Host& h = f.h;
    // start: slot k holds piece start[k]: p2 on m1, p3 on m2, p1 on m3.
    EXPECT_EQ(slots(h), (std::vector<int>{3, 1, 2, 4, 5}));
    EXPECT_FALSE(h.find("ring.b1")->hand_cursor);
    h.tap("ring.b2");  // 3 -> 4 -> 5 -> 3: p1 goes to m4
    h.wait(300);
    h.tap("ring.b1");  // during the turn: ignored
    h.tap("ring.b2");
    h.wait(301);
    EXPECT_EQ(slots(h), (std::vector<int>{4, 1, 2, 5, 3}));
    // The shared slot passes its piece to whichever cycle turns.
    h.tap("ring.b1");  // m3 holds p5 now: it goes to m1
    h.wait(601);
    EXPECT_EQ(slots(h), (std::vector<int>{4, 2, 3, 5, 1}));
    // As many turns of one button as its cycle has slots bring the cycle back.
    for (int i = 0; i < 2; ++i) {
        h.tap("ring.b1");
        h.wait(601);
    }
    EXPECT_EQ(slots(h), (std::vector<int>{4, 1, 2, 5, 3}));
    for (int i = 0; i < 2; ++i) {
        h.tap("ring.b2");
        h.wait(601);
    }
    EXPECT_EQ(slots(h), (std::vector<int>{3, 1, 2, 4, 5}));
    EXPECT_FALSE(h.var().get("check2"));
}

TEST(RingRotation, SolvesOnlyWithItsGateAndGroupsCount) {
    struct Case {
        std::string data;
        bool solved_by_b1;
    } cases[] = {
        {kPlain, true},
        // All different values: only the one arrangement counts.
        {"          start: [1, 3, 2, 5, 4]\n          run: {last: 10}\n", false},
        // Slots 1..3 share a value: any of those pieces completes them.
        {"          start: [1, 3, 2, 5, 4]\n          values: [1, 1, 1, 2, 2]\n          run: {last: 10}\n", true},
    };
    for (const Case& c : cases) {
        Fresh f(ring_level(c.data));
        f.h.tap("ring.b1");
        f.h.wait(601);
        EXPECT_EQ(f.h.var().get("check2"), c.solved_by_b1) << c.data;
    }

    // With a gate: home while the gate is clear is not solved; a full round of
    // one button once it holds is.
    Fresh f(ring_level(kPlain + "          gate: [check1]\n"));
    Host& h = f.h;
    h.tap("ring.b1");
    h.wait(601);
    EXPECT_EQ(slots(h), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(h.var().get("check2"));
    h.var().set("check1");
    for (int i = 0; i < 2; ++i) {
        h.tap("ring.b2");
        h.wait(601);
        EXPECT_FALSE(h.var().get("check2"));
    }
    h.tap("ring.b2");
    EXPECT_FALSE(h.var().get("check2"));  // tested 601 ms after the tap
    h.wait(600);
    EXPECT_FALSE(h.var().get("check2"));
    h.wait(1);
    EXPECT_TRUE(h.var().get("check2"));
    EXPECT_EQ(frame(h, "ring"), 2);
    h.wait(400);
    EXPECT_EQ(frame(h, "ring"), 10);
    h.take("ring.prize");
    EXPECT_TRUE(h.var().get("prize_taken"));
    // Re-entry of a solved ring shows its end with the reward hidden; taps do nothing.
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(frame(h, "ring"), 10);
    EXPECT_FALSE(h.shown("ring.prize"));
}

TEST(RingRotation, TurnFinishedAfterTheViewWasLeftStillCounts) {
    Fresh f(ring_level(kPlain));
    Host& h = f.h;
    h.tap("ring.b1");
    h.wait(100);
    h.tap("back_btn");
    EXPECT_EQ(h.label(), "p1");
    h.wait(600);
    EXPECT_TRUE(h.var().get("check2"));
    h.tap("mv1");
    h.wait(5);
    EXPECT_EQ(frame(h, "ring"), 10);
    // Unsolved progress, by contrast, is lost with the clip.
    Fresh g(ring_level("          start: [1, 3, 2, 5, 4]\n          run: {last: 10}\n"));
    g.h.tap("ring.b2");
    g.h.wait(601);
    g.h.tap("back_btn");
    g.h.tap("mv1");
    EXPECT_EQ(slots(g.h), (std::vector<int>{1, 3, 2, 5, 4}));
}

TEST(RingRotation, BehindAFrontStageTheRingWaitsForItsSlots) {
    const std::string icons =
        "          - {name: icon1, on: [1, 1], at: [100, 100, 50, 50], look: {art: fluent/gem-stone}}\n"
        "          - {name: icon2, on: [1, 1], at: [200, 100, 50, 50], look: {art: fluent/gem-stone}}\n";
    const std::string data = "          start: [2, 3, 1, 4, 5]\n          front: {prefix: icon, size: 2}\n          hand: true\n          run: {last: 10}\n";
    Host h;
    ASSERT_EQ(h.load_text(ring_level(data, icons, 2)), "");
    h.start_play();
    h.tap("mv1");
    EXPECT_EQ(frame(h, "ring"), 1);
    EXPECT_FALSE(h.shown("ring.icon1"));
    h.var().set("icon1_hitted");
    h.var().set("icon2_hitted");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(frame(h, "ring"), 2);
    EXPECT_TRUE(h.find("ring.b1")->hand_cursor);
    EXPECT_EQ(slots(h), (std::vector<int>{3, 1, 2, 4, 5}));
    h.tap("ring.b1");
    h.wait(601);
    EXPECT_TRUE(h.var().get("check2"));
    EXPECT_EQ(frame(h, "ring"), 3);  // plays on from 3, input stays on
    EXPECT_TRUE(h.game().input_on());
    h.wait(400);
    EXPECT_EQ(frame(h, "ring"), 10);
}

TEST(RingRotation, FaultyDataIsRefusedAtLoad) {
    struct Case {
        std::string data;
        std::string says;
    } cases[] = {
        {"          start: [2, 3, 1, 4, 4]\n          run: {last: 10}\n", "each piece 1..5 once"},
        {"          start: [2, 3, 1, 4]\n          run: {last: 10}\n", "no slot m5"},
        {"          start: [2, 3, 1, 4, 5]\n          values: [1, 2]\n          run: {last: 10}\n", "one value per slot"},
        // Three-slot turns only ever make even rearrangements: one swap is out of reach.
        {"          start: [2, 1, 3, 4, 5]\n          run: {last: 10}\n", "no turns of the buttons"},
    };
    for (const Case& c : cases) {
        Host h;
        std::string err = h.load_text(ring_level(c.data));
        EXPECT_NE(err.find(c.says), std::string::npos) << c.data << " -> " << err;
    }
    // Two pieces of one value make that same swap reachable.
    Host grouped;
    EXPECT_EQ(grouped.load_text(ring_level("          start: [2, 1, 3, 4, 5]\n          values: [1, 2, 3, 4, 4]\n"
                                           "          run: {last: 10}\n")),
              "");
    std::string bad_cycle = ring_level(kPlain);
    bad_cycle.replace(bad_cycle.find("[3, 4, 5, 3]"), 12, "[3, 4, 6]");
    Host h1;
    EXPECT_NE(h1.load_text(bad_cycle).find("no slot m6"), std::string::npos);
    std::string no_button = ring_level(kPlain);
    no_button.replace(no_button.find("name: b2"), 8, "name: b7");
    Host h2;
    EXPECT_NE(h2.load_text(no_button).find("b2"), std::string::npos);
}

// The start search is skipped only for a compiled file carrying the build's
// mark: a YAML file or a plain compiled one is still searched and refused,
// damage to a marked file is refused before anything trusts the mark, and a
// mark made without the build's key (a hand edit's) is not trusted.
TEST(RingRotation, OnlyTheBuildsProofSkipsTheStartSearch) {
    const std::string text = ring_level("          start: [2, 1, 3, 4, 5]\n          run: {last: 10}\n");
    const std::string plain = engine::compile_data(text, "test.yaml");
    const std::string proven = engine::mark_proven(plain);
    std::string damaged = proven;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x21);
    // The checksum field turned by a constant, as the mark once was.
    std::string turned = plain;
    for (int i = 0; i < 4; ++i) turned[12 + i] = static_cast<char>(turned[12 + i] ^ (0x9E3779B9u >> (8 * i)));
    // A proof of the right size that the key did not make, and a real proof
    // moved onto other content.
    std::string guessed = proven;
    for (std::size_t i = plain.size(); i < guessed.size(); ++i) guessed[i] = static_cast<char>(i * 31);
    const std::string other = engine::compile_data(ring_level("          start: [1, 2, 3, 4, 5]\n          run: {last: 10}\n"), "test.yaml");
    const std::string moved = plain + engine::mark_proven(other).substr(other.size());
    struct Case {
        const char* what;
        std::string bytes, says;
    } cases[] = {
        {"yaml", text, "no turns of the buttons"},
        {"compiled, unmarked", plain, "no turns of the buttons"},
        {"compiled, marked", proven, ""},
        {"marked, damaged", damaged, "checksum mismatch"},
        {"checksum turned", turned, "checksum mismatch"},
        {"proof guessed", guessed, "no turns of the buttons"},
        {"proof of other content", moved, "no turns of the buttons"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host h;
        std::string err = h.load_text(c.bytes);
        if (c.says.empty())
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // Marking twice keeps the mark.
    Host again;
    EXPECT_EQ(again.load_text(engine::mark_proven(proven)), "");
}
