// A random-input soak in every built level, inside the whole app: taps at
// random points and on random controls, presses, drags of bar items onto
// random places, the back key and long waits, on the virtual clock. After
// every step:
//   - input is on again whenever nothing plays (no tween, delay or playing clip),
//   - every item in the inventory bar is taken and not yet placed, once
//     (placed by its own `_hitted` flag, unless an any-of rule names the flag),
//   - within one game no flag goes from true back to false,
//   - the coin balance is not negative.
// A crash or a sanitizer report fails the run. The seed (ESCAPE_SOAK_SEED,
// fixed by default) and the step are printed on failure; ESCAPE_SOAK_STEPS
// sets the steps per level (default 500; run far longer by hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "engine/game_mc.h"
#include "engine/level_movie.h"
#include "engine/var.h"
#include "robust_rig.h"
#include "shell/main_clip.h"
#include "shell/sqlite_store.h"

namespace robust {
namespace {

using platform::DisplayObject;
using platform::DisplayPtr;
using platform::Point;

long env_or(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

void collect_controls(const DisplayPtr& o, std::vector<DisplayPtr>& out) {
    if (!o->visible) return;
    if (o->has_listeners(platform::EventType::press) || o->has_listeners(platform::EventType::click)) out.push_back(o);
    if (!o->mouse_children) return;
    for (const auto& c : o->children()) collect_controls(c, out);
}

bool in_any_of(const engine::GameMc& g, const std::string& item) {
    for (const auto& rule : g.data().drops)
        if (rule.accept == engine::DropRule::Accept::any_of &&
            std::find(rule.any_of.begin(), rule.any_of.end(), item) != rule.any_of.end())
            return true;
    return false;
}

class Soak {
public:
    // With a playthrough script, the run starts where a random number of the
    // script's lines lead (deep into the level); without, on the level's first view.
    Soak(int level, std::uint32_t seed, fs::path script = {}) : level_(level), rng_(seed), script_(std::move(script)) {
        host_.player().add_command("shot", [](app::ScriptPlayer&, const std::vector<std::string>&) { return std::string(); });
        // A player with coins to spare, so that locked levels can be entered too.
        auto store = shell::SqliteStore::open(saves_.path(), "room1");
        store->set("coinPoint", std::int64_t{100000});
        store->flush();
        start_app_ = "app \"" + saves_.path().string() + "\"";
    }

    // "" when every step kept every rule, else what broke, where, and the last steps.
    std::string run(long steps) {
        if (!script_.empty()) {
            start_from_script();
        } else if (auto e = robust::run(host_, start_app_); !e.empty()) {
            return e;
        }
        for (long step = 0; step < steps; ++step) {
            step_ = step;
            if (auto e = ensure_in_level(); !e.empty()) return fail(e);
            act();
            if (auto e = check(); !e.empty()) return fail(e);
        }
        return "";
    }
    // What the run reached, for the log: entries into the level, views seen, most flags set, items picked.
    std::string summary() const {
        std::ostringstream o;
        o << "level " << level_ << ": " << step_ + 1 << " steps, " << entries_ << " entries, " << views_.size()
          << " views, up to " << most_flags_ << " flags set, " << items_.size() << " items picked";
        return o.str();
    }

private:
    std::string fail(const std::string& what) {
        std::ostringstream o;
        o << "level " << level_ << ", step " << step_ << ": " << what << "\n  last steps:";
        for (const auto& s : trail_) o << "\n    " << s;
        return o.str();
    }
    void note(const std::string& s) {
        trail_.push_back(s);
        if (trail_.size() > 12) trail_.pop_front();
    }

    shell::Main* app() { return host_.shell().main().get(); }
    engine::GameMc* game() {
        auto& w = host_.player().world();
        auto lm = w.level_main ? w.level_main() : nullptr;
        return lm ? dynamic_cast<engine::GameMc*>(lm.get()) : nullptr;
    }
    platform::Scheduler& sch() { return host_.scheduler(); }
    platform::Stage& stage() { return host_.stage(); }

    void start_from_script() {
        std::ifstream in(script_);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        std::size_t cut = static_cast<std::size_t>(pick(static_cast<int>(lines.size()) + 1));
        std::string prefix;
        for (std::size_t i = 0; i < cut; ++i) prefix += lines[i] + "\n";
        note("first " + std::to_string(cut) + " lines of " + script_.filename().string());
        // A playthrough line that fails here is the level tests' to report; the soak goes on from there.
        if (auto f = host_.player().run_text(prefix, script_.string())) note("the script stopped: " + f->message);
    }

    // Random input may leave the level (options panel, back key): go back in, as a player would.
    std::string ensure_in_level() {
        if (!app()) {
            if (game()) return "";  // a level movie on its own, without the app
            if (!script_.empty()) {
                note("movie level-" + std::to_string(level_));
                return robust::run(host_, "movie \"" + engine::level_movie_path(ESCAPE_DATA_DIR, level_) + "\"");
            }
            note("app ended; started again");
            if (auto e = robust::run(host_, start_app_); !e.empty()) return e;
        }
        if (app()->screen() == "game" && game()) return "";
        note("level " + std::to_string(level_) + " (from " + app()->screen() + ")");
        ++entries_;
        // A dialog of the shell may cover the way back; let it be and close what can be closed.
        std::string e = robust::run(host_, "level " + std::to_string(level_));
        if (!e.empty()) {
            // The back key's exit dialog or a panel may stand in the way: start the app afresh.
            note("could not go back in (" + e + "); app started again");
            if (auto e2 = robust::run(host_, start_app_); !e2.empty()) return e2;
            if (auto e3 = robust::run(host_, "level " + std::to_string(level_)); !e3.empty()) return e3;
        }
        return "";
    }

    Point random_point() {
        std::uniform_real_distribution<double> x(0, 800), y(0, 480);
        return {x(rng_), y(rng_)};
    }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    static std::string at(Point p) {
        std::ostringstream o;
        o << static_cast<int>(p.x) << "," << static_cast<int>(p.y);
        return o.str();
    }

    // Controls a tap at their centre would reach (nothing covers them).
    std::vector<DisplayPtr> reachable(const DisplayPtr& root) {
        std::vector<DisplayPtr> all, out;
        collect_controls(root, all);
        for (const auto& c : all) {
            Point p = c->stage_bounds().centre();
            auto hit = stage().hit(p);
            if (hit && (hit == c || c->contains(hit.get()))) out.push_back(c);
        }
        return out;
    }

    void tap_control(const DisplayPtr& root) {
        std::vector<DisplayPtr> controls = reachable(root);
        if (controls.empty()) return;
        auto c = controls[static_cast<std::size_t>(pick(static_cast<int>(controls.size())))];
        Point p = c->stage_bounds().centre();
        note("tap " + c->name + " at " + at(p));
        host_.player().tap_at(p);
    }

    // Mostly the level's own controls, where the puzzles are; now and then
    // anything, the shell's bar and panels included.
    void act() {
        int r = pick(100);
        if (r < 45) {
            if (auto* g = game()) tap_control(g->self());
        } else if (r < 55) {
            tap_control(stage().self());
        } else if (r < 70) {
            Point p = random_point();
            note("tap " + at(p));
            host_.player().tap_at(p);
        } else if (r < 85) {
            drag_item();
        } else if (r < 88) {
            Point a = random_point(), b = random_point();
            note("press " + at(a) + " release " + at(b));
            stage().pointer_down(a);
            sch().advance(pick(600));
            stage().pointer_move(b);
            stage().pointer_up(b, true);
        } else if (r < 91) {
            note("back key");
            if (host_.player().world().back_key) host_.player().world().back_key();
            sch().advance(50);
        } else if (r < 92) {
            note("pointer leaves the stage");
            stage().pointer_leave();
        } else {
            int ms = r < 98 ? pick(3000) : 5000 + pick(60000);
            note("wait " + std::to_string(ms));
            sch().advance(ms);
        }
        sch().advance(1);
    }

    void drag_item() {
        auto* g = game();
        if (!g || g->inventory().empty()) return;
        std::vector<DisplayPtr> visible;
        for (const auto& it : g->inventory())
            if (it->takes_input() && stage().area().contains(it->stage_bounds().centre())) visible.push_back(it);
        if (visible.empty()) return;
        auto item = visible[static_cast<std::size_t>(pick(static_cast<int>(visible.size())))];
        Point from = item->stage_bounds().centre();
        Point to = random_point();
        if (pick(2) == 0) {
            std::vector<DisplayPtr> controls;
            collect_controls(g->self(), controls);  // drop places need no listener of their own
            for (const auto& c : g->children())
                if (c->visible) controls.push_back(c);
            if (!controls.empty())
                to = controls[static_cast<std::size_t>(pick(static_cast<int>(controls.size())))]->stage_bounds().centre();
        }
        note("drag " + item->name + " to " + at(to));
        stage().pointer_down(from);
        sch().advance_frame();
        for (int k = 1; k <= 5; ++k) {
            stage().pointer_move({from.x + (to.x - from.x) * k / 5, from.y + (to.y - from.y) * k / 5});
            sch().advance_frame();
        }
        stage().pointer_up(to, true);
    }

    std::string check() {
        auto* m = app();
        if (m && m->progress().coinPoint < 0) return "the coin balance is " + std::to_string(m->progress().coinPoint);
        auto* g = game();
        if (!g) {
            seen_ = nullptr;
            return "";
        }
        auto& world = host_.player().world();
        if (!world.busy() && !world.input_on()) return "nothing plays, yet input is off on " + g->current_label();
        engine::Var& var = g->var();
        std::set<std::string> names;
        for (const auto& it : g->inventory()) {
            if (!names.insert(it->name).second) return "the bar holds " + it->name + " twice";
            if (var.has_flag(it->name + "_taken") && !var.get(it->name + "_taken"))
                return "the bar holds " + it->name + " but " + it->name + "_taken is false";
            // An item that an any-of rule accepts may share its name's flag with
            // a stage ("coin3_hitted": the third coin placed, whichever it was).
            if (var.has_flag(it->name + "_hitted") && var.get(it->name + "_hitted") && !in_any_of(*g, it->name))
                return "the bar holds " + it->name + " though it was placed (" + it->name + "_hitted)";
        }
        // Flags only go from false to true within one game; a new load, or play
        // again (which resets them on its way back through the title), starts afresh.
        bool in_play = g->current_label().rfind("p", 0) == 0;
        if (seen_ != g || game_number_ != g->game_number() || !in_play) {
            seen_ = g;
            game_number_ = g->game_number();
            flags_.clear();
        }
        views_.insert(g->current_label());
        for (const auto& it : g->inventory()) items_.insert(it->name);
        int set_now = 0;
        for (const auto& f : var.flag_names()) {
            if (f == engine::Var::kPause) continue;  // pause goes on and off by design
            bool now = var.get(f);
            set_now += now;
            auto it = flags_.find(f);
            if (it != flags_.end() && it->second && !now) return "flag " + f + " went from true back to false";
            flags_[f] = now;
        }
        most_flags_ = std::max(most_flags_, set_now);
        return "";
    }

    int level_;
    std::mt19937 rng_;
    fs::path script_;
    TempDir saves_{"soak-saves"};
    std::string start_app_;
    app::HeadlessHost host_;
    long step_ = 0;
    int entries_ = 0;
    std::deque<std::string> trail_;
    const engine::GameMc* seen_ = nullptr;
    int game_number_ = -1;
    std::map<std::string, bool> flags_;
    std::set<std::string> views_, items_;
    int most_flags_ = 0;
};

class SoakLevel : public ::testing::TestWithParam<int> {};

TEST_P(SoakLevel, RandomInputKeepsEveryRule) {
    auto seed = static_cast<std::uint32_t>(env_or("ESCAPE_SOAK_SEED", 20261227));
    long steps = env_or("ESCAPE_SOAK_STEPS", 500);
    auto old = platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    Soak soak(GetParam(), seed + static_cast<std::uint32_t>(GetParam()));
    std::string problem = soak.run(steps);
    std::printf("soak %s\n", soak.summary().c_str());
    platform::set_log_sink(old);
    EXPECT_EQ(problem, "") << "seed " << seed << " (ESCAPE_SOAK_SEED=" << seed << ")";
}

// From a random point of the level's scripted playthrough: states a random
// walk seldom reaches (a full bar, half-solved puzzles, the game over).
class SoakFromPlaythrough : public ::testing::TestWithParam<int> {};

fs::path playthrough_of(int n) {
    char prefix[4];
    std::snprintf(prefix, sizeof prefix, "%02d-", n);
    for (const auto& d : fs::directory_iterator(fs::path(ESCAPE_SOURCE_DIR) / "levels"))
        if (d.path().filename().string().rfind(prefix, 0) == 0 && fs::exists(d.path() / "playthrough.play"))
            return d.path() / "playthrough.play";
    return {};
}

TEST_P(SoakFromPlaythrough, RandomInputKeepsEveryRule) {
    fs::path script = playthrough_of(GetParam());
    if (script.empty()) GTEST_SKIP() << "level " << GetParam() << " has no playthrough script";
    auto seed = static_cast<std::uint32_t>(env_or("ESCAPE_SOAK_SEED", 20261227));
    long steps = env_or("ESCAPE_SOAK_STEPS", 500);
    long runs = std::max<long>(1, steps / 100);  // several cuts of the script, 100 random steps from each
    auto old = platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    for (long r = 0; r < runs; ++r) {
        auto run_seed = seed + static_cast<std::uint32_t>(GetParam() * 1000 + r);
        Soak soak(GetParam(), run_seed, script);
        std::string problem = soak.run(100);
        EXPECT_EQ(problem, "") << "seed " << seed << " run " << r << " (ESCAPE_SOAK_SEED=" << seed << ")";
        if (!problem.empty()) break;
        if (r + 1 == runs) std::printf("soak from the script, last run: %s\n", soak.summary().c_str());
    }
    platform::set_log_sink(old);
}

std::vector<int> soaked_levels() {
    std::vector<int> out;
    for (const auto& [n, path] : built_levels()) out.push_back(n);
    return out;
}

std::string level_name(const ::testing::TestParamInfo<int>& i) { return "level_" + std::to_string(i.param); }

INSTANTIATE_TEST_SUITE_P(Levels, SoakLevel, ::testing::ValuesIn(soaked_levels()), level_name);

std::vector<int> scripted_levels() {
    std::vector<int> out;
    for (const auto& [n, path] : built_levels())
        if (!playthrough_of(n).empty()) out.push_back(n);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, SoakFromPlaythrough, ::testing::ValuesIn(scripted_levels()), level_name);

}  // namespace
}  // namespace robust
