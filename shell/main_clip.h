#pragma once
// `Main`, the shell's root clip: the app itself. Its own timeline holds the
// four screens (frame 1 the splash, "mainpage", "level", "game"); each
// screen's script stops the timeline, and the shell changes screen only by
// going to a label. It owns every shell panel and talks to the device
// services; saved progress is read once when it is built.
//
// The host builds it with `create`, adds it to the stage (which runs the
// first frame's start-up) and forwards the back key and focus changes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clip.h"
#include "platform/key_value_store.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "shell/credits.h"
#include "shell/hint_book.h"
#include "shell/level_source.h"
#include "shell/saved_progress.h"
#include "shell/settings.h"

namespace shell {

struct MainConfig {
    platform::Stage* stage = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::SoundOutput* sound = nullptr;
    platform::Services services;
    Settings settings;
    platform::KeyValueStore* store = nullptr;  // "room1"
    LevelSource* levels = nullptr;
    HintBook hints;
    // The pictures' credits, shown on the options panel.
    std::string credits = kFixedCredits;
};

// Coins to open level n (index n); 0 for 1..15, 50 for 16..30.
int level_cost(int n);
constexpr int kHintPrice = 10;
constexpr int kWalkthroughPrice = 40;
constexpr int kSpinPay = 10;
constexpr int kRewardPay = 10;

class Main : public platform::Clip {
public:
    static std::shared_ptr<Main> create(MainConfig config);
    ~Main() override;

    // --- life cycle, from the host ---
    void handleKeys_back();  // the phone's back key
    void deActivate();       // the app lost focus
    void activate();         // the app came back

    // --- what the host and tests read ---
    // "splash" on frame 1, else the current label.
    const std::string& screen() const;
    const Progress& progress() const { return progress_; }
    int lev() const { return lev_; }
    // The level's main clip "gameMc" while a level movie is shown, else null.
    platform::DisplayPtr level_main() const;
    bool loading() const { return loading_; }
    int day() const { return today_; }

private:
    explicit Main(MainConfig config);
    void build();

    template <typename F>
    auto guard(F f) {
        // Handlers run every frame and on every tap: the flag is read through
        // the weak pointer's liveness (one thread) instead of a shared copy.
        std::weak_ptr<bool> alive = alive_;
        const bool* on = alive_.get();
        return [alive = std::move(alive), on, f = std::move(f)](auto&&... args) {
            if (!alive.expired() && *on) f(std::forward<decltype(args)>(args)...);
        };
    }
    platform::DisplayPtr find(const std::string& path) const { return find_path(path); }
    platform::Clip* find_clip(const std::string& path) const;
    void press(const platform::DisplayPtr& obj, const std::string& key, std::function<void()> fn);
    void click(const platform::DisplayPtr& obj, const std::string& key, std::function<void()> fn);
    void unhook(const platform::DisplayPtr& obj, const std::string& key);
    void set_text(const std::string& path, const std::string& text);

    // --- start-up, network, back key (frame 1) ---
    void frame1();
    void init1();
    void monitorConnection();
    void onNetworkChange();
    void announceStatus();
    void yesFunclose1();
    void noFunclose1();
    void splash_end(platform::Clip& splash);

    // --- saves ---
    void storeobject();
    void storeobject1();
    void save_purchase();  // balance and what it bought, in one flush
    void write_balance();
    void write_progress();
    void flush_store();
    std::pair<std::string, std::string> save_notice_lines() const;
    void show_save_notice();
    // True (logged, the notice shown) when this copy does not save: it sells
    // and pays nothing, as what it sold would be gone at the next start.
    bool refused_unsaved(const std::string& what);

    // --- main page, more games ---
    void main_page_entry();
    void play_btnfunm();
    void pdwClick();
    void open_address(const std::string& url, const std::string& what);

    // --- level select ---
    void level_select_entry();
    void delayslow();
    void delay1();
    void readdfun();
    void prevFun();
    void nextlevelFun();
    void continuefun(int n);

    // --- game screen ---
    void game_entry();
    void start_load();
    void completeHandler(std::unique_ptr<LoadedLevel> movie);
    void errorHandler(const std::string& error);
    void checkLastFrame();
    void record_completion();
    void unload_level();
    void Menu_btfun();
    void closebtfun();
    void levelSelectfun();
    void menubtfun();

    // --- coins ---
    void earnBalance();
    void update_counters();
    void Updatefun();
    void purchaseEarn();
    void close_btfun();
    void purchase_fun(int tile);
    void checkMyAllOffer();
    void close_btfun1();
    void doGiftBoxAction();
    void spinclose_btfun1();
    void spinOpen();
    void endspin();
    bool gift_available() const { return progress_.giftDay != today_; }

    // --- rewarded video ---
    void check_reward();
    void no_reward_fun1();
    void rewardedVideo_load();

    // --- hints and walkthroughs ---
    bool hintcheckfun();
    bool show_hint_of(platform::Clip& panel, const std::string& room);
    void hint_btfun();
    void hintbtnok_btfun1();
    void hintfuncomman();
    void walkthrough_Func();
    void btnok_btfun1();
    void walkfuncomman();
    void set_box(const std::string& box, bool can_pay, std::function<void()> pay, std::function<void()> earn);

    // --- advertising, rating, play services, tracking ---
    void ad_play();
    void ad_fun();
    void ad_off();
    void initRate();
    void initialisedHandler();
    void banner_refresh();
    void on_rating(platform::RatingEvent e);

    MainConfig cfg_;
    platform::Scheduler& sch_;
    platform::SoundOutput& sound_;
    platform::Services svc_;
    const Settings& settings_;
    Progress progress_;
    // What the balance and progress keys were last set from, if they were.
    std::optional<Progress> balance_written_, progress_written_;
    int today_ = 1;
    int lev_ = 21;
    int result_ = 0;
    int mycheckpanel = 0;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    platform::Scope scope_;                        // everything of the app's life
    std::unique_ptr<platform::Scope> game_scope_;  // one entry to the game screen
    std::shared_ptr<platform::ReachabilityCheck> monitor;
    bool reachability_logged_ = false;
    bool held_by_notice_ = false;  // the splash ended with the network notice showing

    std::unique_ptr<LoadedLevel> movie_;
    std::shared_ptr<int> load_token_;  // the load the game screen waits for
    bool movie_shown_ = false;
    bool loading_ = false;
    bool completion_recorded_ = false;  // for the current load
    int paid_on_entry_ = 0;             // coins paid to open the level entered, refunded if it cannot load
    bool deactivated_ = false;
    bool saves_failing_ = false;  // progress is not being kept; the player has been told

    int hint_box_frame_ = 0;  // the hint the open hint box sells

    // The game screen's watch runs every frame, so it takes no shared
    // pointers there: what it looks at is found again only when the display
    // tree changed since and read through a weak pointer's liveness; the
    // room's label is read again only when the level's frame changed, and the
    // hint picture is worked out again only when the room, the hint panel or
    // its pictures changed.
    struct Watched {
        std::weak_ptr<platform::DisplayObject> owner;
        platform::DisplayObject* obj = nullptr;
        platform::Clip* clip = nullptr;  // obj as a clip, or null
        void set(const platform::DisplayPtr& p) {
            if (p.get() == obj && alive()) return;  // the same object, still alive
            owner = p;
            obj = p.get();
            clip = obj ? obj->as_clip() : nullptr;
        }
        // One thread: an object whose weak pointer has not expired still lives.
        bool alive() const { return !owner.expired(); }
        platform::DisplayObject* get() const { return alive() ? obj : nullptr; }
        platform::Clip* get_clip() const { return alive() ? clip : nullptr; }
    };
    struct WatchRefs {
        std::uint64_t tree = 0;
        bool found = false;
        Watched hint, coins, panel, game_mc;
        int label_frame = 0;     // the level clip's frame `label` was read on
        std::uint64_t room = 0;  // counts the labels read, so a room is compared by number
        std::string label;
        bool game_over = false, ended = false;  // `label` is "gover", "end"
    };
    struct HintCheck {
        bool valid = false;
        std::uint64_t tree = 0;  // when `ss` was last seen to be the panel's picture clip
        std::uint64_t room_read = 0;
        std::string room;
        platform::DisplayObject* panel = nullptr;
        Watched ss;
        int ss_frame = 0;
        int ss_frames = 0;
        bool found = false;
    };
    struct LevelMainRef {
        std::uint64_t tree = 0;
        const LoadedLevel* movie = nullptr;
        std::weak_ptr<platform::DisplayObject> obj;
    };
    mutable LevelMainRef level_main_;
    WatchRefs watch_;
    HintCheck hint_check_;
    WatchRefs& watch_refs();
    bool hint_for_room(const std::string& room);
    std::shared_ptr<platform::Interstitial> _interstitial;
    std::shared_ptr<platform::RewardedVideo> _rewardedVideoAd;
    std::shared_ptr<platform::BannerView> banner_;
};

}  // namespace shell
