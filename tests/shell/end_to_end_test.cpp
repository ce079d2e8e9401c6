// The whole app on a fresh data folder: splash, main page, level select,
// level 1 played through by its own playthrough, the save checked, and a
// second start on the same folder. Also the shell's screenshots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/core/headless_host.h"
#include "engine/level_movie.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "shell/level_source.h"
#ifdef ESCAPE_HAVE_RENDER
#include "app/render/shot_command.h"
#endif

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The level's playthrough without its bare-host `movie` line, and without
// its last check: under the app, reaching "end" unloads the level.
std::string playthrough_body(const fs::path& script) {
    std::istringstream in(read(script));
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("movie ", 0) == 0) continue;
        if (line == "expect label end") continue;
        out += line + "\n";
    }
    return out;
}

void add_shot(app::ScriptPlayer& p) {
#ifdef ESCAPE_HAVE_RENDER
    app::register_shot_command(p);
#else
    p.add_command("shot", [](app::ScriptPlayer&, const std::vector<std::string>&) { return std::string(); });
#endif
}

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "e2e-XXXXXX").string();
        dir = mkdtemp(t.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

using EndToEnd = TempFolder;

TEST_F(EndToEnd, LevelOneFromTheLevelSelectToItsSavedCompletion) {
    const fs::path level = fs::path(ESCAPE_SOURCE_DIR) / "levels/01-tessavel/playthrough.play";
    if (!fs::exists(level)) GTEST_SKIP() << "level 1 has no playthrough yet";
    app::HeadlessHost host;
    add_shot(host.player());
    std::string start =
        "app " + dir.string() + "\n"
        "expect screen splash\n"
        "wait 4000\n"
        "expect screen mainpage\n"
        "tap play_btnm\n"
        "expect screen level\n"
        "expect coins 10\n"
        "tap prevlevel\nwait 600\ntap prevlevel\nwait 600\ntap prevlevel\nwait 600\n"
        "tap comm1.commonlevel1.S1\n"
        "expect screen game\n";
    auto f = host.player().run_text(start, "start");
    ASSERT_FALSE(f) << f->describe();
    f = host.player().run_text(playthrough_body(level), level.string());
    ASSERT_FALSE(f) << f->describe();
    std::string after =
        "wait 100\n"
        "expect screen level\n"
        "expect saved levelCompletedPoints_1 true\n"
        "expect saved Walkthrough_1 true\n"
        "expect saved coinPoint 10\n"
        "expect coins 10\n"
        // A second start on the same folder shows the tile completed.
        "app " + dir.string() + "\n"
        "wait 4000\n"
        "tap play_btnm\n"
        "tap prevlevel\nwait 600\ntap prevlevel\nwait 600\ntap prevlevel\nwait 600\n"
        "expect shows comm1.commonlevel1.S1.done\n"
        "expect hidden comm1.commonlevel1.S3.done\n";
    f = host.player().run_text(after, "after");
    ASSERT_FALSE(f) << f->describe();
}

// The game ships all thirty levels: the build installs every movie the level
// select can ask for, and each loads.
TEST(Movies, EveryLevelFrom1To30IsInstalledAndLoads) {
    platform::Scheduler sch;
    platform::Stage stage(800, 480);
    platform::RecordingSound sound;
    engine::EngineServices services{sch, stage, sound, nullptr, ""};
    shell::MovieFolder folder(fs::path(ESCAPE_DATA_DIR) / "movies", services);
    for (int n = 1; n <= 30; ++n) {
        ASSERT_TRUE(folder.has_level(n)) << "level " << n;
        EXPECT_NE(folder.card(n).name, "") << "level " << n << " has a name for its tile";
        std::string error;
        auto movie = folder.load_now(n, error);
        EXPECT_TRUE(movie) << "level " << n << ": " << error;
        if (movie) movie->unload();
    }
}

// The level select's view of a movies folder: only regular files (or links
// to them) named as the game names them count; one missing is looked for
// again when next asked for, so a movie installed meanwhile shows up.
TEST(Movies, OnlyTheFilesOfLevelNumbersCountAndOneInstalledLaterShowsUp) {
    platform::Scheduler sch;
    platform::Stage stage(800, 480);
    platform::RecordingSound sound;
    engine::EngineServices services{sch, stage, sound, nullptr, ""};
    fs::path dir = fs::temp_directory_path() / ("movies-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "level-3");
    for (const char* f : {"level-1", "level-06", "level-31", "level-9x", "other"}) std::ofstream(dir / f) << "x";
    fs::create_symlink(dir / "level-1", dir / "level-4");
    fs::create_symlink(dir / "gone", dir / "level-5");
    shell::MovieFolder folder(dir, services);
    struct Case {
        int n;
        bool installed;
    };
    for (auto [n, installed] : {Case{1, true}, Case{2, false}, Case{3, false}, Case{4, true}, Case{5, false},
                                Case{6, false}, Case{9, false}, Case{0, false}, Case{31, false}})
        EXPECT_EQ(folder.has_level(n), installed) << "level " << n;
    std::ofstream(dir / "level-2") << "x";
    fs::remove(dir / "level-1");
    EXPECT_TRUE(folder.has_level(2));
    EXPECT_EQ(folder.card(2).name, "") << "a damaged movie's tile shows no name";
    EXPECT_EQ(folder.card(9).name, "");
    EXPECT_TRUE(folder.has_level(1));  // seen before; its load tells it is gone
    std::string error;
    EXPECT_FALSE(folder.load_now(1, error));
    EXPECT_NE(error, "");
    shell::MovieFolder nowhere(dir / "none", services);
    EXPECT_FALSE(nowhere.has_level(1));
    fs::remove_all(dir);
}

TEST_F(EndToEnd, TheLevelCommandEntersALevelFromAnywhere) {
    app::HeadlessHost host;
    std::string script =
        "today 3\n"
        "app " + dir.string() + "\n"
        "level 1\n"
        "expect screen game\n"
        "expect label p1\n"
        "back\n"
        "level 3\n"
        "expect screen game\n"
        "expect saved levelopen_21 true\n"
        "service network off\n"
        "wait 10\n"
        "expect shows netcheck\n"
        "service network on\n"
        "wait 10\n"
        "expect hidden netcheck\n";
    auto f = host.player().run_text(script, "level");
    ASSERT_FALSE(f) << f->describe();
    // A level that cannot be entered is reported with the reason.
    f = host.player().run_text("level 16\n", "locked");
    ASSERT_TRUE(f);
    EXPECT_NE(f->message.find("level 16 could not be entered: "), std::string::npos) << f->message;
    f = host.player().run_text("service rating sometimes\n", "bad");
    ASSERT_TRUE(f);
    EXPECT_NE(f->message.find("rating"), std::string::npos);
}

// Pictures of every shell screen for a person to look at: under the build
// folder, screenshots/shell/.
TEST_F(EndToEnd, ScreenshotsOfTheShellsScreens) {
    app::HeadlessHost host;
    add_shot(host.player());
    const std::string out = "screenshots/shell/";
    std::string script =
        "service network off\n"
        "app " + dir.string() + "\n"
        "wait 1500\n"
        "shot " + out + "splash.png\n"
        "wait 3000\n"
        "expect screen splash\n"
        "shot " + out + "offline-waiting.png\n"
        "service network on\n"
        "wait 3000\n"
        "shot " + out + "main-page.png\n"
        "tap moreGamesOpener\n"
        "shot " + out + "more-games.png\n"
        "tap moregamespanel.close_bt\n"
        "tap play_btnm\n"
        "wait 100\n"
        "tap prevlevel\nwait 600\ntap prevlevel\nwait 600\ntap prevlevel\nwait 600\n"
        "shot " + out + "level-select-1.png\n"
        "expect text comm1.commonlevel1.S1.title Tessavel\n"
        "tap nextlevel\nwait 600\nshot " + out + "level-select-2.png\n"
        "tap nextlevel\nwait 600\nshot " + out + "level-select-3.png\n"
        "tap nextlevel\nwait 600\nshot " + out + "level-select-4.png\n"
        "tap nextlevel\nwait 600\nshot " + out + "level-select-5.png\n"
        "tap earn_bt\n"
        "shot " + out + "offers.png\n"
        "tap purchasepanel.mc1\n"
        "shot " + out + "spin.png\n"
        "tap spinPanel.close_bt\n"
        "tap purchasepanel.close_bt\n"
        "tap rewardmc.reward_btn\n"
        "shot " + out + "reward.png\n"
        "tap reward_coin.reward_no\n"
        "back\n"
        "shot " + out + "exit-dialog.png\n"
        "tap gamesClose_mc.no_btn\n"
        "level 1\n"
        "wait 100\n"
        "shot " + out + "game.png\n"
        "visit p13\n"
        "tap optionbt.hint_mc\n"
        "shot " + out + "hint-box.png\n"
        "tap hintbox.opt.btnok\n"
        "shot " + out + "hint.png\n"
        "tap hintboxpanel.close_bt\n"
        "tap optionbt.mc.Menu_bt\n"
        "shot " + out + "options.png\n"
        "tap walkBtn\n"
        "shot " + out + "walkthrough-box.png\n";
    auto f = host.player().run_text(script, "screenshots");
    ASSERT_FALSE(f) << f->describe();
}

}  // namespace
