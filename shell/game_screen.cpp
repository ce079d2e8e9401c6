// Main: the game screen: loading the level movie, the per-frame watch,
// completion, unloading, the in-game bar and the options panel.
#include <algorithm>
#include <array>
#include <string_view>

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
    watch_ = {};
    hint_check_ = {};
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

namespace {
using Found = const platform::DisplayPtr*;

// The first child of `parent` named `names[i]`, for each i, as a look-up by
// name finds it (null when there is none): one pass over the children.
template <std::size_t N>
std::array<Found, N> first_named(const platform::DisplayObject* parent, const std::array<std::string_view, N>& names) {
    std::array<Found, N> found{};
    if (!parent) return found;
    std::size_t left = N;
    for (const auto& c : parent->children()) {
        const std::string_view name = c->name;
        for (std::size_t i = 0; i < N; ++i) {
            if (found[i] || name != names[i]) continue;
            found[i] = &c;
            --left;
            break;
        }
        if (left == 0) break;
    }
    return found;
}

const platform::DisplayObject* object(Found p) { return p ? p->get() : nullptr; }

const platform::DisplayPtr& or_none(Found p) {
    static const platform::DisplayPtr none;
    return p ? *p : none;
}
}  // namespace

Main::WatchRefs& Main::watch_refs() {
    auto tree = platform::DisplayObject::tree_generation();
    if (watch_.found && watch_.tree == tree) return watch_;
    auto root = movie_->root();
    // The tree changed somewhere (mostly in the level's rooms): what the watch
    // reads is looked up again, the app's and the bar's children walked once each.
    auto app = first_named<2>(this, {"optionbt", "hintboxpanel"});
    auto bar = first_named<2>(object(app[0]), {"hint_mc", "mc"});
    auto mc = first_named<1>(object(bar[1]), {"totmc"});
    watch_.hint.set(or_none(bar[0]));
    watch_.coins.set(or_none(mc[0]));
    watch_.panel.set(or_none(app[1]));
    auto game_mc = root ? root->child("gameMc") : nullptr;
    // Another level clip may stand there now; the same one keeps its label.
    if (game_mc.get() != watch_.game_mc.get()) watch_.label_frame = 0;
    watch_.game_mc.set(game_mc);
    watch_.tree = tree;
    watch_.found = true;
    return watch_;
}

// What hintcheckfun() would find, without its searches when nothing it looks
// at moved since it last ran: the same panel and picture clip, room, level
// page and picture. A change elsewhere in the tree (the level's own rooms)
// only costs a look at whether the panel still holds the same picture clip.
bool Main::hint_for_room(const std::string& room) {
    auto panel = watch_.panel.get_clip();
    auto ss = hint_check_.ss.get_clip();
    auto same_room = [&] {
        if (hint_check_.room_read == watch_.room) return true;
        if (hint_check_.room != room) return false;
        hint_check_.room_read = watch_.room;
        return true;
    };
    auto same_pictures = [&] {
        auto tree = platform::DisplayObject::tree_generation();
        if (hint_check_.tree == tree) return true;
        if (panel->child("ss").get() != hint_check_.ss.obj) return false;
        hint_check_.tree = tree;
        return true;
    };
    if (hint_check_.valid && panel && ss && panel == hint_check_.panel && !panel->playing() &&
        panel->current_frame() == std::clamp(lev_, 1, kLevels) && !ss->playing() &&
        ss->current_frame() == hint_check_.ss_frame && ss->total_frames() == hint_check_.ss_frames && same_room() &&
        same_pictures()) {
        mycheckpanel = hint_check_.found ? 1 : 0;
        return hint_check_.found;
    }
    mycheckpanel = 0;
    // The watch found the panel and read the room on this tree: hintcheckfun()
    // without looking them up again.
    bool found = panel && show_hint_of(*panel, room);
    hint_check_ = {};
    auto now_ss = panel ? panel->child("ss") : nullptr;
    if (auto c = now_ss ? now_ss->as_clip() : nullptr) {
        hint_check_.tree = platform::DisplayObject::tree_generation();
        hint_check_.valid = true;
        hint_check_.room_read = watch_.room;
        hint_check_.room = room;
        hint_check_.panel = panel;
        hint_check_.ss.set(now_ss);
        hint_check_.ss_frame = c->current_frame();
        hint_check_.ss_frames = c->total_frames();
        hint_check_.found = found;
    }
    return found;
}

void Main::checkLastFrame() {
    if (!movie_ || !movie_shown_) return;
    WatchRefs& refs = watch_refs();
    auto hint = refs.hint.get();
    auto main_clip = refs.game_mc.get_clip();
    if (!main_clip) {
        if (hint) hint->visible = false;
        return;
    }
    // A level's labels are set when it is built: the label changes only with the frame.
    if (refs.label_frame != main_clip->current_frame()) {
        refs.label = main_clip->current_label();
        refs.label_frame = main_clip->current_frame();
        refs.game_over = refs.label == "gover";
        refs.ended = refs.label == "end";
        ++refs.room;
    }
    bool game_over = refs.game_over, ended = refs.ended;
    bool found = hint_for_room(refs.label);
    if (hint) hint->visible = found;
    if (auto t = refs.coins.get()) t->visible = true;
    // The game-over screen already counts: a player who plays again instead
    // of going on is recorded all the same.
    if (game_over && !completion_recorded_) record_completion();
    if (ended) {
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
    watch_ = {};
    hint_check_ = {};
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
