#include "app/core/engine_commands.h"

#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>

#include "engine/game_mc.h"
#include "engine/level_movie.h"
#include "engine/var.h"

namespace app {

using platform::DisplayPtr;
using platform::Point;

void BareMovieHost::close() {
    if (movie) movie->unload();
    movie.reset();
    if (root) root->remove_from_parent();
    root.reset();
}

namespace {

engine::GameMc* level_game(ScriptPlayer& p) {
    auto m = p.world().level_main ? p.world().level_main() : nullptr;
    return m ? dynamic_cast<engine::GameMc*>(m.get()) : nullptr;
}

std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// One step of a walk: tap `control` on the view `from` to reach `to`.
struct Step {
    std::string from, control, to;
};

std::vector<Step> plan_walk(const engine::LevelData& d, const std::string& start, const std::string& goal, int cframe) {
    std::map<std::string, Step> came;
    std::deque<std::string> todo{start};
    came[start] = {"", "", start};
    auto edges = [&](const std::string& at) {
        std::vector<Step> out;
        const engine::Room* r = d.room(at);
        if (!r) return out;
        auto pos = std::find(d.hubs.begin(), d.hubs.end(), at);
        bool left = false, right = false;
        if (r->type == engine::RoomType::hub && pos != d.hubs.end()) {
            left = pos != d.hubs.begin();
            right = pos + 1 != d.hubs.end();
        }
        if (r->left) left = *r->left;
        if (r->right) right = *r->right;
        if (pos != d.hubs.end()) {
            if (right && pos + 1 != d.hubs.end()) out.push_back({at, "right_btn", *(pos + 1)});
            if (left && pos != d.hubs.begin()) out.push_back({at, "left_btn", *(pos - 1)});
        }
        for (const auto& h : r->hotspots) out.push_back({at, h.name, h.to});
        if ((r->type == engine::RoomType::closeup || r->type == engine::RoomType::subhub) && !r->back.empty())
            out.push_back({at, "back_btn", r->back});
        if (r->type == engine::RoomType::item_view && at == start && cframe >= 17 && cframe <= 52)
            out.push_back({at, "closebtn", "p" + std::to_string(cframe - 16)});
        return out;
    };
    while (!todo.empty()) {
        std::string at = todo.front();
        todo.pop_front();
        if (at == goal) break;
        for (auto& e : edges(at)) {
            if (came.count(e.to)) continue;
            came[e.to] = e;
            todo.push_back(e.to);
        }
    }
    std::vector<Step> path;
    if (!came.count(goal)) return path;
    for (std::string at = goal; at != start; at = came[at].from) path.insert(path.begin(), came[at]);
    return path;
}

std::string do_tap(ScriptPlayer& p, const std::string& path) { return p.run_line("tap " + path); }

}  // namespace

std::shared_ptr<BareMovieHost> register_engine_commands(ScriptPlayer& player) {
    auto host = std::make_shared<BareMovieHost>();
    std::weak_ptr<BareMovieHost> wh = host;

    player.add_command("movie", [wh](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        auto h = wh.lock();
        if (!h) return "no movie host";
        if (a.size() != 1) return "usage: movie FILE";
        std::filesystem::path file = a[0];
        if (file.is_relative() && !std::filesystem::exists(file) && !p.current_file().empty()) {
            auto beside = std::filesystem::path(p.current_file()).parent_path() / file;
            if (std::filesystem::exists(beside)) file = beside;
        }
        h->close();
        auto& w = p.world();
        h->services.reset(new engine::EngineServices{*w.scheduler, *w.stage, *w.sound, nullptr, ""});
        h->root = std::make_shared<platform::Clip>("host");
        h->root->stop();
        auto anim = std::make_shared<platform::Clip>("LoaderAnim");
        anim->stop();
        h->root->add_child(anim);
        auto r = engine::load_level_movie(file.string(), *h->services);
        if (!r.ok()) return "the level movie was refused: " + r.error;
        h->movie = r.movie;
        w.stage->add_child(h->root);
        h->root->add_child(h->movie->root());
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
        return std::abs(now - want) < 1e-9 ? "" : a[0] + " is " + fmt(now);
    });

    player.add_command("visit", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: visit L";
        auto* g = level_game(p);
        if (!g) return "no level is shown";
        std::string goal = a[0];
        if (!g->data().room(goal)) return "the level has no room " + goal;
        for (int hop = 0; hop < 40; ++hop) {
            std::string at = g->current_label();
            if (at == goal) return "";
            auto steps = plan_walk(g->data(), at, goal, static_cast<int>(g->var().number(engine::Var::kCframe)));
            if (steps.empty()) return "no way from " + at + " to " + goal + " through the level's views";
            const Step& s = steps.front();
            if (auto err = do_tap(p, s.control); !err.empty()) return "on " + at + ": " + err;
            // Wait for the move (a flight or a run may hold input first).
            for (int i = 0; i < 300 && g->current_label() == at; ++i) p.world().scheduler->advance_frame();
            if (g->current_label() == at) return "tapping " + s.control + " on " + at + " did not leave it";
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
            return bar->local_to_global({engine::GameMc::kStripX + g->strip_target() + g->slot_of(item.get()).x, 0}).x;
        };
        auto in_view = [&](double x) { return x >= 110 && x <= 670; };
        for (int guard = 0; guard < 3 && !in_view(resting_x()); ++guard) {
            std::string btn = resting_x() > 670 ? "Lbtn" : "Rbtn";
            auto b = bar->child(btn);
            if (!b || !b->takes_input()) return btn + " cannot be used";
            stage.pointer_move(b->stage_bounds().centre());
            for (int i = 0; i < 600 && !in_view(resting_x()); ++i) sched.advance_frame();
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
        Point from = item->stage_bounds().centre();
        Point to = target->stage_bounds().centre();
        auto hit = stage.hit(from);
        if (!hit || !item->contains(hit.get()))
            return a[0] + " is covered in the bar by " + (hit ? "'" + hit->name + "'" : std::string("nothing"));
        // A drag takes a few frames of game time: press, two moves, release.
        stage.pointer_move(from);
        stage.pointer_down(from);
        sched.advance_frame();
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
