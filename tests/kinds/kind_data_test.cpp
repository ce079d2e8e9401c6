// Faulty instance data of the first level's kinds is refused when the level
// loads, with the file, the line and the field, and nothing is built.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/harness.h"

using namespace enginetest;

namespace {

// A one-view level; the case's clip stands in p2 from line 12 on.
std::string level_with(const std::string& clip) {
    return "level: 97\n"
           "name: Faults\n"
           "var:\n"
           "  flags: [gem1_taken, gem1_hitted, gem2_hitted, check1]\n"
           "hubs: [p1]\n"
           "rooms:\n"
           "  p1: {type: hub}\n"
           "  p2:\n"
           "    type: closeup\n"
           "    back: p1\n"
           "    clips:\n" +
           clip;
}

// One faulty clip and the error it must produce. Each clip should carry a single fault, since the
// test compares one error string against one line and one message.
struct Case {
    const char* what;
    // YAML list entry pasted in unchanged, so it brings its own six-space indentation and line
    // ends.
    const char* clip;
    int line;               // where the fault is reported
    const char* message;    // part of what is wrong
};

const Case kCases[] = {
    {"a dial with fewer frames than its target",
     "      - name: lock\n"
     "        kind: FrameLock\n"
     "        data: {targets: [2, 5], solved: check1, run: {last: 4}, ending: none}\n"
     "        parts:\n"
     "          - {name: b1, on: [1, 1], frames: 2}\n"
     "          - {name: b2, on: [1, 1], frames: 3}\n",
     14, "fewer than its target 5"},
    {"a missing dial",
     "      - name: lock\n"
     "        kind: FrameLock\n"
     "        data: {targets: [1, 2], solved: check1, run: {last: 4}, ending: none}\n"
     "        parts: [{name: b1, on: [1, 1], frames: 2}]\n",
     12, "needs a part 'b2'"},
    {"an undeclared solved flag",
     "      - name: lock\n"
     "        kind: FrameLock\n"
     "        data: {targets: [1], solved: check9, run: {last: 4}, ending: none}\n"
     "        parts: [{name: b1, frames: 2}]\n",
     14, "undeclared flag 'check9'"},
    {"a misspelt column",
     "      - name: lock\n"
     "        kind: FrameLock\n"
     "        data: {target: [1], solved: check1, run: {last: 4}, ending: none}\n"
     "        parts: [{name: b1, frames: 2}]\n",
     14, "target"},
    {"a ring start that is no order of the tiles",
     "      - name: door1\n"
     "        kind: TileSwap\n"
     "        data: {variant: ring, start: [1, 1], solved: check1, run: {last: 3}, ending: none}\n"
     "        parts:\n"
     "          - {name: m1, at: [0, 0, 50, 50]}\n"
     "          - {name: m2, at: [100, 0, 50, 50]}\n"
     "          - {name: b1, at: [5, 5, 40, 40]}\n"
     "          - {name: b2, at: [105, 5, 40, 40]}\n",
     14, "each tile 1..2 once"},
    {"a ring tile that does not start on its slot's marker",
     "      - name: door1\n"
     "        kind: TileSwap\n"
     "        data: {variant: ring, start: [2, 1], solved: check1, run: {last: 3}, ending: none}\n"
     "        parts:\n"
     "          - {name: m1, at: [0, 0, 50, 50]}\n"
     "          - {name: m2, at: [100, 0, 50, 50]}\n"
     "          - {name: b1, at: [5, 5, 40, 40]}\n"
     "          - {name: b2, at: [105, 5, 40, 40]}\n",
     19, "must lie on marker m1"},
    {"a tile covering two markers",
     "      - name: door1\n"
     "        kind: TileSwap\n"
     "        data: {variant: free, solved: check1, run: {last: 3}, ending: none}\n"
     "        parts:\n"
     "          - {name: m1, at: [0, 0, 50, 50]}\n"
     "          - {name: m2, at: [60, 0, 50, 50]}\n"
     "          - {name: b1, at: [5, 5, 40, 40]}\n"
     "          - {name: b2, at: [40, 5, 40, 40]}\n",
     18, "overlaps 2 markers"},
    {"two tiles over one marker, so the other marker is never reached",
     "      - name: door1\n"
     "        kind: TileSwap\n"
     "        data: {variant: free, solved: check1, run: {last: 3}, ending: none}\n"
     "        parts:\n"
     "          - {name: m1, at: [0, 0, 100, 50]}\n"
     "          - {name: m2, at: [200, 0, 50, 50]}\n"
     "          - {name: b1, at: [5, 5, 40, 40]}\n"
     "          - {name: b2, at: [55, 5, 40, 40]}\n",
     16, "two slots share marker m1"},
    {"a socket without a slot for a member",
     "      - name: door1\n"
     "        kind: Socket\n"
     "        data: {prefix: gem, size: 2, run: {last: 4}, ending: none}\n"
     "        parts: [{name: gem1, on: [1, 1]}]\n",
     12, "needs a part 'gem2'"},
    {"a drop target that would end the level",
     "      - name: door1\n"
     "        kind: DropTarget\n"
     "        data: {item: gem1, run: {last: 4}, ending: level_end}\n",
     14, "offer or with none"},
    {"a return door to a room the level lacks",
     "      - {name: door1, kind: HubReturnDoor, frames: 8, data: {hub: p9, frame: 8}}\n",
     12, "no room 'p9'"},
    {"an exit door without its run label",
     "      - {name: fdoor1, kind: HubExitDoor, frames: 12,\n"
     "         data: {from: start, input_off: 4, input_on: 10, last: 12, arrow: right_btn}}\n",
     13, "no frame labelled 'start'"},
    {"an exit door hiding no arrow",
     "      - {name: fdoor1, kind: HubExitDoor, frames: 12, labels: {3: start},\n"
     "         data: {from: start, input_off: 4, input_on: 10, last: 12, arrow: back_btn}}\n",
     13, "right_btn or left_btn"},
    {"an unknown preset",
     "      - {name: part, kind: SelfPreset, data: {preset: nothing_9}}\n",
     12, "unknown preset 'nothing_9'"},
    {"a holder without its item",
     "      - {name: holder, kind: ItemHolder, data: {item: gem1}}\n",
     12, "needs a part 'gem1'"},
};

// Loads each case on its own and checks the error's start, its path and its wording separately, so
// a failure shows which of them went wrong.
TEST(KindData, FaultsAreRefusedWithTheirPlace) {
    for (const Case& c : kCases) {
        // Adds the case's description to any failure below, as all cases share the same
        // assertions.
        SCOPED_TRACE(c.what);
        // A new host for each case, so the null movie checked at the end can't be affected by an
        // earlier load.
        Host h;
        const std::string error = h.load_text(level_with(c.clip), "faults.yaml");
        // An empty string means the level loaded. The assertion leaves the whole test at that
        // point, so later cases don't run.
        ASSERT_NE(error, "") << "loaded";
        EXPECT_EQ(error.rfind("faults.yaml:" + std::to_string(c.line) + ":", 0), 0u) << error;
        // The index is 0 because the case's clip is the only one in p2.
        EXPECT_NE(error.find("rooms.p2.clips[0]"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refused level must leave no movie behind, not even a partly built one.
        EXPECT_EQ(h.movie, nullptr);
    }
}

// The control for the cases above: it shows that the shell itself loads, so their errors come from
// the clips. It also fixes the boundary of the dial check, as two frames are enough for a target
// of 2.
TEST(KindData, TheCaseLevelLoadsWithASoundClip) {
    Host h;
    EXPECT_EQ(h.load_text(level_with("      - name: lock\n"
                                     "        kind: FrameLock\n"
                                     "        data: {targets: [2], solved: check1, run: {last: 4}, ending: none}\n"
                                     "        parts: [{name: b1, on: [1, 1], frames: 2}]\n"),
                          "faults.yaml"),
              "");
}

}  // namespace
