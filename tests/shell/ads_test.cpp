// Advertising on the virtual clock, consent, the rating prompt, play
// services, tracking and the store links.
#include "shell_rig.h"

namespace shell_test {
namespace {

// Checks what the shell asks of the ad, consent, rating, play, tracking and store services, and
// when it asks. A test makes a fresh Rig, sets the scripted answers on r.svc where it needs them
// before start(), then moves the shell on with taps, frames and waits on the virtual clock. The
// results are read from the counters on r.svc, the clips on stage, the log and the saved values.
// Those counters run on across restart(), so a test of two runs compares totals, not counts for
// each run.
TEST(AdTimers, PanelInterstitialAndHidingKeepTheirOwnPeriods) {
    Rig r;
    std::int64_t t0 = r.sch.now_ms();
    r.start();  // the first frame arms the timers
    // Times are absolute from t0, read before start(), so clock time used by start() or earlier
    // waits is taken off. at(600000) after at(599999) waits just 1 ms.
    auto at = [&](std::int64_t ms) { r.wait(t0 + ms - r.sch.now_ms()); };
    auto panel = r.find("ad_load");
    // Each edge is checked 1 ms before it is due and again when due, which pins the period to the
    // millisecond.
    at(599999);
    EXPECT_FALSE(panel->visible);
    at(600000);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->x, 150);
    EXPECT_EQ(panel->y, 150);
    // Only the growth from here counts, so the timer checks don't depend on requests made earlier.
    int before = r.svc.interstitial_requests;
    at(604999);
    EXPECT_EQ(r.svc.interstitial_requests, before);
    at(605000);
    EXPECT_EQ(r.svc.interstitial_requests, before + 1);
    at(607999);
    EXPECT_TRUE(panel->visible);
    at(608000);
    EXPECT_FALSE(panel->visible);
    // The second period: 1200 s, 1210 s, 1216 s, whatever the screen.
    at(1200000);
    EXPECT_TRUE(r.find("ad_load")->visible);
    // The timers run side by side and are not chained to the panel. The request comes 5 s after
    // the panel in the first round (605 s) but 10 s after it in the second (2 x 605 = 1210 s), and
    // hiding falls at 2 x 608 = 1216 s.
    at(1209999);
    EXPECT_EQ(r.svc.interstitial_requests, before + 1);
    at(1210000);
    EXPECT_EQ(r.svc.interstitial_requests, before + 2);
    at(1215999);
    EXPECT_TRUE(r.find("ad_load")->visible);
    at(1216000);
    EXPECT_FALSE(r.find("ad_load")->visible);
}

TEST(AdTimers, TheFirstBannerComesAMinuteAfterTheViewNotAtOnce) {
    Rig r;
    r.svc.fill = true;
    r.start();
    r.wait(10);
    EXPECT_EQ(r.svc.banners_created, 1);
    // The view already exists here, so its minute is over by created + 60000 at the latest; the
    // check below leaves 10 ms to spare.
    std::int64_t created = r.sch.now_ms();
    r.wait(59000);
    EXPECT_EQ(r.svc.banner_requests, 0);
    EXPECT_EQ(r.svc.banner_shows, 0);
    r.wait(created + 60010 - r.sch.now_ms());
    EXPECT_EQ(r.svc.banner_requests, 2);  // request, show, request again
    EXPECT_EQ(r.svc.banner_shows, 1);
    // One more period adds the same again: 2 + 2 requests and 1 + 1 shows.
    r.wait(60000);
    EXPECT_EQ(r.svc.banner_requests, 4);
    EXPECT_EQ(r.svc.banner_shows, 2);
}

TEST(Advertising, WithoutTheServiceNothingIsAskedButThePanelStillKeepsTime) {
    Rig r;
    r.svc.ads = platform::ScriptedServices::AdsState::unsupported;
    r.start();
    r.to_level_select();
    r.wait(600000);
    EXPECT_TRUE(r.find("ad_load")->visible);
    // This passes the 605 s mark, so zero requests means the timer's request was held back, not
    // that it wasn't due yet.
    r.wait(10000);
    EXPECT_EQ(r.svc.interstitial_requests, 0);
    EXPECT_EQ(r.svc.consent_updates, 0);
    EXPECT_EQ(r.svc.banners_created, 0);
    EXPECT_EQ(r.svc.ad_id_requests, 0);
}

TEST(Advertising, ABannerThatCannotBeCreatedMeansNoBannerTimer) {
    Rig r;
    r.svc.banner_created = false;
    r.svc.fill = true;
    r.start();
    // Long enough for three banner periods of 60 s, so a timer that had been armed would show up
    // in the count.
    r.wait(200000);
    EXPECT_EQ(r.svc.banner_requests, 0);
    EXPECT_TRUE(r.logged("no banner view"));
}

TEST(Advertising, ThePlayButtonAsksForOneInterstitialShownOnceLoaded) {
    Rig r;
    r.svc.fill = true;
    r.start();
    r.to_main_page();
    r.tap("play_btnm");
    r.wait(10);
    // A total, not a difference: a request made before the button was tapped would fail this too.
    EXPECT_EQ(r.svc.interstitial_requests, 1);
    EXPECT_EQ(r.svc.interstitials_shown, 1);
    EXPECT_EQ(r.main->screen(), "level");
}

TEST(Consent, TheFormShowsOnceAfterTheServiceIsReadyWhenRequired) {
    struct Case {
        platform::ScriptedServices::AdsState ads;
        bool required, form, update_fails;
        int forms;
    };
    using A = platform::ScriptedServices::AdsState;
    // The first row is the one that shows a form. Each other row changes a single field of it, so
    // each condition is shown to be needed by itself.
    const Case cases[] = {
        {A::ready, true, true, false, 1},       {A::ready, false, true, false, 0},
        {A::ready, true, false, false, 0},      {A::ready, true, true, true, 0},
        {A::not_ready, true, true, false, 0},   {A::no_network, true, true, false, 0},
    };
    for (const auto& c : cases) {
        Rig r;
        r.svc.ads = c.ads;
        r.svc.consent_required = c.required;
        r.svc.consent_form_available = c.form;
        r.svc.consent_update_fails = c.update_fails;
        r.start();
        r.wait(20000);
        EXPECT_EQ(r.svc.consent_forms_shown, c.forms) << c.required << c.form << c.update_fails;
        // The banner view comes whatever consent says, once the service is ready.
        EXPECT_EQ(r.svc.banners_created, c.ads == A::ready ? 1 : 0);
        if (c.update_fails) {
            EXPECT_TRUE(r.logged("consent update failed"));
        }
    }
}

TEST(Rating, TheShellAsksAtEveryLevelEntryAndBackKeyAndThePromptDecidesWhetherToShow) {
    // The shell asks every time until the player rates; the prompt itself,
    // like the platforms' own, shows once and then keeps the answer.
    using R = platform::ScriptedServices::RatingAnswer;
    // Rate and error are left out because they have their own tests; of the answers tried in this
    // file, rate alone sets rating_check.
    for (R answer : {R::later, R::decline, R::close}) {
        Rig r;
        r.svc.rating = answer;
        r.start();
        r.to_level_select();
        r.enter(1);
        // Leaving through the options panel allows a second level entry, which is the second
        // request; the back key makes the third.
        r.tap("optionbt.mc.Menu_bt");
        r.tap("optionPanel.levelSelect");
        r.enter(1);
        EXPECT_EQ(r.svc.rating_requests, 2);
        r.main->handleKeys_back();
        r.frame();
        EXPECT_EQ(r.svc.rating_requests, 3);
        EXPECT_EQ(r.svc.rating_shows, 1);
        EXPECT_FALSE(r.main->progress().rating_check);
    }
}

TEST(ServiceAnswers, ConsentAndRatingAnswersAreRememberedAcrossARestart) {
    using R = platform::ScriptedServices::RatingAnswer;
    struct Case {
        R answer;
        std::int64_t away_s;  // between the two runs
        bool asked_again;
    };
    // A decline still holds after three days. A later holds for an hour but has lapsed one second
    // past a day, and close lapses in the same way.
    const Case cases[] = {
        {R::decline, 3 * 24 * 3600, false},
        {R::later, 3600, false},
        {R::later, 24 * 3600 + 1, true},
        {R::close, 24 * 3600 + 1, true},
    };
    for (const auto& c : cases) {
        Rig r;
        r.svc.consent_required = true;
        r.svc.rating = c.answer;
        r.start();
        r.wait(10);
        EXPECT_EQ(r.svc.consent_forms_shown, 1);
        r.to_level_select();
        r.enter(1);
        EXPECT_EQ(r.svc.rating_shows, 1);
        // Moved before the restart, so the second run starts with the time away already passed.
        r.svc.clock_offset_s += c.away_s;
        r.restart();
        r.wait(10);
        EXPECT_EQ(r.svc.consent_forms_shown, 1) << "consent is not asked again once answered";
        r.to_level_select();
        r.enter(1);
        EXPECT_EQ(r.svc.rating_shows, c.asked_again ? 2 : 1) << static_cast<int>(c.answer) << " " << c.away_s;
    }
    // A new install (a fresh data folder) knows no answers.
    Rig fresh;
    fresh.svc.consent_required = true;
    fresh.start();
    fresh.wait(10);
    EXPECT_EQ(fresh.svc.consent_forms_shown, 1);
}

TEST(Rating, ChoosingToRateIsSavedAndTheDialogNeverComesBack) {
    Rig r;
    r.svc.rating = platform::ScriptedServices::RatingAnswer::rate;
    r.start();
    r.to_level_select();
    r.enter(1);
    r.wait(10);
    EXPECT_EQ(r.svc.rating_shows, 1);
    EXPECT_TRUE(r.saved_bool("rating_check"));
    // The back key would normally ask again, so the unchanged count shows that the choice holds
    // within the same run.
    r.main->handleKeys_back();
    r.frame();
    EXPECT_EQ(r.svc.rating_shows, 1);
    // The second run has only what was saved, and it goes through both places that ask: level
    // entry and the back key.
    r.restart();
    r.to_level_select();
    r.enter(1);
    r.main->handleKeys_back();
    r.frame();
    EXPECT_EQ(r.svc.rating_shows, 1);
}

TEST(Rating, AnErrorLeavesItToBeAskedAgain) {
    Rig r;
    r.svc.rating = platform::ScriptedServices::RatingAnswer::error;
    r.start();
    r.to_level_select();
    r.enter(1);
    EXPECT_TRUE(r.logged("rating: error"));
    EXPECT_FALSE(r.saved_bool("rating_check"));
}

TEST(PlayServices, OnlyAResolvableErrorShowsTheDialog) {
    using P = platform::ScriptedServices::PlayState;
    for (auto [state, dialogs] : {std::pair{P::available, 0}, std::pair{P::resolvable, 1}, std::pair{P::missing, 0}}) {
        Rig r;
        r.svc.play = state;
        r.start();
        // Four seconds take start-up past the splash, so the screen check proves that the dialog
        // did not hold it up.
        r.wait(4000);
        EXPECT_EQ(r.svc.play_error_dialogs, dialogs);
        EXPECT_EQ(r.main->screen(), "mainpage");  // start-up goes on either way
    }
}

TEST(Tracking, TheIdentifierIsReadOnlyWhenAuthorisedAndNeverTraced) {
    using T = platform::ScriptedServices::TrackingState;
    for (T t : {T::unsupported, T::authorised, T::denied}) {
        Rig r;
        r.svc.tracking = t;
        r.start();
        r.wait(10);
        // A denied player has still been asked once; only an unsupported platform skips the
        // request.
        EXPECT_EQ(r.svc.tracking_requests, t == T::unsupported ? 0 : 1);
        EXPECT_EQ(r.logged("tracking identifier read"), t == T::authorised);
        // The log may say that an identifier was read, but must not carry its text.
        EXPECT_FALSE(r.logged("scripted-tracking-id"));
        EXPECT_FALSE(r.logged("scripted-advertising-id"));
    }
}

TEST(StoreLinks, TheMainPageAndTheMoreGamesPanelOpenTheirOwnPages) {
    Rig r;
    r.start();
    r.to_main_page();
    r.tap("more_btn");
    EXPECT_FALSE(r.find("moregamespanel")->visible);
    r.tap("moreGamesOpener");
    EXPECT_TRUE(r.find("moregamespanel")->visible);
    // Products 1 to 3 map to product_pages 0 to 2, and opening one leaves the panel up.
    for (int i = 1; i <= 3; ++i) r.tap("moregamespanel.product" + std::to_string(i));
    EXPECT_TRUE(r.find("moregamespanel")->visible);
    r.tap("moregamespanel.close_bt");
    EXPECT_FALSE(r.find("moregamespanel")->visible);
    r.tap("idleBtn");
    const auto& s = r.settings;
    // The whole list is compared, so order counts, and an address opened by moreGamesOpener,
    // close_bt or idleBtn would fail it.
    EXPECT_EQ(r.svc.opened, (std::vector<std::string>{s.developer_page, s.product_pages[0], s.product_pages[1],
                                                      s.product_pages[2]}));
    EXPECT_EQ(r.main->screen(), "mainpage");
}

TEST(StoreLinks, AMissingAddressOpensNothing) {
    Rig r;
    r.settings.developer_page.clear();
    r.start();
    r.to_main_page();
    r.tap("more_btn");
    EXPECT_TRUE(r.svc.opened.empty());
    EXPECT_TRUE(r.logged("no address for the developer page"));
}

}  // namespace
}  // namespace shell_test
