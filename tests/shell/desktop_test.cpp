// The app as assembled for this machine: the visible stand-ins answer as a
// player chooses, the real opener refuses what is not a web address, and the
// reachability probe reports a closed port as unreachable.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/data_file.h"
#include "engine/level_movie.h"
#include "platform/log.h"
#include "shell/desktop_app.h"
#include "shell/desktop_services.h"
#include "shell/main_clip.h"
#include "shell/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

class Desktop : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "desktop-XXXXXX").string();
        root = mkdtemp(t.data());
        fs::create_directories(root / "data/movies");
        // The shipped settings, less the network check (no network in tests).
        std::ifstream in(fs::path(ESCAPE_SOURCE_DIR) / "data/settings.yaml");
        std::string text, line;
        while (std::getline(in, line))
            text += (line.rfind("reachability_address:", 0) == 0 ? "reachability_address: \"\"" : line) + "\n";
        std::ofstream(root / "data/settings.data", std::ios::binary) << engine::compile_data(text, "settings.yaml");
        sch.set_stage(stage.get());
    }
    void TearDown() override {
        sch.set_stage(nullptr);
        fs::remove_all(root);
    }
    platform::DisplayPtr on_stage(const std::string& name) const {
        for (const auto& c : stage->children())
            if (c->name == name) return c;
        return nullptr;
    }
    void tap(const platform::DisplayPtr& d) {
        ASSERT_TRUE(d);
        auto c = d->stage_bounds().centre();
        stage->pointer_down(c);
        stage->pointer_up(c);
        sch.advance(50);
    }
    fs::path root;
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(800, 480);
    platform::Scheduler sch;
    platform::RecordingSound sound;
};

TEST_F(Desktop, TheStandInsShowAndAnswerAsThePlayerChooses) {
    bool exited = false;
    shell::DesktopAppOptions o;
    o.data_dir = root / "data";
    o.save_folder = root / "save";
    o.on_exit = [&] { exited = true; };
    {
        shell::DesktopApp app(*stage, sch, sound, o);
        EXPECT_EQ(app.save_folder(), root / "save");
        sch.advance(100);
        // Consent is asked once the ad service is ready.
        auto consent = on_stage("standinConsent");
        ASSERT_TRUE(consent);
        tap(consent->child("consent"));
        EXPECT_FALSE(on_stage("standinConsent"));
        sch.advance(4000);
        EXPECT_EQ(app.main().screen(), "mainpage");
        // The back key: an interstitial with its close control, the rating prompt, the exit dialog.
        app.back_key();
        sch.advance(100);
        auto ad = on_stage("standinInterstitial");
        ASSERT_TRUE(ad);
        tap(ad->child("close"));
        EXPECT_FALSE(on_stage("standinInterstitial"));
        auto rating = on_stage("standinRating");
        ASSERT_TRUE(rating);
        tap(rating->child("rate"));
        EXPECT_TRUE(app.main().progress().rating_check);
        tap(app.main().find_path("gamesClose_mc.yes_btn"));
        EXPECT_TRUE(exited);
        // The banner strip comes a minute after the view.
        EXPECT_FALSE(on_stage("standinBanner"));
        sch.advance(60000);
        EXPECT_TRUE(on_stage("standinBanner"));
    }
    auto store = shell::SqliteStore::open(root / "save", "room1");
    EXPECT_EQ(store->get("rating_check"), platform::StoreValue(true));
}

TEST_F(Desktop, TheRewardedVideoStandInPaysAfterItsCountdown) {
    shell::DesktopAppOptions o;
    o.data_dir = root / "data";
    o.save_folder = root / "save";
    shell::DesktopApp app(*stage, sch, sound, o);
    sch.advance(100);
    if (auto c = on_stage("standinConsent")) tap(c->child("noConsent"));
    sch.advance(4000);
    tap(app.main().find_path("play_btnm"));
    if (auto ad = on_stage("standinInterstitial")) tap(ad->child("close"));
    tap(app.main().find_path("rewardmc.reward_btn"));
    tap(app.main().find_path("reward_coin.reward_yes"));
    auto video = on_stage("standinRewarded");
    ASSERT_TRUE(video);
    sch.advance(3000);
    EXPECT_EQ(app.main().progress().coinPoint, 10);
    sch.advance(2500);
    EXPECT_EQ(app.main().progress().coinPoint, 20);
    tap(video->child("close"));
    EXPECT_FALSE(on_stage("standinRewarded"));
    // Closing early pays nothing.
    tap(app.main().find_path("rewardmc.reward_btn"));
    tap(app.main().find_path("reward_coin.reward_yes"));
    ASSERT_TRUE(on_stage("standinRewarded"));
    tap(on_stage("standinRewarded")->child("close"));
    sch.advance(6000);
    EXPECT_EQ(app.main().progress().coinPoint, 20);
}

// Every control of the screens below that the dialog's card touches lies
// wholly under it: a player never sees half a button beside a dialog.
std::vector<std::string> half_covered(const platform::DisplayObject& screen, const platform::DisplayObject& dialog) {
    const platform::Rect card = dialog.child("card")->stage_bounds();
    std::vector<std::string> cut;
    std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
        if (!o.visible || &o == &dialog) return;
        if (o.hand_cursor) {
            const platform::Rect b = o.stage_bounds();
            const bool touches = b.x < card.right() && card.x < b.right() && b.y < card.bottom() && card.y < b.bottom();
            const bool inside =
                b.x >= card.x && b.y >= card.y && b.right() <= card.right() && b.bottom() <= card.bottom();
            if (touches && !inside) cut.push_back(o.name);
        }
        for (const auto& c : o.children())
            if (c) walk(*c);
    };
    walk(screen);
    return cut;
}

const platform::DisplayObject* named(const platform::DisplayObject& o, const std::string& name) {
    if (o.name == name && o.visible) return &o;
    for (const auto& c : o.children())
        if (c)
            if (auto f = named(*c, name)) return f;
    return nullptr;
}

TEST_F(Desktop, TheStandInDialogsLieOverWholeButtonsOfTheMenusAndALevelsTitle) {
    fs::copy(engine::level_movie_path(ESCAPE_DATA_DIR, 1), root / "data/movies/level-1",
             fs::copy_options::recursive);
    shell::DesktopAppOptions o;
    o.data_dir = root / "data";
    o.save_folder = root / "save";
    shell::DesktopApp app(*stage, sch, sound, o);
    sch.advance(100);
    auto consent = on_stage("standinConsent");
    ASSERT_TRUE(consent);
    EXPECT_EQ(half_covered(*stage, *consent), std::vector<std::string>{}) << "over the splash";
    tap(consent->child("noConsent"));
    sch.advance(4000);
    ASSERT_EQ(app.main().screen(), "mainpage");
    tap(app.main().find_path("play_btnm"));
    sch.advance(2000);
    if (auto ad = on_stage("standinInterstitial")) tap(ad->child("close"));
    ASSERT_EQ(app.main().screen(), "level");
    for (int page = 0; page < 3; ++page) {  // back to the first page
        tap(app.main().find_path("prevlevel"));
        sch.advance(600);
    }
    tap(app.main().find_path("comm1.commonlevel1.S1"));
    EXPECT_EQ(app.main().screen(), "game");
    // The rating prompt comes as the level starts, and stays over its title.
    for (int i = 0; i < 100 && !named(*stage, "playbtn"); ++i) sch.advance(100);
    auto rating = on_stage("standinRating");
    ASSERT_TRUE(rating);
    ASSERT_TRUE(named(*stage, "playbtn")) << "the level's title screen";
    EXPECT_EQ(half_covered(*stage, *rating), std::vector<std::string>{}) << "over the level's title";
}

TEST(DesktopServices, TheOpenerRefusesWhatIsNotAWebAddress) {
    std::vector<std::string> lines;
    auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& m) { lines.push_back(m); });
    shell::DesktopOpener opener("true");  // a harmless program in place of the desktop's opener
    for (const char* bad : {"file:///etc/passwd", "--help", "https://x y", "javascript:1", ""}) opener.open(bad);
    opener.open("https://store.example.com/apps/x");
    platform::set_log_sink(old);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("refused") != std::string::npos; }),
              5);
    EXPECT_EQ(lines.size(), 5u);
}

TEST_F(Desktop, TheStandInsRememberConsentAndRatingAnswersAcrossARestart) {
    shell::DesktopAppOptions o;
    o.data_dir = root / "data";
    o.save_folder = root / "save";
    // Each run: the consent form if it comes, then the back key's rating prompt.
    auto run = [&](const char* consent_answer, const char* rating_answer) {
        shell::DesktopApp app(*stage, sch, sound, o);
        sch.advance(100);
        auto consent = on_stage("standinConsent");
        if (consent) {
            // Its card stands below the splash's title, which stays in view.
            EXPECT_LE(app.main().find_path("splash.title")->stage_bounds().bottom(),
                      consent->child("card")->stage_bounds().y);
            if (consent_answer) tap(consent->child(consent_answer));
        }
        app.back_key();
        sch.advance(100);
        if (auto ad = on_stage("standinInterstitial")) tap(ad->child("close"));
        auto rating = on_stage("standinRating");
        if (rating && rating_answer) tap(rating->child(rating_answer));
        tap(app.main().find_path("gamesClose_mc.no_btn"));
        return std::pair{consent != nullptr, rating != nullptr};
    };
    EXPECT_EQ(run(nullptr, nullptr), std::pair(true, true)) << "a first start asks both";
    EXPECT_EQ(run("noConsent", "later"), std::pair(true, true)) << "unanswered before: asked again";
    EXPECT_EQ(run(nullptr, nullptr), std::pair(false, false)) << "answered; later holds for a day";
    // A "No thanks" is kept for good.
    fs::remove_all(root / "save");
    EXPECT_EQ(run("consent", "decline"), std::pair(true, true));
    EXPECT_EQ(run(nullptr, nullptr), std::pair(false, false));
    auto remembered = shell::SqliteStore::open(root / "save", "services");
    EXPECT_EQ(remembered->get("rating_answered"), platform::StoreValue(true));
}

TEST(DesktopServices, AClosedPortIsUnreachable) {
    EXPECT_FALSE(shell::HttpReachability::probe("http://127.0.0.1:1/", 2));
}

TEST(DesktopServices, QuittingDoesNotWaitForAProbeThatGetsNoAnswer) {
    // A server that takes the connection and never answers, as on a network
    // that drops replies: the probe would wait for its whole timeout.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
    platform::Scheduler sch;
    auto started = std::chrono::steady_clock::now();
    {
        shell::HttpReachability reach(sch);
        auto check = reach.start(url, [] {});
        sch.advance(300);  // the first poll sends the request
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(check->determined());
    }  // the app quits here
    auto waited = std::chrono::steady_clock::now() - started;
    close(fd);
    EXPECT_LT(waited, std::chrono::milliseconds(4000));  // the probe alone would take its whole 5 s
}

}  // namespace
