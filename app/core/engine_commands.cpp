/*
 * Adds the script verbs and checks that need a level on show. `movie` hangs a loaded level under a
 * host clip and points the world's level_main and app_root hooks at it; the other handlers find
 * the level through level_game(), whoever put it there. For `visit`, WalkMap turns the room tables
 * into a graph held by WalkCache, and the walk repeats a cycle of planning one step, tapping it
 * and waiting for the view to change. Handlers return an empty string on success and a message
 * otherwise, and they wait by advancing the scheduler, so limits are in game frames.
 */
#include "app/core/engine_commands.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/game_mc.h"
#include "engine/level_movie.h"
#include "engine/var.h"

namespace app {

using platform::DisplayPtr;
using platform::Point;

// The movie is unloaded while its host is still in place and services still exists, because the
// movie was loaded with a reference to those services. The pointers are cleared as it goes, so a
// second call does nothing; the destructor and the start of `movie` both rely on that.
void BareMovieHost::close() {
    if (movie) movie->unload();
    movie.reset();
    if (root) root->remove_from_parent();
    root.reset();
}

namespace {

// Null when the world has no level_main hook, when the hook returns nothing, or when the clip is
// not a GameMc. The pointer is borrowed: the shared pointer it came from is released on return, so
// don't keep it beyond the level's life.
engine::GameMc* level_game(ScriptPlayer& p) {
    auto m = p.world().level_main ? p.world().level_main() : nullptr;
    return m ? dynamic_cast<engine::GameMc*>(m.get()) : nullptr;
}

// Default stream formatting gives up to six significant digits and no padding: 3 prints as "3",
// where std::to_string would give "3.000000".
std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// The level's views and the controls between them, numbered once per level
// so that each hop of a walk is a plain breadth-first search.
class WalkMap {
public:
    explicit WalkMap(const engine::LevelData& d) {
        // Rooms are numbered before the edges are built. Asking index() for a label it already
        // knows is a plain lookup, so edges_ keeps its storage while the loop below holds a
        // reference into it.
        for (const auto& [label, r] : d.rooms) index(label);
        for (const auto& [label, r] : d.rooms) {
            int at = index(label);
            auto pos = std::find(d.hubs.begin(), d.hubs.end(), label);
            bool left = false, right = false;
            // By default a hub has an arrow towards each neighbour in d.hubs: with hubs A, B, C, A
            // gets right, B gets both and C gets left. The room's own left and right settings
            // override this, but an arrow still needs a neighbour on that side to become an edge.
            if (r.type == engine::RoomType::hub && pos != d.hubs.end()) {
                left = pos != d.hubs.begin();
                right = pos + 1 != d.hubs.end();
            }
            if (r.left) left = *r.left;
            if (r.right) right = *r.right;
            auto& out = edges_[static_cast<std::size_t>(at)];
            if (pos != d.hubs.end()) {
                if (right && pos + 1 != d.hubs.end()) out.push_back({"right_btn", index(*(pos + 1))});
                if (left && pos != d.hubs.begin()) out.push_back({"left_btn", index(*(pos - 1))});
            }
            for (const auto& h : r.hotspots) out.push_back({h.name, index(h.to)});
            if ((r.type == engine::RoomType::closeup || r.type == engine::RoomType::subhub) && !r.back.empty())
                out.push_back({"back_btn", index(r.back)});
            // No fixed edge is stored for leaving an item view, since its destination varies;
            // first_step() fills that in per walk.
            if (r.type == engine::RoomType::item_view) item_views_.insert(at);
        }
    }

    // The control to tap first on the way from start to goal, on a way of
    // fewest steps; null when there is no way (or start is goal).
    const std::string* first_step(const std::string& start, const std::string& goal, int cframe) const {
        int from = find(start), to = find(goal);
        if (from < 0 || to < 0 || from == to) return nullptr;
        // An item view is left by its close button to the room it was opened
        // from, which only the frame counter knows.
        close_.to = -1;
        // Frames 17 to 52 stand for rooms p1 to p36, so cframe 20 leads back to "p4". If the level
        // has no such room, find() gives -1 and the edge is skipped.
        if (item_views_.count(from) && cframe >= 17 && cframe <= 52) close_.to = find("p" + std::to_string(cframe - 16));
        // The search's lists are kept between walks: a walk plans a step per hop.
        came_.assign(names_.size(), {-1, nullptr});
        todo_.assign(1, from);
        // A first member of -1 means not reached yet. The start is entered as its own predecessor,
        // so no edge can lead back into it.
        came_[static_cast<std::size_t>(from)] = {from, nullptr};
        for (std::size_t next = 0; next < todo_.size(); ++next) {
            int at = todo_[next];
            if (at == to) break;
            auto visit = [&](const Edge& e) {
                // The first arrival at a view is kept. Views are taken in order of distance, so
                // that arrival is on a shortest way; among equal ways the edge listed earlier
                // wins.
                if (e.to < 0 || came_[static_cast<std::size_t>(e.to)].first >= 0) return;
                came_[static_cast<std::size_t>(e.to)] = {at, &e};
                todo_.push_back(e.to);
            };
            for (const auto& e : edges_[static_cast<std::size_t>(at)]) visit(e);
            // The close button counts from the start view alone, because the frame counter
            // describes where the player is now, not a view further along the way.
            if (at == from) visit(close_);
        }
        if (came_[static_cast<std::size_t>(to)].first < 0) return nullptr;
        // Back from the goal to the view entered from start.
        int at = to;
        while (came_[static_cast<std::size_t>(at)].first != from) at = came_[static_cast<std::size_t>(at)].first;
        // For a way A to B to C, came_ holds B for C and A for B, so the loop stops at B and the
        // control from A to B is returned. The string belongs to this map, so the pointer lasts
        // until the map is rebuilt.
        return &came_[static_cast<std::size_t>(at)].second->control;
    }

private:
    struct Edge {
        std::string control;
        int to;
    };
    // A label's number is its position in both names_ and edges_, so the two must grow together.
    int index(const std::string& label) {
        auto [it, added] = numbers_.try_emplace(label, static_cast<int>(names_.size()));
        if (added) {
            names_.push_back(label);
            edges_.emplace_back();
        }
        return it->second;
    }
    int find(const std::string& label) const {
        auto it = numbers_.find(label);
        return it == numbers_.end() ? -1 : it->second;
    }

    std::unordered_map<std::string, int> numbers_;
    std::vector<std::string> names_;
    std::vector<std::vector<Edge>> edges_;
    std::set<int> item_views_;
    // A member rather than a local of first_step(), since came_ stores its address and the
    // returned pointer may refer to its control string.
    mutable Edge close_{"closebtn", -1};
    mutable std::vector<std::pair<int, const Edge*>> came_;
    mutable std::vector<int> todo_;
};

// The walk map of the level on show, rebuilt when another level comes up.
struct WalkCache {
    std::weak_ptr<platform::DisplayObject> main;
    const engine::LevelData* data = nullptr;
    std::optional<WalkMap> map;

    const WalkMap& of(const DisplayPtr& level_main, const engine::LevelData& d) {
        // Both the data address and the main clip must match, as a later level could reuse a freed
        // address. The clip is held weakly so that the cache does not keep an old level alive, and
        // an expired one compares unequal to the clip on show.
        if (!map || data != &d || main.lock() != level_main) {
            map.emplace(d);
            data = &d;
            main = level_main;
        }
        return *map;
    }
};

std::string do_tap(ScriptPlayer& p, const std::string& path) { return p.run_line("tap " + path); }

}  // namespace

std::shared_ptr<BareMovieHost> register_engine_commands(ScriptPlayer& player) {
    auto host = std::make_shared<BareMovieHost>();
    // The handlers hold the host weakly, leaving its lifetime to the caller: once the returned
    // pointer is dropped, `movie` answers "no movie host" and the world hooks return null.
    std::weak_ptr<BareMovieHost> wh = host;

    player.add_command("movie", [wh](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        auto h = wh.lock();
        if (!h) return "no movie host";
        if (a.size() != 1) return "usage: movie FILE";
        std::filesystem::path file = a[0];
        // A relative name is tried against the working directory first, then beside the running
        // script. If neither exists it goes to the loader unchanged, which then reports the
        // failure.
        if (file.is_relative() && !std::filesystem::exists(file) && !p.current_file().empty()) {
            auto beside = std::filesystem::path(p.current_file()).parent_path() / file;
            if (std::filesystem::exists(beside)) file = beside;
        }
        // The previous movie has to go before services is replaced below, because it was given a
        // reference to the old ones.
        h->close();
        auto& w = p.world();
        h->services.reset(new engine::EngineServices{*w.scheduler, *w.stage, *w.sound, nullptr, ""});
        h->root = std::make_shared<platform::Clip>("host");
        h->root->stop();
        auto anim = std::make_shared<platform::Clip>("LoaderAnim");
        anim->stop();
        h->root->add_child(anim);
        // Loading comes before the host joins the stage, so a refused movie leaves nothing on
        // show.
        auto r = engine::load_level_movie(file.string(), *h->services);
        if (!r.ok()) return "the level movie was refused: " + r.error;
        h->movie = r.movie;
        w.stage->add_child(h->root);
        h->root->add_child(h->movie->root());
        // The hooks ask the host on each call instead of capturing the clip, so they follow a
        // later `movie` and give null after close().
        w.level_main = [wh]() -> DisplayPtr {
            auto hh = wh.lock();
            return hh && hh->movie ? hh->movie->main_clip() : nullptr;
        };
        w.app_root = [wh]() -> DisplayPtr {
            auto hh = wh.lock();
            return hh ? hh->root : nullptr;
        };
        p.wait_ms(5);
        return "";
    });

    auto flag_check = [](bool want) {
        return [want](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
            if (a.size() != 1) return want ? "usage: expect flag NAME" : "usage: expect !flag NAME";
            auto* g = level_game(p);
            if (!g) return "no level is shown";
            // An undeclared name fails for both forms; otherwise a misspelt flag would let `expect
            // !flag` pass.
            if (!g->var().has_flag(a[0])) return "the level declares no flag '" + a[0] + "'";
            bool v = g->var().get(a[0]);
            if (v == want) return "";
            return "flag " + a[0] + " is " + (v ? "true" : "false");
        };
    };
    player.add_expectation("flag", flag_check(true));
    player.add_expectation("!flag", flag_check(false));
    player.add_expectation("var", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 2) return "usage: expect var NAME VALUE";
        auto* g = level_game(p);
        if (!g) return "no level is shown";
        engine::Var& v = g->var();
        if (v.has_flag(a[0])) {
            std::string now = v.get(a[0]) ? "true" : "false";
            return now == a[1] ? "" : a[0] + " is " + now;
        }
        if (!v.has_number(a[0])) return "the level declares no field '" + a[0] + "'";
        double want = 0;
        try {
            want = std::stod(a[1]);
        } catch (...) {
            return "usage: expect var NAME VALUE (a number)";
        }
        double now = v.number(a[0]);
        // The tolerance absorbs rounding: a field computed as 0.1 + 0.2 still equals a wanted 0.3.
        return std::abs(now - want) < 1e-9 ? "" : a[0] + " is " + fmt(now);
    });

    player.add_command("visit", [walks = std::make_shared<WalkCache>()](ScriptPlayer& p,
                                                                        const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: visit L";
        auto* g = level_game(p);
        if (!g) return "no level is shown";
        const WalkMap& walk = walks->of(p.world().level_main(), g->data());
        std::string goal = a[0];
        if (!g->data().room(goal)) return "the level has no room " + goal;
        // The way is planned afresh from the view actually reached, so a tap that leads somewhere
        // unexpected is corrected on the next turn. The limit ends a walk that keeps circling.
        for (int hop = 0; hop < 40; ++hop) {
            std::string at = g->current_label();
            if (at == goal) return "";
            const std::string* step = walk.first_step(at, goal, static_cast<int>(g->var().number(engine::Var::kCframe)));
            if (!step) return "no way from " + at + " to " + goal + " through the level's views";
            const std::string control = *step;  // the search's lists are reused by the next hop
            if (auto err = do_tap(p, control); !err.empty()) return "on " + at + ": " + err;
            // Wait for the move (a flight or a run may hold input first).
            for (int i = 0; i < 300 && g->current_label() == at; ++i) p.world().scheduler->advance_frame();
            if (g->current_label() == at) return "tapping " + control + " on " + at + " did not leave it";
        }
        return "gave up walking to " + goal;
    });

    player.add_command("drag", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 2) return "usage: drag ITEM PATH";
        auto* g = level_game(p);
        if (!g) return "no level is shown";
        auto& stage = *p.world().stage;
        auto& sched = *p.world().scheduler;
        DisplayPtr item;
        // As a player would: wait for the bar to come to rest after the
        // previous drop (gaps closing, an item flying in) and for input.
        auto settled = [&]() -> std::string {
            // Looked up again on each poll, so `item` reflects the bar as it is when the wait
            // ends; the null test after the wait uses it to tell a missing item from a bar that
            // never settled.
            item = nullptr;
            for (auto& it : g->inventory())
                if (it->name == a[0]) item = it;
            if (!item) return "not in the bar";
            if (!g->bar_settled()) return "the bar is still moving";
            if (!p.world().input_on()) return "input is switched off";
            return "";
        };
        if (auto err = p.wait_until(settled, a[0] + " could not be taken from the bar"); !err.empty()) {
            bool missing = !item;
            return missing ? a[0] + " is not in the inventory bar" : err;
        }
        auto bar = g->child("invMc");
        if (!bar) return "no inventory bar";
        // Where the item will rest once the strip has glided to its target.
        auto resting_x = [&] {
            // Uses the strip's target, not its present position, so scrolling can stop as soon as
            // the item is bound to end up in view.
            return bar->local_to_global({engine::GameMc::kStripX + g->strip_target() + g->slot_of(item.get()).x, 0}).x;
        };
        auto in_view = [&](double x) { return x >= 110 && x <= 670; };
        for (int guard = 0; guard < 3 && !in_view(resting_x()); ++guard) {
            // An item resting right of 670 needs the strip moved left, hence Lbtn; one left of 110
            // needs Rbtn. Hovering does the scrolling, with no press.
            std::string btn = resting_x() > 670 ? "Lbtn" : "Rbtn";
            auto b = bar->child(btn);
            if (!b || !b->takes_input()) return btn + " cannot be used";
            stage.pointer_move(b->stage_bounds().centre());
            for (int i = 0; i < 600 && !in_view(resting_x()); ++i) sched.advance_frame();
            // Takes the pointer off the button before waiting for the strip to settle, since
            // `settled` cannot pass while the bar moves.
            stage.pointer_move({400, 200});
            if (auto err = p.wait_until(settled, a[0] + " could not be scrolled into view"); !err.empty()) return err;
        }
        if (!in_view(resting_x())) return a[0] + " could not be scrolled into view";
        DisplayPtr target;
        auto target_shown = [&]() -> std::string {
            target = p.resolve(a[1]);
            if (!target) return "not found";
            return why_not_seen(*target, stage);
        };
        if (auto err = p.wait_until(target_shown, a[1] + " never showed"); !err.empty()) return err;
        // Both centres are measured after the last wait, with no game time in between, so the
        // press lands where the item is now.
        Point from = item->stage_bounds().centre();
        Point to = target->stage_bounds().centre();
        auto hit = stage.hit(from);
        if (!hit || !item->contains(hit.get()))
            return a[0] + " is covered in the bar by " + (hit ? "'" + hit->name + "'" : std::string("nothing"));
        // A drag takes a few frames of game time: press, two moves, release.
        stage.pointer_move(from);
        stage.pointer_down(from);
        sched.advance_frame();
        // A halfway move gives the drag an intermediate position: from (120, 440) to (400, 200) it
        // passes (260, 320).
        stage.pointer_move({(from.x + to.x) / 2, (from.y + to.y) / 2});
        sched.advance_frame();
        stage.pointer_move(to);
        sched.advance_frame();
        stage.pointer_up(to);
        sched.advance(1);
        sched.advance_frame();
        return "";
    });
    return host;
}

}  // namespace app
