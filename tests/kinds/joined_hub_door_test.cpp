// The joined hub exit door: a key view's HubReturnDoor (`door1`) that sends
// the main clip to its hub, where the hub's HubExitDoor (`fdoor1`) plays the
// exit run. Each row is one level's door, with its return frame R, hub H,
// start label S, arrow A, input-on frame and last frame E; the fixture builds
// that door and walks every edge of its protocol, and each level's own file
// must place its door with exactly those frames.
#include <filesystem>
#include <string>
#include <vector>

#include <yaml-cpp/yaml.h>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;
using kindtest::frame;

namespace {

struct Door {
    const char* level;
    const char* dir;  // the level's folder under levels/
    const char* key_view;
    int r;            // the return run's last frame, which sends the main clip to the hub
    std::string hub;  // H
    std::string start;
    std::string arrow;
    int input_on, last;
    bool gem_panel;   // the key is a set of two gems shown on frame 1 of both clips
    int input_off() const { return r + 2; }
    std::string first_hub() const { return arrow == "right_btn" ? hub : "p1"; }
    std::string other_hub() const { return arrow == "right_btn" ? (hub == "p1" ? "p2" : "p1") : "p1"; }
};

const Door kDoors[] = {
    {"Trimbalo", "23-trimbalo", "p25", 19, "p2", "start", "left_btn", 57, 58, false},
    {"Pellowen", "25-pellowen", "p26", 19, "p3", "start", "left_btn", 57, 58, false},
    {"Zandrell", "29-zandrell", "p21", 22, "p1", "st", "right_btn", 44, 45, false},
    {"Murnell", "30-murnell", "p24", 13, "p1", "start", "right_btn", 56, 57, false},
    {"Carrowin", "27-carrowin", "p36", 3, "p1", "start", "right_btn", 44, 45, true},
};

void PrintTo(const Door& d, std::ostream* os) { *os << d.level; }

std::string n(int v) { return std::to_string(v); }

// Hub H (mv1 to the key view p10, mv2 to the store room p11) beside one
// other hub; the store holds the key (or the two gems) and a spare key2 that
// the key view's last rule also accepts, to try a drop while the door runs.
std::string door_level(const Door& d) {
    const std::string members = d.gem_panel ? ", members: [gem1, gem2]" : "";
    const std::string gem_parts =
        d.gem_panel ? "        parts:\n"
                      "          - {name: gem1, on: [1, 1], at: [20, 20, 40, 40], input: false, look: {art: fluent/gem-stone}}\n"
                      "          - {name: gem2, on: [1, 1], at: [70, 20, 40, 40], input: false, look: {art: fluent/gem-stone}}\n"
                    : "";
    const std::string final_flags = d.gem_panel ? "[gem1_hitted, gem2_hitted]" : "[key1_hitted]";
    std::string hubs = d.arrow == "right_btn" ? "[" + d.hub + ", " + d.other_hub() + "]" : "[p1, " + d.hub + "]";
    std::string s = "level: 95\nname: Door\nvar: {flags: [key1_taken, key1_hitted, key2_taken, key2_hitted, gem1_taken, "
                    "gem2_taken, gem1_hitted, gem2_hitted]}\nhubs: " + hubs + "\nrooms:\n";
    s += "  " + d.hub + ":\n    type: hub\n    look: {shape: rect, fill: 0x404040}\n    hotspots:\n"
         "      - {name: mv1, to: p10, at: [100, 100, 150, 150]}\n"
         "      - {name: mv2, to: p11, at: [300, 100, 150, 150]}\n"
         "    exit_door: {clip: fdoor1, when: " + final_flags + ", from: " + d.start + "}\n"
         "    clips:\n"
         "      - name: fdoor1\n        kind: HubExitDoor\n        at: [560, 80, 140, 260]\n"
         "        look: {shape: rect, fill: 0x603020}\n        frames: " + n(d.last) + "\n"
         "        labels: {" + n(d.r + 1) + ": " + d.start + "}\n"
         "        data: {from: " + d.start + ", input_off: " + n(d.input_off()) + ", input_on: " + n(d.input_on) +
         ", last: " + n(d.last) + ", arrow: " + d.arrow + members + "}\n" + gem_parts;
    s += "  " + d.other_hub() + ":\n    type: hub\n    look: {shape: rect, fill: 0x505050}\n";
    s += "  p10:\n    type: closeup\n    back: " + d.hub + "\n    look: {shape: rect, fill: 0x606060}\n    clips:\n"
         "      - name: door1\n        kind: HubReturnDoor\n        at: [300, 80, 200, 260]\n"
         "        look: {shape: rect, fill: 0x806040}\n        frames: " + n(d.r) + "\n"
         "        data: {hub: " + d.hub + ", frame: " + n(d.r) + members + "}\n" + gem_parts;
    s += "  p11:\n    type: closeup\n    back: " + d.hub + "\n    look: {shape: rect, fill: 0x707070}\n    clips:\n";
    int x = 100;
    for (const char* item : d.gem_panel ? std::vector<const char*>{"gem1", "gem2", "key2"}
                                        : std::vector<const char*>{"key1", "key2"}) {
        s += std::string("      - {name: holder_") + item + ", kind: ItemHolder, at: [" + n(x) + ", 150, 60, 60], data: {item: " +
             item + "}, parts: [{name: " + item + ", at: [5, 5, 50, 50], look: {art: fluent/key}}]}\n";
        x += 150;
    }
    s += "drops:\n";
    s += d.gem_panel ? "  - {room: p10, set: gem, size: 2, target: door1}\n" : "  - {room: p10, item: key1, target: door1}\n";
    s += "  - {room: p10, item: key2, target: door1}\n";
    return s;
}

struct Play {
    const Door& d;
    Host h;
    explicit Play(const Door& door) : d(door) {
        EXPECT_EQ(h.load_text(door_level(d)), "");
        h.start_play();
        to_hub();
    }
    void to_hub() {
        if (h.label() != d.hub) h.tap(d.first_hub() == d.hub ? "left_btn" : "right_btn");
        ASSERT_EQ(h.label(), d.hub);
    }
    void take_everything() {
        h.tap("mv2");
        for (const char* item : {"key1", "gem1", "gem2", "key2"})
            if (h.find("holder_" + std::string(item))) h.take("holder_" + std::string(item) + "." + item);
        h.tap("back_btn");
    }
    // Drops what the door still needs, the last of it opening the door.
    void open_door() {
        h.tap("mv1");
        if (d.gem_panel) h.drag_onto("gem1", "door1");
        h.drag_onto(d.gem_panel ? "gem2" : "key1", "door1");
    }
    // Frame by frame until the hub's fdoor1 shows frame f.
    bool run_to(int f) {
        for (int i = 0; i < 400; ++i) {
            auto door = h.find("fdoor1");
            if (h.label() == d.hub && door && door->as_clip()->current_frame() == f) return true;
            h.frames(1);
        }
        return false;
    }
};

class JoinedHubDoor : public ::testing::TestWithParam<Door> {};

TEST_P(JoinedHubDoor, ReturnsToItsHubWhereTheExitRunEndsTheLevel) {
    Play p(GetParam());
    const Door& d = p.d;
    Host& h = p.h;
    // Before the final flag the hub's door rests and the hub works as usual.
    h.wait(1000);
    EXPECT_EQ(frame(h, "fdoor1"), 1);
    EXPECT_TRUE(h.shown(d.arrow));
    p.take_everything();
    EXPECT_EQ(frame(h, "fdoor1"), 1);

    if (d.gem_panel) {
        // One gem placed: the key view shows it on frame 1 after re-entry, and waits.
        h.tap("mv1");
        h.drag_onto("gem1", "door1");
        EXPECT_EQ(frame(h, "door1"), 1);
        h.tap("back_btn");
        EXPECT_TRUE(h.shown("fdoor1.gem1"));
        EXPECT_FALSE(h.shown("fdoor1.gem2"));
        h.tap("mv1");
        EXPECT_EQ(frame(h, "door1"), 1);
        EXPECT_TRUE(h.shown("door1.gem1"));
        EXPECT_FALSE(h.shown("door1.gem2"));
        h.drag_onto("gem2", "door1");
    } else {
        p.open_door();
    }
    EXPECT_EQ(frame(h, "door1"), 2);
    EXPECT_TRUE(h.game().input_on()) << "the return run leaves input on";
    // A drop on the running door is refused and the spare comes back.
    const int refused = h.sounds("dropfail");
    h.drag_onto("key2", "door1");
    EXPECT_EQ(h.sounds("dropfail"), refused + 1);
    EXPECT_FALSE(h.var().get("key2_hitted"));
    EXPECT_TRUE(h.inv_item("key2"));

    // Frame R sends the main clip to H, whose frame script plays fdoor1 from S.
    h.frames(d.r - 2);
    ASSERT_EQ(h.label(), d.hub);
    ASSERT_TRUE(p.run_to(d.r + 1));
    EXPECT_TRUE(h.game().input_on());
    ASSERT_TRUE(p.run_to(d.input_off()));
    EXPECT_FALSE(h.game().input_on());
    EXPECT_FALSE(h.shown("left_btn"));
    EXPECT_FALSE(h.shown("right_btn"));
    ASSERT_TRUE(p.run_to(d.input_on));
    EXPECT_TRUE(h.game().input_on());
    EXPECT_FALSE(h.shown(d.arrow)) << "the hub shows no arrow once the exit run has begun";
    EXPECT_EQ(h.label(), d.hub);
    // From frame E the level ends 1500 ms later, even from the key view,
    // whose door rests on frame 1 again.
    ASSERT_TRUE(p.run_to(d.last));
    h.tap("mv1");
    ASSERT_EQ(h.label(), "p10");
    EXPECT_EQ(frame(h, "door1"), 1);
    h.wait(1480);
    EXPECT_EQ(h.label(), "p10");
    h.wait(40);
    ASSERT_EQ(h.label(), "gover");

    // Play again clears the final flag: both clips rest on frame 1.
    h.wait(5);
    h.tap("playAgain");
    h.start_play();
    p.to_hub();
    h.wait(2000);
    EXPECT_EQ(frame(h, "fdoor1"), 1);
    EXPECT_TRUE(h.shown(d.arrow));
    h.tap("mv1");
    EXPECT_EQ(frame(h, "door1"), 1);
    if (d.gem_panel) {
        EXPECT_FALSE(h.shown("door1.gem1"));
    }
    h.wait(2000);
    EXPECT_EQ(h.label(), "p10");
}

TEST_P(JoinedHubDoor, BackDuringTheReturnRunStartsTheExitRunAtOnce) {
    Play p(GetParam());
    const Door& d = p.d;
    Host& h = p.h;
    p.take_everything();
    p.open_door();
    ASSERT_EQ(frame(h, "door1"), 2);
    h.tap("back_btn");
    ASSERT_EQ(h.label(), d.hub);
    EXPECT_GT(frame(h, "fdoor1"), d.r);
    ASSERT_TRUE(p.run_to(d.last));
    h.wait(1520);
    EXPECT_EQ(h.label(), "gover");
}

YAML::Node clip_in(const YAML::Node& room, const std::string& name) {
    for (const auto& c : room["clips"])
        if (c["name"].as<std::string>() == name) return c;
    ADD_FAILURE() << "no clip " << name;
    return YAML::Node();
}

TEST_P(JoinedHubDoor, TheLevelPlacesItsDoorWithTheseFrames) {
    const Door& d = GetParam();
    const auto file = std::filesystem::path(ESCAPE_SOURCE_DIR) / "levels" / d.dir / "level.yaml";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << d.dir << " is not built yet";
    const YAML::Node rooms = YAML::LoadFile(file.string())["rooms"];
    const YAML::Node key_view = rooms[d.key_view];
    EXPECT_EQ(key_view["back"].as<std::string>(), d.hub) << "the key view backs onto the door's hub";
    const YAML::Node door1 = clip_in(key_view, "door1");
    EXPECT_EQ(door1["kind"].as<std::string>(), "HubReturnDoor");
    EXPECT_EQ(door1["data"]["hub"].as<std::string>(), d.hub);
    EXPECT_EQ(door1["data"]["frame"].as<int>(), d.r);
    EXPECT_EQ(door1["frames"].as<int>(), d.r) << "door1 never reaches the exit run";

    const YAML::Node hub = rooms[d.hub];
    EXPECT_EQ(hub["exit_door"]["clip"].as<std::string>(), "fdoor1");
    EXPECT_EQ(hub["exit_door"]["from"].as<std::string>(), d.start);
    const std::vector<std::string> finals =
        d.gem_panel ? std::vector<std::string>{"gem1_hitted", "gem2_hitted"} : std::vector<std::string>{"key1_hitted"};
    EXPECT_EQ(hub["exit_door"]["when"].as<std::vector<std::string>>(), finals);
    const YAML::Node fdoor1 = clip_in(hub, "fdoor1");
    EXPECT_EQ(fdoor1["kind"].as<std::string>(), "HubExitDoor");
    int start_frame = 0;
    for (const auto& l : fdoor1["labels"])
        if (l.second.as<std::string>() == d.start) start_frame = l.first.as<int>();
    EXPECT_TRUE(start_frame == d.r + 1 || start_frame == d.r + 2) << d.start << " on frame " << start_frame;
    const YAML::Node data = fdoor1["data"];
    EXPECT_EQ(data["from"].as<std::string>(), d.start);
    EXPECT_EQ(data["input_off"].as<int>(), d.input_off());
    EXPECT_EQ(data["arrow"].as<std::string>(), d.arrow);
    EXPECT_EQ(data["input_on"].as<int>(), d.input_on);
    EXPECT_EQ(data["last"].as<int>(), d.last);
    EXPECT_EQ(fdoor1["frames"].as<int>(), d.last);
}

INSTANTIATE_TEST_SUITE_P(FiveLevels, JoinedHubDoor, ::testing::ValuesIn(kDoors),
                         [](const ::testing::TestParamInfo<Door>& info) { return std::string(info.param.level); });

}  // namespace
