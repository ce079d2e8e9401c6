// The engine's script commands on a bare host: movie, visit, drag and the
// expectations on Var.
#include "app/core/engine_commands.h"
#include "app/core/script_player.h"
#include "harness.h"

using namespace enginetest;

namespace {

// The script player on a bare host: stage, virtual clock, recorded sound and
// the engine's commands.
class ScriptCommands : public ::testing::Test {
protected:
    ~ScriptCommands() override {
        host->close();
        stage->remove_all_children();
        scheduler.set_stage(nullptr);
    }

    std::shared_ptr<platform::Stage> stage =
        std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    app::ScriptPlayer player{bare_world()};
    std::shared_ptr<app::BareMovieHost> host = app::register_engine_commands(player);

private:
    app::PlayWorld bare_world() {
        scheduler.set_stage(stage.get());
        app::PlayWorld world;
        world.stage = stage.get();
        world.scheduler = &scheduler;
        world.sound = &sound;
        world.app_root = [s = stage]() -> platform::DisplayPtr { return s; };
        return world;
    }
};

}  // namespace

TEST_F(ScriptCommands, PlayTheMiniLevelByScript) {
    const std::string script = "movie " + fixture_path("mini.yaml") + R"(
expect hidden host.LoaderAnim
tap playbtn
tap nextbtn
wait 10
expect label p1
visit p3
expect flag check1
expect !flag gem1_taken
tap holder1.gem1
wait 400
tap holder2.gem2
wait 400
expect flag gem2_taken
visit p4
drag gem1 door1
expect sound drop
expect flag gem1_hitted
drag gem2 door1
wait 1000
tap door1.key1
wait 400
visit p5
drag key1 door1
wait 1000
expect label p1
wait 3000
expect label gover
expect var key1_hitted true
)";
    auto failure = player.run_text(script, "mini.script");
    ASSERT_FALSE(failure) << failure->describe();
    auto* game = host->movie->game();
    EXPECT_EQ(game->var().number("gameScore"), 600000 / game->timeCount());
    EXPECT_NE(player.run_line("expect var gameScore 1").find("gameScore is "), std::string::npos);
}

TEST_F(ScriptCommands, ReportWhatIsWrong) {
    EXPECT_NE(player.run_line("expect flag check1"), "");  // no level yet
    EXPECT_NE(player.run_line("movie " + fixture_path("unknown_kind.yaml")).find("unknown kind"), std::string::npos);
    ASSERT_EQ(player.run_line("movie " + fixture_path("mini.yaml")), "");
    EXPECT_NE(player.run_line("expect flag nosuch").find("declares no flag"), std::string::npos);
    EXPECT_NE(player.run_line("expect flag check1").find("is false"), std::string::npos);
    EXPECT_NE(player.run_line("visit p9").find("no room p9"), std::string::npos);
    EXPECT_NE(player.run_line("drag gem1 door1").find("not in the inventory"), std::string::npos);
}

TEST_F(ScriptCommands, DragScrollsTheBarToAnItemOutOfView) {
    std::string script = "movie " + fixture_path("engine.yaml") + "\ntap playbtn\ntap nextbtn\nwait 10\nvisit p5\n";
    for (const char* t : {"h3.key1", "h1.bag", "h2.letter", "h4.key2", "h5.piece1", "h6.piece2", "h7.piece3", "h8.coin1"})
        script += std::string("tap ") + t + "\nwait 400\n";
    // Six slots show: the two oldest items lie beyond the bar's window.
    script += "expect hidden invMc.mc.key1\nexpect hidden invMc.mc.bag\nexpect shows invMc.mc.letter\n";
    script += "visit p6\ndrag key1 door1\nexpect flag key1_hitted\n";
    auto failure = player.run_text(script, "scroll.script");
    ASSERT_FALSE(failure) << failure->describe();
    EXPECT_LT(host->movie->game()->strip_target(), 0);  // the player scrolled to reach it
}

TEST_F(ScriptCommands, DragOfAnItemInViewTakesAFewFrames) {
    // A drag that let seconds pass first could not drop during a short run.
    const std::string start = "movie " + fixture_path("mini.yaml") + R"(
tap playbtn
tap nextbtn
wait 10
visit p3
tap holder1.gem1
tap holder2.gem2
visit p4
idle
)";
    auto failure = player.run_text(start, "start.script");
    ASSERT_FALSE(failure) << failure->describe();
    auto before = scheduler.now_ms();
    failure = player.run_text("drag gem1 door1\nexpect flag gem1_hitted\n", "drag.script");
    ASSERT_FALSE(failure) << failure->describe();
    EXPECT_LE(scheduler.now_ms() - before, 200);
    // The next drag waits for the gap gem1 left to close, then drops as quickly.
    before = scheduler.now_ms();
    failure = player.run_text("drag gem2 door1\nexpect flag gem2_hitted\n", "drag.script");
    ASSERT_FALSE(failure) << failure->describe();
    EXPECT_GE(scheduler.now_ms() - before, 500);
    EXPECT_LE(scheduler.now_ms() - before, 1500);
}
