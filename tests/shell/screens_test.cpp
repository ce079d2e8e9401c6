// The app as a player meets it: start-up, splash and network notice, the
// level select's pages, entering, loading, completing and leaving levels,
// and the back key on every screen.
#include "shell_rig.h"

namespace shell_test {
namespace {

// A page holds six tiles and is 1000 wide, so level 21 lies on the page with index (21 - 1) / 6 =
// 3, at x = -3000. Both arrows show because there are pages on either side.
TEST(StartUp, AFreshPlayerPassesTheSplashAndFindsLevel21sPage) {
    Rig r;
    r.start();
    EXPECT_EQ(r.main->screen(), "splash");
    EXPECT_EQ(r.coins(), 10);
    EXPECT_EQ(r.svc.reachability_checks, 1);
    r.to_level_select();
    EXPECT_EQ(r.find("comm1.commonlevel1")->x, -3000);  // levels 19 to 24
    EXPECT_TRUE(r.find("prevlevel")->visible);
    EXPECT_TRUE(r.find("nextlevel")->visible);
    // Frame 2 is an open tile and frame 1 a locked one with its price. Levels 1 to 15 and 21 start
    // open, so 15 gives frame 2 while 16 gives frame 1 and "Coin-50".
    for (int n = 1; n <= 30; ++n) {
        auto tile = r.clip("comm1.commonlevel1.S" + std::to_string(n));
        bool open = n <= 15 || n == 21;
        EXPECT_EQ(tile->current_frame(), open ? 2 : 1) << n;
        if (!open) {
            EXPECT_EQ(r.text("comm1.commonlevel1.S" + std::to_string(n) + ".txt1"), "Coin-50");
        }
    }
    EXPECT_TRUE(r.saved_bool("levelopen_21"));
    EXPECT_EQ(r.saved_int("coinPoint"), 10);
    // Tiles whose movie is missing (a damaged install) say so, once in the log too.
    EXPECT_EQ(r.text("comm1.commonlevel1.S2.missing"), "Not available");
    EXPECT_TRUE(r.logged("the movie of level 2 is missing"));
    EXPECT_FALSE(r.find("comm1.commonlevel1.S1.missing"));
}

// The network is switched off before `start`, since the first check is made there. The test then
// follows one app through the wait, the return of the network and a later loss.
TEST(StartUp, OfflineAtTheSplashsEndTheAppWaitsThenGoesOnWhenTheNetworkReturns) {
    Rig r;
    r.svc.reachable = false;
    r.start();
    r.wait(10);
    EXPECT_TRUE(r.find("netcheck")->visible);
    EXPECT_TRUE(r.logged("Status change. Current status: unavailable"));
    EXPECT_TRUE(r.logged(r.settings.reachability_address)) << "the log names the address checked";
    EXPECT_FALSE(r.find("splash.title")->stage_bounds().intersects(r.find("netcheck")->stage_bounds()))
        << "the splash stays readable under the notice";
    // On a desktop there may be no network at all: the notice names the
    // setting that switches the check off, and the file it goes in.
    EXPECT_NE(r.text("netcheck.text4").find("reachability_address: \"\""), std::string::npos);
    EXPECT_NE(r.text("netcheck.text4").find("~/.config/escape/settings.yaml"), std::string::npos);
    // This runs past the splash's end. The splash clip is hidden by then, but the screen still
    // counts as "splash" until a check succeeds.
    r.wait(5000);
    EXPECT_EQ(r.main->screen(), "splash");
    EXPECT_FALSE(r.find("splash")->visible);
    // While it waits only the exit dialog acts.
    r.main->handleKeys_back();
    r.frame();
    EXPECT_EQ(r.find("gamesClose_mc")->y, 216);
    r.tap("gamesClose_mc.no_btn");
    // The network comes back: the notice hides and the main page comes.
    r.svc.set_network(true);
    r.wait(10);
    EXPECT_FALSE(r.find("netcheck")->visible);
    EXPECT_EQ(r.svc.reachability_checks, 2);  // the change started a new check
    EXPECT_EQ(r.main->screen(), "mainpage");
    r.tap("play_btnm");
    r.wait(10);
    EXPECT_EQ(r.main->screen(), "level");
    // Losing the network again later keeps the player where they are.
    r.svc.set_network(false);
    // The move to the main page belongs to start-up only. If each return of the network repeated
    // it, the player would be thrown out of the level select here.
    r.wait(10);
    r.svc.set_network(true);
    r.wait(10);
    EXPECT_EQ(r.main->screen(), "level");
}

// The network returns about one second in, while the splash is still running. A successful check
// must not cut it short; the main page comes only when the splash has played out.
TEST(StartUp, ANetworkThatReturnsBeforeTheSplashEndsLeavesTheSplashToHandOver) {
    Rig r;
    r.svc.reachable = false;
    r.start();
    r.wait(1000);
    r.svc.set_network(true);
    r.wait(10);
    EXPECT_EQ(r.main->screen(), "splash") << "the splash still plays";
    r.wait(4000);
    EXPECT_EQ(r.main->screen(), "mainpage");
}

// Here the notice is only laid over the game: the screen stays "game" and the level's movie stays
// loaded throughout.
TEST(StartUp, TheNoticeFollowsTheNetworkDuringALevel) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(1);
    ASSERT_TRUE(r.main->level_main());
    r.svc.set_network(false);
    r.wait(10);
    EXPECT_TRUE(r.find("netcheck")->visible);
    EXPECT_EQ(r.main->screen(), "game");
    EXPECT_TRUE(r.main->level_main());
    r.svc.set_network(true);
    r.wait(10);
    EXPECT_FALSE(r.find("netcheck")->visible);
}

// The network is left unreachable on purpose. Reaching the main page with zero checks then shows
// that the check was skipped, not that it succeeded.
TEST(StartUp, AnEmptyReachabilityAddressSkipsTheCheck) {
    Rig r;
    r.settings.reachability_address.clear();
    r.svc.reachable = false;
    r.start();
    r.wait(4000);
    EXPECT_EQ(r.svc.reachability_checks, 0);
    EXPECT_FALSE(r.find("netcheck")->visible);
    EXPECT_EQ(r.main->screen(), "mainpage");
}

TEST(BackKey, OnEveryScreenItShowsTheExitDialogAndKeepsTheAppGoing) {
    // Each screen gets a fresh rig, so the dialog's position, the request counters and the exit
    // flag never carry over from the screen before.
    for (const std::string screen : {"splash", "mainpage", "level", "game"}) {
        Rig r;
        r.start();
        if (screen != "splash") r.to_main_page();
        if (screen == "level" || screen == "game") {
            r.tap("play_btnm");
            r.wait(10);
        }
        if (screen == "game") r.enter(1);
        ASSERT_EQ(r.main->screen(), screen);
        // Counts are taken just before the key press and compared as differences, so requests made
        // on the way to the screen don't matter.
        int ads = r.svc.interstitial_requests, rates = r.svc.rating_requests;
        r.main->handleKeys_back();
        r.frame();
        auto dialog = r.find("gamesClose_mc");
        EXPECT_EQ(dialog->x, 400) << screen;
        EXPECT_EQ(dialog->y, 216) << screen;
        EXPECT_EQ(r.svc.interstitial_requests, ads + 1) << screen;
        EXPECT_EQ(r.svc.rating_requests, rates + 1) << screen;
        // Again: the dialog stays, another interstitial and prompt are asked for.
        r.main->handleKeys_back();
        r.frame();
        EXPECT_EQ(dialog->y, 216);
        EXPECT_EQ(r.svc.interstitial_requests, ads + 2);
        EXPECT_EQ(r.main->screen(), screen);
        if (screen == "game") {
            EXPECT_TRUE(r.main->level_main());  // the level keeps running
        }
        r.tap("gamesClose_mc.no_btn");
        // The dialog is put away by position: y is 1200 when closed and 216 when open. Answering
        // no leaves the exit flag unset, and only the yes button below sets it.
        EXPECT_EQ(dialog->y, 1200);
        EXPECT_FALSE(r.svc.exit_requested);
        r.main->handleKeys_back();
        r.frame();
        r.tap("gamesClose_mc.yes_btn");
        EXPECT_TRUE(r.svc.exit_requested);
    }
}

// The strip starts at -3000, the fresh player's page. One step on gives -4000, the last page,
// which is why the next arrow disappears at the press itself.
TEST(LevelSelect, PagesSlideByTheArrowsAndPressesDuringASlideDoNothing) {
    Rig r;
    r.start();
    r.to_level_select();
    auto strip = r.find("comm1.commonlevel1");
    r.tap("nextlevel");
    EXPECT_FALSE(r.find("nextlevel")->visible);  // set at the press
    r.wait(100);
    r.tap("prevlevel");  // mid-slide: ignored
    r.wait(600);
    // Had the press during the slide counted, the strip would be back at -3000 instead.
    EXPECT_EQ(strip->x, -4000);
    r.tap("prevlevel");
    r.wait(600);
    EXPECT_EQ(strip->x, -3000);
    // Three more steps go from -3000 through -2000 and -1000 to 0, the first page, where there is
    // nothing before it and the previous arrow hides.
    for (int i = 0; i < 3; ++i) {
        r.tap("prevlevel");
        r.wait(600);
    }
    EXPECT_EQ(strip->x, 0);
    EXPECT_FALSE(r.find("prevlevel")->visible);
}

TEST(LevelSelect, ItReopensOnThePageOfTheLastLevel) {
    struct Case {
        int level;
        double x;
        bool prev, next;
    };
    // The expected x is -1000 times (level - 1) / 6 in whole numbers: level 3 gives 0, level 8
    // gives -1000 and level 27 gives 26 / 6 = 4, so -4000. The first and last pages each lack one
    // arrow.
    for (Case c : {Case{3, 0, false, true}, Case{8, -1000, true, true}, Case{27, -4000, true, false}}) {
        Rig r;
        // Level 27 is locked and costs 50, so the ten coins of a fresh player would not get in.
        r.seed("coinPoint", std::int64_t{100});
        r.start();
        r.to_level_select();
        r.enter(c.level);
        ASSERT_EQ(r.main->screen(), "game") << c.level;
        r.tap("optionbt.mc.Menu_bt");
        r.tap("optionPanel.levelSelect");
        r.wait(10);
        ASSERT_EQ(r.main->screen(), "level");
        EXPECT_EQ(r.find("comm1.commonlevel1")->x, c.x) << c.level;
        EXPECT_EQ(r.find("prevlevel")->visible, c.prev) << c.level;
        EXPECT_EQ(r.find("nextlevel")->visible, c.next) << c.level;
    }
}

TEST(Levels, EnteringLoadsTheLevelsMovieBehindTheLoadingAnimation) {
    Rig r;
    r.start();
    r.to_level_select();
    // With `hold` set the load stays unanswered until `answer_held`, which lets the test look at
    // the state in between: already on the game screen, but with no level movie yet.
    r.levels.hold = true;
    r.enter(7);
    EXPECT_EQ(r.main->screen(), "game");
    EXPECT_EQ(r.levels.loaded_numbers.back(), 7);
    EXPECT_TRUE(r.find("LoaderAnim")->visible);
    EXPECT_FALSE(r.main->level_main());
    r.levels.answer_held();
    r.frame();
    ASSERT_TRUE(r.main->level_main());
    EXPECT_FALSE(r.find("LoaderAnim")->visible);  // the movie hid it
    EXPECT_EQ(r.main->level_main()->as_clip()->current_label(), "start");
}

// Level 2 is open from the start, so it is the missing movie and not the price that stops the
// player. No load is even tried.
TEST(Levels, AMissingMovieIsATileThatCannotBeEntered) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(2);
    EXPECT_EQ(r.main->screen(), "level");
    EXPECT_EQ(r.levels.loads, 0);
    EXPECT_EQ(r.coins(), 10);
}

// The last two levels built are tiles like every other locked one: their
// cost until bought, then entered freely and marked when completed.
TEST(Levels, Tiles23And29AreBoughtEnteredAndCompletedLikeTheOthers) {
    for (int n : {23, 29}) {
        SCOPED_TRACE(n);
        const std::string tile = "comm1.commonlevel1.S" + std::to_string(n);
        Rig r;
        // The movie has to count as installed before `start`; otherwise the tile would carry the
        // "missing" mark checked below.
        r.levels.installed.insert(n);
        r.start();
        r.to_level_select();
        EXPECT_EQ(r.clip(tile)->current_frame(), 1);
        EXPECT_EQ(r.text(tile + ".txt1"), "Coin-50");
        EXPECT_FALSE(r.find(tile + ".missing"));
        // Ten coins don't cover the price of 50, so the tap opens the purchase panel and neither
        // changes the screen nor starts a load.
        r.enter(n);
        EXPECT_EQ(r.main->screen(), "level");
        EXPECT_TRUE(r.find("purchasepanel")->visible);
        EXPECT_EQ(r.levels.loads, 0);
        r.tap("purchasepanel.close_bt");

        // The new balance is written to the save and the app restarted so that it reads it. Fifty
        // coins cover the price exactly, leaving 0.
        r.seed("coinPoint", std::int64_t{50});
        r.restart();
        r.to_level_select();
        r.enter(n);
        ASSERT_EQ(r.main->screen(), "game");
        EXPECT_EQ(r.levels.loaded_numbers.back(), n);
        EXPECT_EQ(r.saved_int("coinPoint"), 0);
        EXPECT_TRUE(r.saved_bool("levelopen_" + std::to_string(n)));
        r.level_goto("p1");
        r.level_goto("gover");
        r.level_goto("end");
        r.frame();
        EXPECT_EQ(r.main->screen(), "level");
        EXPECT_TRUE(r.saved_bool("levelCompletedPoints_" + std::to_string(n)));

        // Bought once: a later start shows it open and done, and enters it for nothing.
        r.restart();
        r.to_level_select();
        EXPECT_EQ(r.clip(tile)->current_frame(), 2);
        EXPECT_TRUE(r.find(tile + ".done"));
        // The balance is 0 by now, so getting in shows that the saved purchase is honoured and no
        // second payment is asked.
        r.enter(n);
        EXPECT_EQ(r.main->screen(), "game");
        EXPECT_EQ(r.coins(), 0);
    }
}

// The player has exactly the price of locked level 16. After the failed load both the shown and
// the saved balance are still 50 and the level is still locked, so a purchase must not be kept
// unless its movie loads.
TEST(Levels, ADamagedMovieCostsNothingAndLeadsBackToTheLevelSelect) {
    Rig r;
    r.seed("coinPoint", std::int64_t{50});
    r.levels.damaged = {16};
    r.start();
    r.to_level_select();
    r.enter(16);
    r.wait(10);
    EXPECT_EQ(r.main->screen(), "level");
    EXPECT_TRUE(r.logged("In IO ErrorEvent Handler"));
    EXPECT_EQ(r.coins(), 50);
    EXPECT_EQ(r.saved_int("coinPoint"), 50);
    EXPECT_FALSE(r.saved_bool("levelopen_16"));
    EXPECT_EQ(r.clip("comm1.commonlevel1.S16")->current_frame(), 1);
    EXPECT_FALSE(r.main->level_main());
}

// Both ways out of the options panel are tried while the load is held back. The answer arrives
// only after the player has left, and must neither bring the level up nor move them to another
// screen.
TEST(Levels, LeavingDuringALoadNeverShowsTheMovie) {
    for (const char* way : {"levelSelect", "menubt"}) {
        Rig r;
        r.start();
        r.to_level_select();
        r.levels.hold = true;
        r.enter(1);
        r.tap("optionbt.mc.Menu_bt");
        r.tap(std::string("optionPanel.") + way);
        EXPECT_EQ(r.main->screen(), std::string(way) == "menubt" ? "mainpage" : "level");
        r.levels.answer_held();
        r.frame();
        EXPECT_FALSE(r.main->level_main()) << way;
        EXPECT_EQ(r.levels.unloads, 1) << way;  // the late movie was ended at once
        // The movie itself loaded well, so its late arrival must not be reported as a failed load.
        EXPECT_FALSE(r.logged("In IO ErrorEvent Handler"));
    }
}

TEST(Levels, LeavingAndEnteringAgainLoadsAFreshMovie) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(1);
    r.level_goto("p2");
    auto* first = r.levels.last;
    r.tap("optionbt.mc.Menu_bt");
    r.tap("optionPanel.menubt");
    EXPECT_EQ(r.levels.unloads, 1);
    EXPECT_EQ(r.find("mc"), nullptr);  // the container went with the game screen
    r.tap("play_btnm");
    r.wait(10);
    r.enter(1);
    EXPECT_NE(r.levels.last, first);
    // The first movie was left at "p2". Being at "start" again shows that nothing of its position
    // carried over.
    EXPECT_EQ(r.main->level_main()->as_clip()->current_label(), "start");
    EXPECT_FALSE(r.saved_bool("levelCompletedPoints_1"));
    EXPECT_FALSE(r.find("optionPanel") && r.main->screen() != "game" && r.find("optionPanel")->visible);
}

// Completion has two steps. Reaching "gover" saves both flags while the level is still on screen,
// and reaching "end" unloads the movie and goes back to the level select, on level 3's page at x =
// 0.
TEST(Completion, TheGameOverRecordsTheLevelAndEndReturnsToTheLevelSelect) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(3);
    int ads = r.svc.interstitial_requests;
    r.level_goto("p1");
    r.level_goto("gover");
    EXPECT_TRUE(r.saved_bool("levelCompletedPoints_3"));
    EXPECT_TRUE(r.saved_bool("Walkthrough_3"));
    EXPECT_EQ(r.main->screen(), "game");
    r.level_goto("end");
    r.frame();
    EXPECT_EQ(r.main->screen(), "level");
    EXPECT_EQ(r.levels.unloads, 1);
    EXPECT_FALSE(r.main->level_main());
    EXPECT_EQ(r.coins(), 10);
    EXPECT_EQ(r.svc.interstitial_requests, ads);  // completing asks for no ad
    EXPECT_EQ(r.find("comm1.commonlevel1")->x, 0);
    EXPECT_TRUE(r.find("comm1.commonlevel1.S3.done"));
    // A second start shows it completed.
    r.restart();
    r.to_level_select();
    EXPECT_TRUE(r.find("comm1.commonlevel1.S3.done"));
    EXPECT_TRUE(r.main->progress().Walkthrough[3]);
}

// This run never reaches "end", so the flags can only have been saved at "gover". Restarting the
// level and then leaving through the panel must not undo them.
TEST(Completion, APlayerWhoPlaysAgainInsteadIsRecordedAllTheSame) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(1);
    r.level_goto("gover");
    r.level_goto("start");  // play again
    r.tap("optionbt.mc.Menu_bt");
    r.tap("optionPanel.menubt");
    EXPECT_TRUE(r.saved_bool("levelCompletedPoints_1"));
    EXPECT_TRUE(r.saved_bool("Walkthrough_1"));
}

// Leaving from a room before "gover" saves neither flag. The two ways out also differ: going to
// the level select asks for one interstitial, going to the main page for none.
TEST(Completion, LeavingThroughTheOptionsPanelCountsNothing) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(1);
    r.level_goto("p3");
    int ads = r.svc.interstitial_requests;
    r.tap("optionbt.mc.Menu_bt");
    r.tap("optionbt.mc.Menu_bt");  // opened twice, still one action per press
    r.tap("optionPanel.levelSelect");
    // Exactly one more request, although the panel was opened twice. Handlers added again at each
    // opening would have asked twice.
    EXPECT_EQ(r.svc.interstitial_requests, ads + 1);
    EXPECT_FALSE(r.saved_bool("levelCompletedPoints_1"));
    EXPECT_FALSE(r.saved_bool("Walkthrough_1"));
    EXPECT_EQ(r.main->screen(), "level");
    ads = r.svc.interstitial_requests;
    r.enter(1);
    r.tap("optionbt.mc.Menu_bt");
    r.tap("optionPanel.menubt");
    EXPECT_EQ(r.svc.interstitial_requests, ads);  // the main-page way asks for none
}

// Stopping and resuming work as a pair. `deActivate` silences everything once, and the next
// `activate` has the level resume its music a single time.
TEST(LifeCycle, LosingFocusStopsSoundAndComingBackResumesTheLevelsMusic) {
    Rig r;
    r.start();
    r.to_level_select();
    r.enter(1);
    int stops = r.sound.stop_all_count();
    r.main->deActivate();
    EXPECT_EQ(r.sound.stop_all_count(), stops + 1);
    r.main->activate();
    EXPECT_EQ(r.levels.resumes, 1);
    r.main->activate();  // no second resume without a deactivation
    EXPECT_EQ(r.levels.resumes, 1);
}

}  // namespace
}  // namespace shell_test
