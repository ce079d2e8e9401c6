// Coin rules: level costs, the offers panel, the daily spin by the
// day-of-month rule, rewarded videos, hint and walkthrough prices, and a
// purchase being one save.
#include "shell_rig.h"

namespace shell_test {
namespace {

TEST(Coins, LevelCostsAreFiftyFrom16AndNothingBelow) {
    for (int n = 1; n <= 30; ++n) EXPECT_EQ(shell::level_cost(n), n >= 16 ? 50 : 0) << n;
}

TEST(Coins, OpeningALockedLevelPaysItsCostOnlyWhenTheBalanceCoversIt) {
    struct Case {
        int coins;
        bool opens;
    };
    for (Case c : {Case{50, true}, Case{49, false}, Case{120, true}}) {
        Rig r;
        r.seed("coinPoint", std::int64_t{c.coins});
        r.start();
        r.to_level_select();
        r.enter(16);
        if (c.opens) {
            EXPECT_EQ(r.main->screen(), "game") << c.coins;
            EXPECT_EQ(r.coins(), c.coins - 50);
            EXPECT_EQ(r.saved_int("coinPoint"), c.coins - 50);
            EXPECT_TRUE(r.saved_bool("levelopen_16"));
            EXPECT_EQ(r.saved_int("mycoinvar"), 1);
        } else {
            EXPECT_EQ(r.main->screen(), "level");
            EXPECT_TRUE(r.find("purchasepanel")->visible);
            EXPECT_EQ(r.coins(), 49);
            EXPECT_FALSE(r.saved_bool("levelopen_16"));
            EXPECT_EQ(r.main->lev(), 16);  // the tile counts as the current level all the same
            EXPECT_EQ(r.text("purchasepanel.totalcoins"), "49");
        }
    }
}

TEST(Coins, AnOpenTileIsEnteredWithNoCoinsAtAll) {
    Rig r;
    r.seed("coinPoint", std::int64_t{0});
    r.seed("levelopen_17", true);
    r.start();
    r.to_level_select();
    r.enter(17);
    EXPECT_EQ(r.main->screen(), "game");
    EXPECT_EQ(r.coins(), 0);
}

TEST(Coins, APurchaseIsOneSaveSoAFailedWriteTakesNoCoinsWithoutTheLevel) {
    Rig r;
    r.seed("coinPoint", std::int64_t{50});
    r.start();
    r.to_level_select();
    r.store->fail_row_of_next_flush(2);  // after the first of the purchase's rows went in
    r.enter(16);
    EXPECT_EQ(r.main->screen(), "game");  // the player still plays the level
    EXPECT_TRUE(r.logged("progress is not being kept"));
    {
        auto disk = shell::SqliteStore::open(r.dir, "room1");
        EXPECT_EQ(disk->get("coinPoint"), platform::StoreValue(std::int64_t{50}));
        EXPECT_EQ(disk->get("levelopen_16"), platform::StoreValue(false));
    }
    // The next save writes both.
    r.tap("optionbt.mc.Menu_bt");
    r.tap("optionPanel.levelSelect");
    r.wait(10);
    auto disk = shell::SqliteStore::open(r.dir, "room1");
    EXPECT_EQ(disk->get("coinPoint"), platform::StoreValue(std::int64_t{0}));
    EXPECT_EQ(disk->get("levelopen_16"), platform::StoreValue(true));
}

TEST(DailySpin, IsAvailableWhenTodaysDayOfMonthDiffersFromTheLastSpins) {
    struct Case {
        int today;
        std::optional<int> gift_day;
        bool available;
    };
    const Case cases[] = {
        {1, std::nullopt, false},  // a new player on the first finds it taken
        {2, std::nullopt, true},
        {5, 5, false},  // the same day of any later month counts as taken
        {4, 5, true},
        {6, 5, true},
        {31, 31, false},
    };
    for (const auto& c : cases) {
        Rig r;
        if (c.gift_day) r.seed("giftDay", std::int64_t{*c.gift_day});
        r.svc.day = c.today;
        r.start();
        r.to_level_select();
        r.tap("earn_bt");
        EXPECT_EQ(r.clip("purchasepanel.mc1")->current_frame(), c.available ? 1 : 2) << c.today;
        r.tap("purchasepanel.mc1");
        EXPECT_EQ(r.find("spinPanel")->visible, c.available) << c.today;
        EXPECT_EQ(r.find("purchasepanel.giftnotget")->visible, !c.available) << c.today;
    }
}

TEST(DailySpin, PaysTenAtTheEndOfTheTurnOncePerDay) {
    Rig r;
    r.svc.day = 5;
    r.start();
    r.to_level_select();
    r.tap("earn_bt");
    r.tap("purchasepanel.mc1");
    r.tap("spinPanel.spinbt");
    EXPECT_EQ(r.coins(), 10);  // not at the start of the turn
    r.tap("spinPanel.close_bt");  // the panel cannot be closed while it turns
    EXPECT_TRUE(r.find("spinPanel")->visible);
    r.wait(1000);
    EXPECT_EQ(r.coins(), 20);
    EXPECT_EQ(r.saved_int("coinPoint"), 20);
    EXPECT_EQ(r.saved_int("giftDay"), 5);
    EXPECT_EQ(r.text("purchasepanel.totalcoins"), "20");
    EXPECT_EQ(r.text("totmc.totalcoins"), "20");
    EXPECT_EQ(r.clip("purchasepanel.mc1")->current_frame(), 2);
    r.tap("spinPanel.spinbt");  // the wheel no longer reacts
    r.wait(1000);
    EXPECT_EQ(r.coins(), 20);
    r.tap("spinPanel.close_bt");
    EXPECT_FALSE(r.find("spinPanel")->visible);
    r.tap("purchasepanel.mc1");
    EXPECT_TRUE(r.find("purchasepanel.giftnotget")->visible);
    r.tap("purchasepanel.giftnotget.close_bt");
    EXPECT_FALSE(r.find("purchasepanel.giftnotget")->visible);
    // Another day: available again.
    r.svc.day = 6;
    r.restart();
    r.to_level_select();
    r.tap("earn_bt");
    EXPECT_EQ(r.clip("purchasepanel.mc1")->current_frame(), 1);
}

TEST(DailySpin, TappingTheGiftTileAgainWhileTheWheelTurnsDoesNotGiveASecondSpin) {
    Rig r;
    r.svc.day = 5;
    r.start();
    r.to_level_select();
    r.tap("earn_bt");
    r.tap("purchasepanel.mc1");
    r.tap("spinPanel.spinbt");
    // The gift tile still shows beside the spin panel; the gift is not yet taken.
    auto tile = r.find("purchasepanel.mc1")->stage_bounds();
    platform::Point beside{tile.x + 10, tile.centre().y};
    ASSERT_EQ(r.stage->hit(beside).get(), r.find("purchasepanel.mc1").get());
    r.stage->pointer_down(beside);
    r.stage->pointer_up(beside);
    r.tap("spinPanel.close_bt");  // still turning: the panel stays
    EXPECT_TRUE(r.find("spinPanel")->visible);
    r.wait(1000);
    EXPECT_EQ(r.coins(), 20);
    r.tap("spinPanel.spinbt");  // today's spin is taken: the wheel no longer turns
    r.wait(1000);
    EXPECT_EQ(r.coins(), 20);
    EXPECT_EQ(r.saved_int("coinPoint"), 20);
    EXPECT_EQ(r.clip("spinPanel.spinbt")->current_frame(), 11);
}

TEST(OffersPanel, ShareTilesShowTheirFlagsAndDoNothing) {
    Rig r;
    r.seed("isTwitterAvaiable", true);
    r.start();
    r.to_level_select();
    r.tap("earn_bt");
    EXPECT_EQ(r.clip("purchasepanel.mc3")->current_frame(), 1);
    EXPECT_EQ(r.clip("purchasepanel.mc10")->current_frame(), 2);
    r.tap("purchasepanel.mc4");
    EXPECT_EQ(r.coins(), 10);
    EXPECT_FALSE(r.find("spinPanel")->visible);
    r.tap("purchasepanel.close_bt");
    EXPECT_FALSE(r.find("purchasepanel")->visible);
}

TEST(RewardedVideo, AnEarnedRewardPaysTenAndADismissedOneNothing) {
    struct Case {
        bool fill, earned;
        int coins;
    };
    for (Case c : {Case{true, true, 20}, Case{true, false, 10}, Case{false, true, 10}}) {
        Rig r;
        r.svc.fill = c.fill;
        r.svc.rewarded_earned = c.earned;
        r.start();
        r.to_level_select();
        r.tap("rewardmc.reward_btn");
        EXPECT_EQ(r.find("reward_coin")->y, 250);
        r.tap("reward_coin.reward_yes");
        EXPECT_FALSE(r.find("reward_coin")->visible);
        EXPECT_EQ(r.find("reward_coin")->y, -250);
        r.wait(10);
        EXPECT_EQ(r.coins(), c.coins) << c.fill << c.earned;
        EXPECT_EQ(r.saved_int("coinPoint"), c.coins);
        EXPECT_EQ(r.text("totmc.totalcoins"), std::to_string(c.coins));
    }
}

TEST(RewardedVideo, TwoRequestsInARowBothPayAndNoClosesTheDialog) {
    Rig r;
    r.svc.fill = true;
    r.start();
    r.to_level_select();
    r.tap("rewardmc.reward_btn");
    r.tap("reward_coin.reward_no");
    EXPECT_FALSE(r.find("reward_coin")->visible);
    EXPECT_EQ(r.svc.rewarded_requests, 0);
    // Two requests before either answers.
    r.main->find_path("rewardmc.reward_btn");
    for (int i = 0; i < 2; ++i) {
        auto b = r.find("rewardmc.reward_btn")->stage_bounds().centre();
        r.stage->pointer_down(b);
        r.stage->pointer_up(b);
        auto y = r.find("reward_coin.reward_yes")->stage_bounds().centre();
        r.stage->pointer_down(y);
        r.stage->pointer_up(y);
    }
    r.wait(10);
    EXPECT_EQ(r.svc.rewarded_requests, 2);
    EXPECT_EQ(r.coins(), 30);
}

TEST(RewardedVideo, WhereUnsupportedTheDialogStaysOpen) {
    Rig r;
    r.svc.rewarded_supported = false;
    r.start();
    r.to_level_select();
    r.tap("rewardmc.reward_btn");
    r.tap("reward_coin.reward_yes");
    EXPECT_TRUE(r.find("reward_coin")->visible);
    EXPECT_EQ(r.coins(), 10);
}

// --- hints ---

class Hints : public ::testing::Test {
protected:
    void enter_level(int coins, int level = 1) {
        r.seed("coinPoint", std::int64_t{coins});
        r.start();
        r.to_level_select();
        r.enter(level);
        ASSERT_TRUE(r.main->level_main());
    }
    Rig r;
};

TEST_F(Hints, TheHintButtonShowsOnlyInRoomsWithAPicture) {
    enter_level(10);
    r.level_goto("start");
    EXPECT_FALSE(r.find("optionbt.hint_mc")->visible);
    r.level_goto("p1");
    EXPECT_TRUE(r.find("optionbt.hint_mc")->visible);
    r.level_goto("p3");
    EXPECT_FALSE(r.find("optionbt.hint_mc")->visible);
    EXPECT_TRUE(r.find("optionbt.mc.totmc")->visible);
}

// The watch skips its searches while nothing moved, so pictures or a button
// moved behind its back must still be put right at the next frame.
TEST_F(Hints, EachFrameTheWatchPutsTheHintPicturesAndButtonBackOnTheRoom) {
    enter_level(10);
    r.level_goto("p2");
    auto ss = r.clip("hintboxpanel.ss");
    ASSERT_EQ(ss->current_label(), "p2");
    for (bool play : {false, true}) {
        if (play) ss->goto_and_play(ss->current_frame());  // the same frame, but left playing
        else ss->goto_and_stop(1);
        r.find("optionbt.hint_mc")->visible = false;
        r.frame();
        EXPECT_EQ(ss->current_label(), "p2") << play;
        EXPECT_FALSE(ss->playing()) << play;
        EXPECT_TRUE(r.find("optionbt.hint_mc")->visible) << play;
    }
    r.clip("hintboxpanel")->goto_and_stop(2);  // another level's page
    r.frame();
    EXPECT_EQ(r.clip("hintboxpanel")->current_frame(), 1);
    // A new picture clip in the old one's place is the one put on the room,
    // even while the old one lives on outside the panel.
    auto panel = r.find("hintboxpanel");
    auto old = r.clip("hintboxpanel.ss");  // the page's own, built again with the page
    ASSERT_EQ(old->current_label(), "p2");
    auto fresh = std::make_shared<platform::Clip>("ss", old->total_frames());
    for (const auto& [frame, label] : old->labels()) fresh->set_label(frame, label);
    fresh->stop();
    auto kept = panel->child("ss");  // still alive elsewhere
    panel->remove_child(kept);
    panel->add_child(fresh);
    r.frame();
    EXPECT_EQ(fresh->current_label(), "p2");
    EXPECT_TRUE(r.find("optionbt.hint_mc")->visible);
}

TEST_F(Hints, TenCoinsBuyTheRoomsHintOnceAndItIsFreeAfterwards) {
    enter_level(10);
    r.level_goto("p2");
    r.tap("optionbt.hint_mc");
    ASSERT_TRUE(r.find("hintbox")->visible);
    EXPECT_EQ(r.text("hintbox.totalcoins"), "10");
    EXPECT_EQ(r.clip("hintbox.opt")->current_frame(), 1);
    r.tap("hintbox.opt.btnok");
    EXPECT_EQ(r.coins(), 0);
    EXPECT_FALSE(r.find("hintbox")->visible);
    EXPECT_EQ(r.find("hintboxpanel")->y, 230);
    EXPECT_EQ(r.clip("hintboxpanel.ss")->current_label(), "p2");
    EXPECT_EQ(r.saved_int("coinPoint"), 0);
    std::string table = std::get<std::string>(*r.saved("hintarr"));
    EXPECT_NE(table.find("[\"\",null,1]"), std::string::npos) << table;  // frame 2 of level 1 only
    r.tap("hintboxpanel.close_bt");
    EXPECT_EQ(r.find("hintboxpanel")->y, -1000);
    // Again, also after a restart: shown at once, no box, no cost.
    r.tap("optionbt.hint_mc");
    EXPECT_FALSE(r.find("hintbox")->visible);
    EXPECT_EQ(r.find("hintboxpanel")->y, 230);
    EXPECT_EQ(r.coins(), 0);
    r.restart();
    r.to_level_select();
    r.enter(1);
    r.level_goto("p2");
    r.tap("optionbt.hint_mc");
    EXPECT_FALSE(r.find("hintbox")->visible);
    EXPECT_EQ(r.find("hintboxpanel")->y, 230);
    // Another room's hint is paid for separately: the box offers coins now.
    r.level_goto("p1");
    r.tap("optionbt.hint_mc");
    EXPECT_TRUE(r.find("hintbox")->visible);
    EXPECT_EQ(r.clip("hintbox.opt")->current_frame(), 2);
    r.tap("hintbox.opt.btnearn");
    EXPECT_FALSE(r.find("hintbox")->visible);
    EXPECT_TRUE(r.find("purchasepanel")->visible);
}

TEST_F(Hints, NineCoinsOnlyOfferTheOffersPanel) {
    enter_level(9);
    r.level_goto("p1");
    r.tap("optionbt.hint_mc");
    EXPECT_EQ(r.clip("hintbox.opt")->current_frame(), 2);
    EXPECT_EQ(r.coins(), 9);
}

TEST_F(Hints, TheBoxPaysForTheRoomItWasOpenedInEvenAfterMovingOn) {
    enter_level(30);
    r.level_goto("p2");
    r.tap("optionbt.hint_mc");
    r.level_goto("p3");  // no picture here: the watch moved the panel to its last picture
    r.tap("hintbox.opt.btnok");
    EXPECT_EQ(r.coins(), 20);
    EXPECT_TRUE(r.main->progress().hintarr.paid(1, 2));
    EXPECT_FALSE(r.main->progress().hintarr.paid(1, 1));
    // A second box for the same, now paid, hint charges nothing.
    r.level_goto("p1");
    r.tap("optionbt.hint_mc");
    r.level_goto("p2");
    r.tap("optionbt.hint_mc");  // p2 is paid: shown at once
    EXPECT_EQ(r.coins(), 20);
}

TEST_F(Hints, OnTheTitleScreenTheHintButtonDoesNothing) {
    r.hints[1].push_back({"start", "Press play."});
    enter_level(10);
    r.level_goto("start");
    ASSERT_TRUE(r.find("optionbt.hint_mc")->visible);
    r.tap("optionbt.hint_mc");
    EXPECT_FALSE(r.find("hintbox")->visible);
    EXPECT_EQ(r.find("hintboxpanel")->y, -1000);
    EXPECT_EQ(r.coins(), 10);
}

TEST_F(Hints, WalkthroughCostsFortyOnceAndCompletedLevelsOpenFree) {
    struct Case {
        int coins;
        bool completed;
        int frame;  // 0: opened at once
        int after;
    };
    for (Case c : {Case{40, false, 1, 0}, Case{39, false, 2, 39}, Case{0, true, 0, 0}}) {
        Rig rig;
        rig.seed("coinPoint", std::int64_t{c.coins});
        if (c.completed) rig.seed("Walkthrough_1", true);
        rig.start();
        rig.to_level_select();
        rig.enter(1);
        rig.tap("walkBtn");
        if (c.frame == 0) {
            EXPECT_FALSE(rig.find("walkpanel")->visible);
            ASSERT_EQ(rig.svc.opened.size(), 1u);
        } else {
            EXPECT_TRUE(rig.find("walkpanel")->visible);
            EXPECT_EQ(rig.clip("walkpanel.opt")->current_frame(), c.frame);
            if (c.frame == 1) {
                rig.tap("walkpanel.opt.btnok");
                EXPECT_TRUE(rig.saved_bool("Walkthrough_1"));
                EXPECT_EQ(rig.saved_int("coinPoint"), 0);
                ASSERT_EQ(rig.svc.opened.size(), 1u);
                // Bought once: the next press opens it free.
                rig.tap("walkBtn");
                EXPECT_EQ(rig.svc.opened.size(), 2u);
            }
        }
        EXPECT_EQ(rig.coins(), c.after);
        if (!rig.svc.opened.empty()) {
            EXPECT_EQ(rig.svc.opened[0], rig.settings.walkthroughs[1]);
        }
    }
}

TEST_F(Hints, ALevelWithoutAWalkthroughAddressSellsNoWalkthrough) {
    r.settings.walkthroughs[1].clear();  // refused or missing in the settings
    enter_level(40);
    r.tap("walkBtn");
    EXPECT_FALSE(r.find("walkpanel")->visible);
    if (r.find("walkpanel")->visible) r.tap("walkpanel.opt.btnok");
    EXPECT_EQ(r.coins(), 40);
    EXPECT_FALSE(r.main->progress().Walkthrough[1]);
    EXPECT_TRUE(r.svc.opened.empty());
    EXPECT_TRUE(r.logged("no address for the walkthrough video of level 1"));
}

TEST_F(Hints, TheWalkthroughButtonClosesTheOptionsPanelFirst) {
    enter_level(0);
    r.tap("optionbt.mc.Menu_bt");
    ASSERT_TRUE(r.find("optionPanel")->visible);
    r.tap("walkBtn");
    EXPECT_FALSE(r.find("optionPanel")->visible);
    EXPECT_TRUE(r.find("walkpanel")->visible);
}

}  // namespace
}  // namespace shell_test
