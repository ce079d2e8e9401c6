// Main: construction, the screens as a whole, start-up on frame 1, the
// network notice, the back key with its exit dialog, focus changes and saves.
#include "shell/main_clip.h"

#include "platform/log.h"
#include "shell/screen_layout.h"

namespace shell {

using platform::DisplayPtr;
using platform::EventType;

int level_cost(int n) { return n >= 16 && n <= kLevels ? 50 : 0; }

std::shared_ptr<Main> Main::create(MainConfig config) {
    std::shared_ptr<Main> m(new Main(std::move(config)));
    m->build();
    return m;
}

Main::Main(MainConfig c)
    : Clip("Main", 4),
      cfg_(std::move(c)),
      sch_(*cfg_.scheduler),
      sound_(*cfg_.sound),
      svc_(cfg_.services),
      settings_(cfg_.settings) {
    // Built before the first frame: the back key is the host's to forward from
    // now on; saved progress is read once; input is the one pointer.
    progress_.read(*cfg_.store);
    saves_failing_ = !cfg_.store->saves_kept();
    if (saves_failing_) platform::log_error("save: progress of this run is not being kept; the player is told");
    today_ = svc_.date->day_of_month();
    lev_ = 21;
}

Main::~Main() {
    *alive_ = false;
    if (movie_) movie_->unload();
    movie_.reset();
    game_scope_.reset();
    scope_.end();
}

void Main::build() {
    set_label(2, "mainpage");
    set_label(3, "level");
    set_label(4, "game");
    set_script(1, [this](Clip&) { frame1(); });
    set_script(2, [this](Clip&) { main_page_entry(); });
    set_script(3, [this](Clip&) { level_select_entry(); });
    set_script(4, [this](Clip&) { game_entry(); });
    own_rect = {0, 0, 800, 480};

    using namespace layout;
    auto span = [this](int first, int last, platform::ChildBuilder b) { add_span({first, last, std::move(b)}); };
    // Frame 1: the splash, whose last frame hands over to the main page.
    span(1, 1, [this] {
        auto s = splash();
        s->set_script(s->total_frames(), [this](Clip& c) { splash_end(c); });
        return s;
    });
    // Main page.
    span(2, 2, [] { return main_background(); });
    span(2, 2, [] { return play_button(); });
    span(2, 2, [] { return more_button(); });
    span(2, 2, [this] {
        auto o = more_games_opener();
        press(o, "adFun", [this] {
            if (auto p = find("moregamespanel")) p->visible = true;
        });
        return o;
    });
    span(2, 2, [this] {
        auto b = idle_button();
        b->hand_cursor = true;
        click(b, "idle", [] {});
        return b;
    });
    span(2, 2, [this] {
        auto p = more_games_panel();
        for (int i = 0; i < 3; ++i) {
            auto t = p->child("product" + std::to_string(i + 1));
            t->hand_cursor = true;
            press(t, "moregameclickfun", [this, i] {
                open_address(settings_.product_pages[static_cast<std::size_t>(i)],
                             "product page " + std::to_string(i + 1));
            });
        }
        std::weak_ptr<platform::DisplayObject> wp = p;
        auto close = p->child("close_bt");
        close->hand_cursor = true;
        press(close, "close", [wp] {
            if (auto q = wp.lock()) q->visible = false;
        });
        return p;
    });
    // Level select.
    span(3, 3, [] { return level_background(); });
    span(3, 3, [] { return level_strip_holder(); });
    span(3, 3, [] { return page_arrow(false); });
    span(3, 3, [] { return page_arrow(true); });
    span(3, 3, [] { return coin_counter(90, 424); });
    span(3, 3, [] { return earn_button(); });
    span(3, 3, [this] {
        auto r = reward_button();
        auto b = r->child("reward_btn");
        b->hand_cursor = true;
        click(b, "check_reward", [this] { check_reward(); });
        return r;
    });
    // Main page and level select: drawn over the screen, under its panels,
    // where the screen has no control (the banner takes the top right).
    for (int frame : {2, 3}) {
        span(frame, frame, [this, frame] {
            auto [line1, line2] = save_notice_lines();
            auto n = frame == 2 ? save_notice(10, 424, line1, line2) : save_notice(236, 4, line1, line2);
            n->visible = saves_failing_;
            return n;
        });
    }
    // Game screen: the container, the loading animation, the bar and its panels.
    span(4, 4, [] { return level_container(); });
    span(4, 4, [] { return loader_anim(); });
    span(4, 4, [this] {
        auto bar = ingame_bar();
        auto hint = bar->child("hint_mc");
        hint->hand_cursor = true;
        press(hint, "hint_btfun", [this] { hint_btfun(); });
        auto opt = bar->child("opt");
        opt->hand_cursor = true;
        press(opt, "optFun", [] {});
        press(bar->find_path("mc.Menu_bt"), "Menu_btfun", [this] { Menu_btfun(); });
        return bar;
    });
    span(4, 4, [this] {
        auto w = walkthrough_button();
        w->hand_cursor = true;
        press(w, "walkthrough_Func", [this] { walkthrough_Func(); });
        return w;
    });
    span(4, 4, [this] { return hint_panel(cfg_.hints); });
    span(4, 4, [] { return confirm_box("hintbox", "Hint for this room", "Pay 10 coins"); });
    span(4, 4, [] { return confirm_box("walkpanel", "Walkthrough video", "Pay 40 coins"); });
    span(4, 4, [this] { return options_panel(cfg_.credits); });
    // Level select and game screen: offers, spin and the reward dialog.
    span(3, 4, [] { return offers_panel(); });
    span(3, 4, [this] {
        auto p = spin_panel();
        auto wheel = std::static_pointer_cast<Clip>(p->child("spinbt"));
        wheel->set_script(11, [this](Clip& c) {
            c.stop();
            press(find("spinPanel.close_bt"), "spinclose_btfun1", [this] { spinclose_btfun1(); });  // spincloseadd
            endspin();
        });
        return p;
    });
    span(3, 4, [this] {
        auto d = reward_dialog();
        for (const char* n : {"reward_yes", "reward_no"}) d->child(n)->hand_cursor = true;
        click(d->child("reward_no"), "no_reward_fun1", [this] { no_reward_fun1(); });
        click(d->child("reward_yes"), "rewardedVideo_load", [this] { rewardedVideo_load(); });
        return d;
    });
    // Every screen: drawn over the current one.
    span(1, 4, [] { return ad_loading_panel(); });
    span(1, 4, [] { return network_notice(); });
    span(1, 4, [] { return exit_dialog(); });
}

// --- helpers ---

platform::Clip* Main::find_clip(const std::string& path) const {
    auto d = find_path(path);
    return d ? d->as_clip() : nullptr;
}

void Main::press(const DisplayPtr& obj, const std::string& key, std::function<void()> fn) {
    if (!obj) return;
    obj->add_listener(EventType::press, key, guard([fn = std::move(fn)](platform::Event&) { fn(); }));
}

void Main::click(const DisplayPtr& obj, const std::string& key, std::function<void()> fn) {
    if (!obj) return;
    obj->add_listener(EventType::click, key, guard([fn = std::move(fn)](platform::Event&) { fn(); }));
}

void Main::unhook(const DisplayPtr& obj, const std::string& key) {
    if (!obj) return;
    obj->remove_listener(EventType::press, key);
    obj->remove_listener(EventType::click, key);
}

void Main::set_text(const std::string& path, const std::string& s) {
    if (auto d = find_path(path))
        if (auto t = d->as_text()) t->text = s;
}

const std::string& Main::screen() const {
    static const std::string splash = "splash";
    if (current_frame() == 1) return splash;
    return current_label();
}

platform::DisplayPtr Main::level_main() const {
    if (!movie_ || !movie_shown_) return nullptr;
    // Asked before every scripted command: looked up again only when the
    // tree changed or another movie is shown.
    auto tree = platform::DisplayObject::tree_generation();
    if (level_main_.tree != tree || level_main_.movie != movie_.get()) {
        auto root = movie_->root();
        level_main_.obj = root ? root->child("gameMc") : nullptr;
        level_main_.tree = tree;
        level_main_.movie = movie_.get();
    }
    return level_main_.obj.lock();
}

// --- start-up ---

void Main::frame1() {
    init1();
    if (auto n = find("netcheck")) n->visible = false;
    stop();
    // Exact-fit scaling is the front end's: it stretches the stage to the window.
    // Losing focus stops all sound: the host calls deActivate.
    svc_.rating->set_listener(guard([this](platform::RatingEvent e) { on_rating(e); }));
    svc_.play->check(guard([this](int r) {
        result_ = r;
        if (r == platform::PlayServices::kSuccess) return;
        if (svc_.play->user_resolvable(r)) svc_.play->show_error_dialog(r);
        else platform::log_info("play services: not available (result " + std::to_string(r) + ")");
    }));
    if (svc_.ads->supported()) {
        // The identifier itself never goes to the trace.
        svc_.ads->request_advertising_id(guard([](const std::string&, bool limited) {
                                             platform::log_info(std::string("advertising identifier received; limit ad tracking: ") +
                                                                (limited ? "yes" : "no"));
                                         }),
                                         guard([](platform::ServiceError) {}));
    }
    sch_.interval(600000, guard([this] { ad_fun(); }), &scope_);
    sch_.interval(605000, guard([this] { ad_play(); }), &scope_);
    sch_.interval(608000, guard([this] { ad_off(); }), &scope_);
    if (svc_.tracking->authorisation_supported()) {
        svc_.tracking->request_authorisation(guard([this](bool authorised) {
            if (!authorised) return;
            svc_.tracking->request_identifier(guard([](const std::string&, bool limited) {
                platform::log_info(std::string("tracking identifier read; limit ad tracking: ") + (limited ? "yes" : "no"));
            }));
        }));
    }
    if (!svc_.ads->supported()) {
        platform::log_info("ads: the advertising service is not supported here");
    } else if (!svc_.ads->supports_network()) {
        platform::log_info("ads: the advertising service does not support its ad network here");
    } else {
        svc_.ads->initialise(guard([this] { initialisedHandler(); }));
    }
}

void Main::init1() {
    svc_.reachability->on_network_change(guard([this] { onNetworkChange(); }));
    monitorConnection();
}

void Main::monitorConnection() {
    if (settings_.reachability_address.empty()) {
        if (!reachability_logged_) platform::log_info("network: no reachability address; the check is skipped");
        reachability_logged_ = true;
        monitor.reset();
        return;
    }
    monitor = svc_.reachability->start(settings_.reachability_address, guard([this] { announceStatus(); }));
}

void Main::onNetworkChange() {
    platform::log_info("network change");
    monitorConnection();
}

void Main::announceStatus() {
    bool up = monitor && monitor->available();
    platform::log_info(std::string("Status change. Current status: ") + (up ? "available" : "unavailable") +
                       (up ? " (the network answers at " : " (no answer from the network at ") +
                       settings_.reachability_address + ")");
    if (auto n = find("netcheck")) n->visible = !up;
    if (up && held_by_notice_) {
        // The splash ended while offline: with the network back the app goes
        // on to the main page instead of leaving the player on a blank screen.
        held_by_notice_ = false;
        goto_and_play(2);
    }
}

void Main::splash_end(Clip& splash) {
    splash.visible = false;
    auto n = find("netcheck");
    if (n && n->visible) {
        // Wait on the first screen until the network is back (announceStatus).
        splash.stop();
        held_by_notice_ = true;
        return;
    }
    goto_and_play(2);
}

// --- back key, exit dialog, focus ---

void Main::handleKeys_back() {
    ad_play();
    auto d = find("gamesClose_mc");
    if (!d) return;
    d->x = 400;
    d->y = 216;
    auto yes = d->child("yes_btn"), no = d->child("no_btn");
    yes->hand_cursor = no->hand_cursor = true;
    press(yes, "yesFunclose1", [this] { yesFunclose1(); });
    press(no, "noFunclose1", [this] { noFunclose1(); });
    initRate();
}

void Main::yesFunclose1() { svc_.lifecycle->exit_app(); }

void Main::noFunclose1() {
    if (auto d = find("gamesClose_mc")) {
        d->x = 400;
        d->y = 1200;
    }
}

void Main::deActivate() {
    deactivated_ = true;
    sound_.stop_all();
}

void Main::activate() {
    if (!deactivated_) return;
    deactivated_ = false;
    // The level's music comes back with the app, unless the player muted or paused it.
    if (movie_ && movie_shown_) movie_->resume_music();
}

// --- saves ---

// Each save sets only the keys that changed since the last one: what a
// failed save set stays with the store until a save goes through.
void Main::write_balance() {
    progress_.write_balance(*cfg_.store, balance_written_ ? &*balance_written_ : nullptr);
    balance_written_ = progress_;
}

void Main::write_progress() {
    progress_.write_progress(*cfg_.store, progress_written_ ? &*progress_written_ : nullptr);
    progress_written_ = progress_;
}

void Main::storeobject() {
    write_balance();
    flush_store();
}

void Main::storeobject1() {
    write_progress();
    flush_store();
}

void Main::save_purchase() {
    write_balance();
    write_progress();
    flush_store();
}

// The store logs each failed save with its cause; the player is told once,
// when saves start failing, and the notice goes when one succeeds again.
void Main::flush_store() {
    bool ok = cfg_.store->flush();
    if (ok != saves_failing_) return;
    saves_failing_ = !ok;
    if (ok) platform::log_info("save: progress is being kept again");
    else platform::log_error("save: progress is not being kept; the player is told");
    show_save_notice();
}

std::pair<std::string, std::string> Main::save_notice_lines() const {
    if (cfg_.store->held_by_another_copy()) return {"The game is open twice:", "this copy does not save"};
    return {"Progress cannot be saved", "right now: it is not kept"};
}

bool Main::refused_unsaved(const std::string& what) {
    if (!cfg_.store->held_by_another_copy()) return false;
    platform::log_info("shop: " + what + " refused: this copy of the game does not save");
    saves_failing_ = true;
    show_save_notice();
    return true;
}

void Main::show_save_notice() {
    auto n = find("savenotice");
    if (!n) return;
    n->visible = saves_failing_;
    auto [line1, line2] = save_notice_lines();
    set_text("savenotice.text", line1);
    set_text("savenotice.text2", line2);
}

void Main::open_address(const std::string& url, const std::string& what) {
    if (url.empty()) {
        platform::log_info("links: no address for the " + what + "; nothing opened");
        return;
    }
    svc_.opener->open(url);
}

}  // namespace shell
