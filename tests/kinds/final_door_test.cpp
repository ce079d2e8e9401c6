// Final doors: every variant ends the level 1500 ms after its last frame, and
// ends it once, also when the door reaches "end" again before the game over.
#include <string>

#include "../engine/harness.h"
#include "kind_fixture.h"

using enginetest::Host;

namespace {

// p2 holds the door (or the container door1 with the door inside), p3 the key.
std::string door_level(const std::string& door_clip, const std::string& drops) {
    return kindtest::hub_level(92, "Door", "key1_taken, key1_hitted") + kindtest::closeup(2, door_clip) +
           kindtest::closeup(3, R"(      - {name: h_key1, kind: ItemHolder, at: [100, 100, 60, 60], data: {item: key1},
         parts: [{name: key1, at: [5, 5, 50, 50], look: {art: fluent/key}}]}
)") + "drops:\n" + drops;
}

std::string door(const std::string& data, int frames = 12) {
    return R"(
      - name: door1
        kind: FinalDoor
        at: [250, 60, 300, 260]
        look: {shape: rect, fill: 0x553322}
        frames: )" + std::to_string(frames) + R"(
        data: )" + data + "\n";
}

const char* kKeyRule = "  - {room: p2, item: key1, target: door1}\n";

platform::Clip& door_clip(Host& h, const std::string& path = "door1") { return *h.find(path)->as_clip(); }

void fetch_key(Host& h) {
    h.start_play();
    h.tap("mv2");
    h.take("h_key1.key1");
    h.tap("back_btn");
    h.tap("mv1");
    ASSERT_EQ(h.label(), "p2");
}

// From the game-over screen straight into a new game: a level end armed in
// the finished game must not end this one.
void play_again_and_stay(Host& h) {
    ASSERT_EQ(h.label(), "gover");
    h.wait(5);
    h.tap("playAgain");
    ASSERT_EQ(h.label(), "start");
    h.start_play();
    ASSERT_EQ(h.label(), "p1");
    h.wait(3000);
    EXPECT_EQ(h.label(), "p1") << "a level end of the finished game ended the new one";
    EXPECT_FALSE(h.var()["key1_hitted"]);
}

}  // namespace

TEST(FinalDoor, ReentryTestShowsTheOpenDoorAndEndsTheLevelOnce) {
    Host h;
    ASSERT_EQ(h.load_text(door_level(door("{variant: reentry, item: key1, run: {input_off: 2, input_on: 11, last: 12}}"),
                                     kKeyRule)),
              "");
    fetch_key(h);
    h.drag_onto("key1", "door1");
    EXPECT_TRUE(h.var()["key1_hitted"]);
    EXPECT_EQ(h.sounds("drop"), 1);
    EXPECT_EQ(h.inv_item("key1"), nullptr);
    EXPECT_EQ(door_clip(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.frames(8);  // frame 10
    EXPECT_FALSE(h.game().input_on());
    h.frames(1);  // frame 11: input back
    EXPECT_TRUE(h.game().input_on());
    h.frames(1);
    ASSERT_EQ(door_clip(h).current_label(), "end");

    // Leave and come back before the game over: the door shows open, and its
    // "end" arms the level end a second time.
    h.wait(700);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(door_clip(h).current_label(), "end");
    h.wait(700);
    EXPECT_EQ(h.label(), "p2");
    h.wait(150);
    ASSERT_EQ(h.label(), "gover");
    play_again_and_stay(h);
}

TEST(FinalDoor, ASecondLevelEndDuringTheGameOverChangesNothing) {
    Host h;
    ASSERT_EQ(h.load_text(door_level(door("{variant: reentry, item: key1, run: {input_off: 2, input_on: 11, last: 12}}"),
                                     kKeyRule)),
              "");
    fetch_key(h);
    h.wait(2000);  // a score that the second end would change if it ran again
    h.drag_onto("key1", "door1");
    h.wait(500);
    h.tap("back_btn");
    h.tap("mv1");  // re-armed here
    h.wait(1500);
    ASSERT_EQ(h.label(), "gover");
    const double score = h.var().number("gameScore");
    const int stops = h.sound.stop_all_count();
    h.wait(2000);  // the second delay fires while the game is over
    EXPECT_EQ(h.label(), "gover");
    EXPECT_EQ(h.var().number("gameScore"), score);
    EXPECT_EQ(h.sound.stop_all_count(), stops);
}

TEST(FinalDoor, StopOnlyShowsTheClosedDoorOnReentryAndStillEnds) {
    Host h;
    ASSERT_EQ(h.load_text(door_level(door("{variant: stop_only, item: key1, run: {input_off: 2, input_on: 11, last: 12}}"),
                                     kKeyRule)),
              "");
    fetch_key(h);
    h.drag_onto("key1", "door1");
    h.frames(10);
    ASSERT_EQ(door_clip(h).current_label(), "end");
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(door_clip(h).current_frame(), 1);
    EXPECT_FALSE(door_clip(h).playing());
    h.wait(1500);
    EXPECT_EQ(h.label(), "gover");
}

TEST(FinalDoor, SelfStartingPlaysOnEveryShowingAndEndsTheLevelOnce) {
    Host h;
    ASSERT_EQ(h.load_text(door_level(door("{variant: self_starting, run: {input_off: 2, input_on: 9, last: 10}}", 10), "")),
              "");
    h.start_play();
    h.tap("mv1");
    // Shown: it plays by itself, input off from frame 2.
    h.frames(1);
    EXPECT_EQ(door_clip(h).current_frame(), 2);
    EXPECT_FALSE(h.game().input_on());
    h.frames(7);  // frame 9
    EXPECT_TRUE(h.game().input_on());
    h.frames(1);
    ASSERT_EQ(door_clip(h).current_label(), "end");
    EXPECT_FALSE(door_clip(h).playing());

    // Shown again within the 1500 ms: it plays again and arms a second end.
    h.wait(200);
    h.tap("back_btn");
    h.tap("mv1");
    EXPECT_EQ(door_clip(h).current_frame(), 1);
    h.frames(1);
    EXPECT_EQ(door_clip(h).current_frame(), 2);
    h.frames(8);
    ASSERT_EQ(door_clip(h).current_label(), "end");
    h.wait(1050);
    ASSERT_EQ(h.label(), "gover");
    play_again_and_stay(h);
}

TEST(FinalDoor, NestedDoorTakesTheKeyOnlyOnItself) {
    const char* container = R"(
      - name: door1
        at: [150, 50, 500, 290]
        look: {shape: rect, fill: 0x333344}
        parts:
          - name: door2
            kind: FinalDoor
            at: [300, 40, 180, 220]
            look: {shape: rect, fill: 0x553322}
            frames: 12
            data: {variant: stop_only, item: key1, nesting: grandparent, run: {input_off: 2, input_on: 11, last: 12}}
)";
    Host h;
    ASSERT_EQ(h.load_text(door_level(container, "  - {room: p2, item: key1, target: door1.door2}\n")), "");
    fetch_key(h);
    // On the container, clear of door2: refused.
    auto box = h.find("door1")->stage_bounds();
    h.drag_to("key1", {box.x + 60, box.y + 60});
    EXPECT_FALSE(h.var()["key1_hitted"]);
    EXPECT_EQ(h.sounds("dropfail"), 1);
    h.wait(600);
    h.drag_onto("key1", "door1.door2");
    EXPECT_TRUE(h.var()["key1_hitted"]);
    EXPECT_EQ(door_clip(h, "door1.door2").current_frame(), 2);
    EXPECT_EQ(door_clip(h).current_frame(), 1);
    EXPECT_FALSE(h.game().input_on());  // it reaches the main clip two parents up
    h.frames(10);
    EXPECT_TRUE(h.game().input_on());
    h.wait(1500);
    EXPECT_EQ(h.label(), "gover");
}

TEST(FinalDoor, RefusesDataThatNoVariantCarries) {
    struct Case {
        const char* what;
        std::string clip;
        const char* expect;
    };
    const Case cases[] = {
        {"re-entry without its item", door("{variant: reentry, run: {input_off: 2, input_on: 11, last: 12}}"),
         "missing field"},
        {"self-starting with an item", door("{variant: self_starting, item: key1, run: {input_off: 2, input_on: 11, last: 12}}"),
         "started by no item"},
        {"unknown variant", door("{variant: sliding, run: {input_off: 2, input_on: 11, last: 12}}"), "variant must be"},
        {"input off late", door("{variant: stop_only, run: {input_off: 3, input_on: 11, last: 12}}"), "input off on frame 2"},
        {"nested but door1", door("{variant: stop_only, nesting: grandparent, run: {input_off: 2, input_on: 11, last: 12}}"),
         "part door2"},
        {"ending given", door("{variant: stop_only, run: {input_off: 2, input_on: 11, last: 12}, ending: none}"),
         "ending"},
    };
    for (const auto& c : cases) {
        Host h;
        std::string err = h.load_text(door_level(c.clip, kKeyRule));
        EXPECT_NE(err.find(c.expect), std::string::npos) << c.what << ": " << err;
    }
}
