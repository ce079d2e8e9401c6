// Press sequences: attempts in fixed blocks, the gate read only at a block's
// end, the order-free comparison, key feedback that lasts until a rebuild, and
// the data faults refused at load.
#include <string>
#include <vector>

#include "../engine/harness.h"
#include "kind_fixture.h"
#include "platform/log.h"

using enginetest::Host;

namespace {

std::string key(const std::string& name, int x) {
    return "          - {name: " + name + ", at: [" + std::to_string(x) +
           ", 20, 60, 60], frames: 3, looks: {1: {shape: rect, fill: 0x555555}, 2: {fill: 0x888888}, 3: {fill: 0xaaaaaa}}}\n";
}

// p2 holds the panel with keys mc1, mc2, mc3 and mc10 on every frame; p3 is elsewhere.
std::string panel_level(const std::string& data) {
    return kindtest::hub_level(92, "Keys", "check1, check2, prize_taken") + kindtest::closeup(2, R"(      - name: panel
        kind: PressSequence
        at: [100, 50, 500, 280]
        look: {shape: rect, fill: 0x303030}
        frames: 6
        data:
)" + data + R"(
          solved: check2
          run: {input_off: 2, input_on: 5, last: 6}
          ending: {offer: prize}
        parts:
)" + key("mc1", 20) + key("mc2", 100) + key("mc3", 180) + key("mc10", 260) +
           R"(          - {name: prize, on: [6, 6], at: [200, 150, 50, 50], look: {art: fluent/key}}
)") + kindtest::closeup(3) + "drops: []\n";
}

struct Trace {
    std::vector<std::string> lines;
    platform::LogSink old;
    Trace() {
        old = platform::set_log_sink([this](platform::LogLevel, const std::string& m) { lines.push_back(m); });
    }
    ~Trace() { platform::set_log_sink(old); }
    int count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

void press(Host& h, const std::vector<int>& keys) {
    for (int k : keys) h.tap("panel.mc" + std::to_string(k));
}
using kindtest::frame;

struct Fresh {
    Host h;
    explicit Fresh(const std::string& data) {
        EXPECT_EQ(h.load_text(panel_level(data)), "");
        h.start_play();
        h.tap("mv1");
    }
};

}  // namespace

TEST(PressSequence, AttemptsAreBlocksAndTheGateIsReadAtTheirEnd) {
    Trace trace;
    Fresh f("          solution: [3, 1, 2]\n          gate: [check1]\n");
    Host& h = f.h;
    // A wrong first key is noticed only when its block of three is complete;
    // the right three that straddle the block boundary do not count.
    press(h, {2, 3, 1});
    EXPECT_EQ(trace.count("different"), 1);
    press(h, {2});
    press(h, {3, 1});  // blocks: [2 3 1] [2 3 1]
    EXPECT_EQ(trace.count("different"), 2);
    EXPECT_EQ(trace.count("num==3"), 2);

    // The right block with the gate clear fails; once the gate holds it is entered again in full.
    press(h, {3, 1, 2});
    EXPECT_FALSE(h.var().get("check2"));
    h.var().set("check1");
    press(h, {1, 2});
    EXPECT_FALSE(h.var().get("check2"));
    press(h, {3});  // completes [1 2 3]: wrong order
    EXPECT_FALSE(h.var().get("check2"));
    press(h, {3, 1, 2});
    EXPECT_TRUE(h.var().get("check2"));
    EXPECT_EQ(frame(h, "panel"), 2);
    h.wait(400);
    EXPECT_EQ(frame(h, "panel"), 6);
    EXPECT_TRUE(h.shown("panel.prize"));
}

TEST(PressSequence, OrderFreeAcceptsEveryOrderOfTheSameKeys) {
    struct Case {
        std::vector<int> presses;
        bool solves;
    } cases[] = {
        {{10, 2, 1}, true},
        {{1, 10, 2}, true},
        {{2, 1, 10}, true},
        {{1, 1, 2}, false},   // one key twice, another left out
        {{10, 2, 3}, false},
    };
    for (const Case& c : cases) {
        Trace trace;
        Fresh f("          solution: [1, 2, 10]\n          order: any\n");
        press(f.h, c.presses);
        EXPECT_EQ(f.h.var().get("check2"), c.solves) << c.presses[0] << c.presses[1] << c.presses[2];
        EXPECT_EQ(trace.count("array1==,1,10,2"), 1);  // text order: 10 before 2
    }
}

TEST(PressSequence, FeedbackLastsUntilTheViewIsShownAnew) {
    {
        Fresh f("          solution: [1, 2]\n          feedback: frame2\n");
        Host& h = f.h;
        press(h, {3, 3, 3});
        EXPECT_EQ(frame(h, "panel.mc3"), 2);
        EXPECT_EQ(frame(h, "panel.mc1"), 1);
        EXPECT_TRUE(h.find("panel.mc1")->hand_cursor);
    }
    {
        Fresh f("          solution: [1, 2]\n          feedback: step\n          hand: false\n");
        Host& h = f.h;
        EXPECT_FALSE(h.find("panel.mc1")->hand_cursor);
        press(h, {3, 3, 3});  // one failed block and one press
        EXPECT_EQ(frame(h, "panel.mc3"), 3);  // on its last frame it stays
        // Leaving in the middle of an attempt discards it and the keys' frames.
        h.tap("back_btn");
        h.tap("mv1");
        EXPECT_EQ(frame(h, "panel.mc3"), 1);
        press(h, {1, 2});
        EXPECT_TRUE(h.var().get("check2"));
    }
    {
        Fresh f("          solution: [1, 2]\n");
        press(f.h, {3, 3});
        EXPECT_EQ(frame(f.h, "panel.mc3"), 1);  // no feedback: keys are left alone
    }
}

TEST(PressSequence, SolvedPanelOpensOnItsEndWithLiveKeys) {
    Fresh f("          solution: [1, 2]\n");
    Host& h = f.h;
    press(h, {1, 2});
    h.wait(400);
    h.take("panel.prize");
    EXPECT_TRUE(h.var().get("prize_taken"));
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(frame(h, "panel"), 6);
    EXPECT_FALSE(h.shown("panel.prize"));
    // The keys stand on the end frame too: a matching block plays the run again.
    press(h, {1, 2});
    EXPECT_EQ(frame(h, "panel"), 2);
    h.wait(400);
    EXPECT_EQ(frame(h, "panel"), 6);
    EXPECT_FALSE(h.shown("panel.prize"));
}

TEST(PressSequence, FaultyDataIsRefusedAtLoad) {
    struct Case {
        std::string data;
        std::string says;
    } cases[] = {
        {"          solution: [1, 4]\n", "no key mc4"},
        {"          solution: []\n", "1 to 64"},
        {"          solution: [1]\n          order: sorted\n", "order is"},
        {"          solution: [1]\n          feedback: blink\n", "feedback is"},
        {"          solution: [1]\n          gate: [check9]\n", "check9"},
    };
    for (const Case& c : cases) {
        Host h;
        std::string err = h.load_text(panel_level(c.data));
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
    }
    // A key with one frame cannot show a press.
    std::string one_frame = panel_level("          solution: [1]\n          feedback: step\n");
    const std::string three = "frames: 3, looks: {1: {shape: rect, fill: 0x555555}, 2: {fill: 0x888888}, 3: {fill: 0xaaaaaa}}";
    one_frame.replace(one_frame.find(three), three.size(), "frames: 1, look: {shape: rect}");
    Host h;
    EXPECT_NE(h.load_text(one_frame).find("at least 2 frames"), std::string::npos);
}
