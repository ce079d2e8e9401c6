// Clock, pause, mute and music, the game over with its score, play again, and
// the guard against a second level end.
#include "harness.h"

using namespace enginetest;

namespace {

struct Game : ::testing::Test {
    Host h;
    void SetUp() override {
        ASSERT_EQ(h.load_fixture("mini.yaml"), "");
        h.start_play();
        ASSERT_EQ(h.label(), "p1");
    }
    std::string clock() { return h.find("time_txt")->as_text()->text; }
    int mute_frame() { return h.find("mute")->as_clip()->current_frame(); }
    // Plays the mini level to its exit door's run: key1 dropped, back on p1.
    void open_exit() {
        h.tap("mv1");
        h.take("holder1.gem1");
        h.take("holder2.gem2");
        h.tap("back_btn");
        h.tap("right_btn");
        h.tap("mv2");
        h.drag_onto("gem1", "door1");
        h.wait(600);
        h.drag_onto("gem2", "door1");
        h.wait(1000);
        h.take("door1.key1");
        h.tap("back_btn");
        h.tap("mv3");
        h.drag_onto("key1", "door1");
        h.wait(400);
        ASSERT_EQ(h.label(), "p1");
    }
};

}  // namespace

TEST_F(Game, ClockCountsUnpausedSeconds) {
    h.wait(65000);
    EXPECT_EQ(clock(), "01:05");
    h.tap("pauseBtn");
    EXPECT_TRUE(h.var()["Pause"]);
    EXPECT_TRUE(h.shown("pauseMc"));
    EXPECT_EQ(mute_frame(), 2);
    EXPECT_FALSE(h.sound.music_playing());
    h.wait(30000);
    EXPECT_EQ(clock(), "01:05");
    EXPECT_EQ(h.game().timeCount(), 65);
    h.tap("pauseMc.btn");
    EXPECT_FALSE(h.shown("pauseMc"));
    EXPECT_EQ(mute_frame(), 1);
    EXPECT_TRUE(h.sound.music_playing());
    h.wait(1000);
    EXPECT_EQ(clock(), "01:06");
}

TEST_F(Game, MuteStopsMusicButNotEffects) {
    h.tap("mute");
    EXPECT_EQ(h.game().soundStatus(), 0);
    EXPECT_EQ(mute_frame(), 2);
    EXPECT_FALSE(h.sound.music_playing());
    h.tap("mv1");
    h.sound.clear_log();
    h.take("holder1.gem1");
    EXPECT_EQ(h.sound.count("click"), 1);
    EXPECT_EQ(h.sound.count("collect"), 1);
    // Pausing and resuming while muted stays silent on the off frame.
    h.tap("pauseBtn");
    h.tap("pauseMc.btn");
    EXPECT_EQ(mute_frame(), 2);
    EXPECT_FALSE(h.sound.music_playing());
    h.tap("mute");
    EXPECT_TRUE(h.sound.music_playing());
    EXPECT_EQ(mute_frame(), 1);
}

TEST_F(Game, MusicNeverStartsWhilePaused) {
    h.tap("mute");
    h.tap("pauseBtn");
    h.game().find_path("mute");
    // The pause panel covers the mute button; a press that reached it anyway
    // turns sound on but leaves the music for the resume.
    auto m = h.find("mute");
    platform::Event e{platform::EventType::press, m, m, {}};
    m->dispatch(e);
    EXPECT_EQ(h.game().soundStatus(), 1);
    EXPECT_FALSE(h.sound.music_playing());
    h.tap("pauseMc.btn");
    EXPECT_TRUE(h.sound.music_playing());
}

TEST_F(Game, ScoreIsSixHundredThousandOverTheSeconds) {
    struct Case {
        int seconds;
        int score;
    };
    for (Case c : {Case{0, 0}, Case{1, 600000}, Case{60, 10000}, Case{600, 1000}, Case{601, 998}}) {
        SCOPED_TRACE(c.seconds);
        Host g;
        ASSERT_EQ(g.load_fixture("mini.yaml"), "");
        g.start_play();
        g.wait(c.seconds * 1000);
        g.game().gover_fun();
        EXPECT_EQ(g.label(), "gover");
        EXPECT_EQ(g.var().number("gameScore"), c.score);
        g.wait(2);
        EXPECT_EQ(g.find("score_txt")->as_text()->text, std::to_string(c.score));
    }
}

TEST_F(Game, GameOverClearsTheBarAndStopsInput) {
    h.tap("mv1");
    h.take("holder1.gem1");
    h.take("holder2.gem2");
    auto gem = h.inv_item("gem1");
    platform::Point at = h.centre(gem);
    h.stage->pointer_move(at);
    h.stage->pointer_down(at);  // held at the game over
    ASSERT_TRUE(h.game().held());
    h.game().gover_fun();
    EXPECT_EQ(h.label(), "gover");
    EXPECT_FALSE(gem->parent());
    EXPECT_TRUE(h.game().inventory().empty());
    EXPECT_FALSE(h.sound.music_playing());
    EXPECT_TRUE(h.game().input_on());
    h.sound.clear_log();
    h.stage->pointer_up(at);
    h.stage->pointer_leave();
    h.frames(5);
    EXPECT_TRUE(h.sound.log().empty());
    // A second game over changes nothing.
    h.game().gover_fun();
    EXPECT_EQ(h.label(), "gover");
}

TEST_F(Game, PlayAgainStartsAFreshGame) {
    h.tap("mute");
    h.tap("mv1");
    h.take("holder1.gem1");
    h.tap("pauseBtn");  // the game ends while paused
    h.wait(5000);
    h.game().gover_fun();
    h.wait(5);
    EXPECT_TRUE(h.shown("continueBtn"));
    EXPECT_TRUE(h.shown("moregames"));
    h.tap("moregames");
    EXPECT_EQ(h.opener.opened, 1);
    h.sound.clear_log();
    auto again = h.find("playAgain");
    h.tap_at(h.centre(again));
    h.tap_at(h.centre(again));
    EXPECT_EQ(h.sound.count("button"), 1);
    EXPECT_EQ(h.label(), "start");
    for (auto& f : h.var().flag_names()) EXPECT_FALSE(h.var()[f]) << f;
    EXPECT_EQ(h.var().number("gameScore"), 0);
    EXPECT_EQ(h.var().number("cframe"), 0);
    h.start_play();
    EXPECT_EQ(h.label(), "p1");
    EXPECT_EQ(h.game().soundStatus(), 1);
    EXPECT_EQ(h.find("mute")->as_clip()->current_frame(), 1);
    EXPECT_TRUE(h.sound.music_playing());
    EXPECT_FALSE(h.shown("pauseMc"));
    h.wait(1000);
    EXPECT_EQ(h.find("time_txt")->as_text()->text, "00:01");
    h.tap("mv1");
    EXPECT_TRUE(h.find("holder1.gem1")->visible);  // not taken in this game
    h.take("holder1.gem1");
    auto gem = h.inv_item("gem1");
    ASSERT_TRUE(gem);
    platform::Point at = h.centre(gem);
    h.stage->pointer_move(at);
    h.stage->pointer_down(at);
    EXPECT_TRUE(h.game().held());  // the first press of the new game drags
    h.stage->pointer_up(at);
}

TEST_F(Game, ContinueGoesToTheEndLabel) {
    h.game().gover_fun();
    h.wait(5);
    h.tap("continueBtn");
    EXPECT_EQ(h.label(), "end");
    EXPECT_EQ(h.game().current_frame(), engine::GameMc::kFrameEnd);
}

TEST_F(Game, PressingPlayTwiceMovesOnce) {
    Host g;
    ASSERT_EQ(g.load_fixture("mini.yaml"), "");
    g.wait(5);
    g.tap("moregames");
    EXPECT_EQ(g.opener.opened, 1);
    EXPECT_EQ(g.opener.last, "https://store.example/maker");
    EXPECT_EQ(g.label(), "start");
    auto play = g.find("playbtn");
    g.tap_at(g.centre(play));
    g.tap_at(g.centre(play));
    EXPECT_EQ(g.label(), "inst");
    EXPECT_EQ(g.sound.count("button"), 1);
}

TEST_F(Game, ExitDoorEndsTheLevelOnceEvenWhenArmedTwice) {
    open_exit();
    auto door = h.find("fdoor1")->as_clip();
    EXPECT_TRUE(door->playing());
    h.frames(12);
    EXPECT_FALSE(h.shown("right_btn"));  // hidden by the exit run
    EXPECT_TRUE(h.game().input_on());
    // Leave and come back within the 1500 ms: the run plays again and arms a second end.
    h.tap("mv1");
    h.tap("back_btn");
    ASSERT_EQ(h.label(), "p1");
    h.frames(12);
    h.wait(1000);
    ASSERT_EQ(h.label(), "gover");
    double score = h.var().number("gameScore");
    h.wait(5);
    h.tap("playAgain");
    h.start_play();
    ASSERT_EQ(h.label(), "p1");
    h.wait(3000);  // the second end was armed in the last game: it ends nothing now
    EXPECT_EQ(h.label(), "p1");
    EXPECT_NE(score, 0);
}

TEST(GameOverScreen, StoreLinkOnlyWhereTheLevelOffersIt) {
    std::string text = read_text(fixture_path("mini.yaml"));
    text.replace(text.find("name: Mini"), 10, "name: Mini\nstore_link: false");
    Host h;
    ASSERT_EQ(h.load_text(text), "");
    h.start_play();
    h.game().gover_fun();
    h.wait(5);
    EXPECT_TRUE(h.shown("playAgain"));
    EXPECT_FALSE(h.find("moregames"));
}
