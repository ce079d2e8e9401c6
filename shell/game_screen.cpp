// Main: the game screen: loading the level movie, the per-frame watch,
// completion, unloading, the in-game bar and the options panel.
#include "platform/log.h"
#include "shell/main_clip.h"

namespace shell {

void Main::game_entry() {
    stop();
    if (auto p = find("purchasepanel")) p->visible = false;
    initRate();
    sound_.stop_all();
    update_counters();
    if (auto l = find("LoaderAnim")) l->visible = true;
    for (const char* n : {"optionPanel", "walkpanel", "hintbox"})
        if (auto p = find(n)) p->visible = false;
    start_load();
    sch_.add_frame_handler("checkLastFrame", guard([this] { checkLastFrame(); }), game_scope_.get());
}

void Main::start_load() {
    // A new entry: whatever an earlier one left is gone.
    if (movie_) movie_->unload();
    movie_.reset();
    movie_shown_ = false;
    completion_recorded_ = false;
    game_scope_ = std::make_unique<platform::Scope>();
    loading_ = true;
    int n = lev_;
    // The load reports by event; leaving the screen first drops the token,
    // so a movie for a screen already left is never shown.
    auto token = std::make_shared<int>(n);
    load_token_ = token;
    std::weak_ptr<int> wt = token;
    if (!cfg_.levels) {
        sch_.delay(0, guard([this] { errorHandler("no level source"); }), game_scope_.get());
        return;
    }
    cfg_.levels->load(n, guard([this, wt](std::unique_ptr<LoadedLevel> m, const std::string& error) {
        if (!wt.lock()) {
            if (m) m->unload();
            return;
        }
        loading_ = false;
        load_token_.reset();
        if (!m) {
            errorHandler(error.empty() ? "the level could not be loaded" : error);
            return;
        }
        completeHandler(std::move(m));
    }));
}

void Main::completeHandler(std::unique_ptr<LoadedLevel> m) {
    auto container = find("mc");
    if (screen() != "game" || !container) {
        m->unload();
        return;
    }
    movie_ = std::move(m);
    paid_on_entry_ = 0;
    movie_shown_ = true;
    // On the display, the movie hides LoaderAnim itself.
    container->add_child(movie_->root());
}

void Main::errorHandler(const std::string& error) {
    platform::log_error("In IO ErrorEvent Handler: level " + std::to_string(lev_) + ": " + error);
    // A level that cannot be shown costs nothing: a price paid to open it on
    // this entry is given back, and the player is back on the level select.
    if (paid_on_entry_ > 0) {
        progress_.earn(paid_on_entry_);
        progress_.levelopen[static_cast<std::size_t>(lev_)] = false;
        paid_on_entry_ = 0;
        save_purchase();
    }
    unload_level();
    goto_and_stop("level");
}

void Main::checkLastFrame() {
    if (!movie_ || !movie_shown_) return;
    auto root = movie_->root();
    auto hint = find("optionbt.hint_mc");
    auto child = root ? root->child("gameMc") : nullptr;
    auto main_clip = child ? child->as_clip() : nullptr;
    if (!main_clip) {
        if (hint) hint->visible = false;
        return;
    }
    if (hint) hint->visible = false;
    mycheckpanel = 0;
    if (hintcheckfun() && hint) hint->visible = true;
    if (auto t = find("optionbt.mc.totmc")) t->visible = true;
    std::string label = main_clip->current_label();
    // The game-over screen already counts: a player who plays again instead
    // of going on is recorded all the same.
    if (label == "gover" && !completion_recorded_) record_completion();
    if (label == "end") {
        unload_level();
        record_completion();
        goto_and_stop("level");
    }
}

void Main::record_completion() {
    completion_recorded_ = true;
    auto i = static_cast<std::size_t>(lev_);
    progress_.Walkthrough[i] = true;
    progress_.levelCompletedPoints[i] = true;
    storeobject1();
}

void Main::unload_level() {
    sch_.remove_frame_handler("checkLastFrame");
    game_scope_.reset();
    load_token_.reset();  // a pending load never arrives
    loading_ = false;
    if (movie_) movie_->unload();
    if (auto container = find("mc")) {
        if (movie_ && movie_->root()) container->remove_child(movie_->root());
        container->remove_all_children();
    }
    movie_.reset();
    movie_shown_ = false;
}

void Main::Menu_btfun() {
    auto p = find("optionPanel");
    if (!p) return;
    p->visible = true;
    auto wire = [this, &p](const char* name, const char* key, void (Main::*fn)()) {
        auto b = p->child(name);
        if (!b) return;
        b->hand_cursor = true;
        press(b, key, [this, fn] {
            if (fn) (this->*fn)();  // the sound button does nothing
        });
    };
    wire("mute_mc", "mutefun2", nullptr);
    wire("levelSelect", "levelSelectfun", &Main::levelSelectfun);
    wire("menubt", "menubtfun", &Main::menubtfun);
    wire("closebt", "closebtfun", &Main::closebtfun);
}

void Main::closebtfun() {
    if (auto p = find("optionPanel")) p->visible = false;
}

void Main::levelSelectfun() {
    ad_play();
    unload_level();
    goto_and_stop("level");
}

void Main::menubtfun() {
    unload_level();
    goto_and_stop("mainpage");
}

}  // namespace shell
