/*
 * Runs test scripts against the game by splitting lines into words, looking up the verb and
 * calling its handler, with time moving just as far as handlers advance the scheduler. run_file()
 * feeds run_text(), which sends lines through run_line() to run_tokens() and stops at the first
 * non-empty error. Handlers find display objects with resolve(), judge their visibility with
 * why_not_seen() and poll through wait_for(). Ordinary commands also record which part of the
 * sound log they produced; passive commands and expectations leave that record alone, so several
 * checks can examine the same command.
 */
#include "app/core/script_player.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/tween.h"

namespace app {

using platform::DisplayPtr;
using platform::Point;

namespace {

// Game milliseconds, not real time. The messages spell out "10 s", so they have to change along
// with these values.
constexpr std::int64_t kFindTimeoutMs = 10000;
constexpr std::int64_t kIdleTimeoutMs = 10000;

// The whole word must be a number: "12" passes, while "12px" stops after two characters and fails.
// std::stod throws on an empty or out-of-range word, which also gives false. `out` may have been
// written even when the result is false.
bool parse_number(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

std::string fmt(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

// Looks below `o`, not at `o` itself. A hidden child is skipped with its whole subtree, and a
// one-frame clip does not count as playing because it has nothing to advance to.
bool any_playing_clip(const platform::DisplayObject& o) {
    for (const auto& c : o.children()) {
        if (!c->visible) continue;
        if (auto* clip = c->as_clip(); clip && clip->playing() && clip->total_frames() > 1) return true;
        if (any_playing_clip(*c)) return true;
    }
    return false;
}

bool meets_stage(const platform::Rect& b, const platform::Stage& st) {
    platform::Rect area = st.area();
    // Bounds without area cannot overlap anything in a useful sense, so an empty object is judged
    // as a point at its corner.
    if (b.w <= 0 || b.h <= 0) return area.contains({b.x, b.y});
    return b.intersects(area);
}

// A mask's window on the stage.
platform::Rect mask_on_stage(const platform::DisplayObject& o) {
    const platform::Rect& m = *o.mask;
    Point a = o.local_to_global({m.x, m.y}), b = o.local_to_global({m.right(), m.bottom()});
    // A negative scale can swap the corners, so they are put in order: x values of 300 and 100
    // give a left edge of 100 and a width of 200.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

// why_not_seen, handing out the stage bounds it measured (when it got that far).
std::string why_not_seen(const platform::DisplayObject& o, const platform::Stage& stage, platform::Rect& b) {
    // `b` is left untouched on this return, so callers may use it only after an empty result or a
    // later reason. The cast is there because stage() is not callable on a const object; nothing
    // is changed through it.
    if (!o.shown() || !const_cast<platform::DisplayObject&>(o).stage()) return "not shown";
    b = o.stage_bounds();
    if (!meets_stage(b, stage)) return "off the stage";
    // An object's own mask is already in its bounds; its ancestors' are not.
    for (const platform::DisplayObject* a = o.parent(); a; a = a->parent()) {
        if (!a->mask) continue;
        platform::Rect w = mask_on_stage(*a);
        bool seen = (b.w <= 0 || b.h <= 0) ? w.contains({b.x, b.y}) : b.intersects(w);
        if (!seen) return "masked";
    }
    return "";
}

}  // namespace

// An empty result means the object can be seen. The `shows` expectation compares the texts "not
// shown" and "masked" literally, so rewording them changes its messages.
std::string why_not_seen(const platform::DisplayObject& o, const platform::Stage& stage) {
    platform::Rect b;
    return why_not_seen(o, stage, b);
}

std::string ScriptFailure::describe() const {
    std::ostringstream o;
    o << file << ":" << line << ": " << command << "\n  " << message;
    return o.str();
}

ScriptPlayer::ScriptPlayer(PlayWorld world) : world_(std::move(world)) {
    // Hooks the caller left empty get defaults here. These capture `this` and live inside the
    // player, so the object must stay at its address.
    if (!world_.input_on) {
        world_.input_on = [this] {
            auto m = world_.level_main ? world_.level_main() : nullptr;
            if (!m) return true;
            // Input counts as off when the level or any ancestor blocks its children, or when the
            // level itself is not mouse enabled. With no level there is nothing to block it.
            for (const platform::DisplayObject* o = m.get(); o; o = o->parent())
                if (!o->mouse_children) return false;
            return m->mouse_enabled;
        };
    }
    if (!world_.busy) {
        world_.busy = [this] {
            // Running tweens, pending delays and visible playing clips below the level each count
            // as busy. The first two are checked without a level too.
            if (world_.scheduler->tweens().count() > 0) return true;
            if (world_.scheduler->pending_delays() > 0) return true;
            auto m = world_.level_main ? world_.level_main() : nullptr;
            return m && any_playing_clip(*m);
        };
    }
    register_builtins();
}

// Registering a verb again replaces the earlier handler. The flag marks it as not passive, so
// run_tokens() records its sounds and calls the after-command hook.
void ScriptPlayer::add_command(const std::string& verb, Command fn) {
    commands_[verb] = {std::move(fn), false};
}

void ScriptPlayer::add_passive_command(const std::string& verb, Command fn) {
    commands_[verb] = {std::move(fn), true};
}
void ScriptPlayer::add_expectation(const std::string& what, Command fn) { expectations_[what] = std::move(fn); }

// Quotes group words only when they open one: `expect text title "Level 2"` gives four words, the
// last being Level 2 without its quotes. There is no escape for a quote inside, and "" gives an
// empty word.
std::vector<std::string> ScriptPlayer::split(const std::string& line) {
    // The blanks of the C locale, tested inline: a script line is split per command.
    auto blank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    std::vector<std::string> out;
    out.reserve(4);  // a verb and a few arguments
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i >= line.size()) break;
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            // An unclosed quote takes the rest of the line; `i` then ends up past the end, which
            // finishes the loop.
            if (end == std::string::npos) end = line.size();
            out.emplace_back(line, i + 1, end - i - 1);
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && !blank(line[end])) ++end;
            out.emplace_back(line, i, end - i);
            i = end;
        }
    }
    return out;
}

std::optional<ScriptFailure> ScriptPlayer::run_text(const std::string& text, const std::string& name) {
    // Kept so that handlers can find files relative to the running script, as `movie` does.
    file_ = name;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so a failure carries the line's true
        // number in the script. A '#' starts a comment only as the first non-blank character.
        ++n;
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string trimmed = line.substr(first);
        while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == ' ' || trimmed.back() == '\t'))
            trimmed.pop_back();
        std::string err = run_line(trimmed);
        if (!err.empty()) return ScriptFailure{name, n, trimmed, err};
    }
    return std::nullopt;
}

std::optional<ScriptFailure> ScriptPlayer::run_file(const std::string& path) {
    std::ifstream f(path);
    if (!f) return ScriptFailure{path, 0, "", "cannot open the script file"};
    std::stringstream ss;
    ss << f.rdbuf();
    return run_text(ss.str(), path);
}

std::string ScriptPlayer::run_line(const std::string& line) {
    auto words = split(line);
    if (words.empty()) return "";
    return run_tokens(std::move(words));
}

std::string ScriptPlayer::run_tokens(std::vector<std::string>&& words) {
    // The words after the verb are handed on as the arguments, without a copy.
    const std::string verb = std::move(words[0]);
    if (verb == "expect") {
        if (words.size() < 2) return "expect what?";
        auto it = expectations_.find(words[1]);
        if (it == expectations_.end()) return "unknown expectation '" + words[1] + "'";
        // Drops both "expect" and the name of the check, so the handler sees its own arguments
        // from index 0.
        words.erase(words.begin(), words.begin() + 2);
        return it->second(*this, words);
    }
    auto it = commands_.find(verb);
    if (it == commands_.end()) return "unknown command '" + verb + "'";
    words.erase(words.begin());
    if (it->second.passive) return it->second.fn(*this, words);
    std::size_t before = world_.sound ? world_.sound->log().size() : 0;
    std::string err = it->second.fn(*this, words);
    // The marks are set after the handler returns because it may run commands of its own. `visit`
    // taps through run_line(), and each tap sets its own range; the outer command then overwrites
    // it. If the log had 7 entries before and 9 after, the range covers entries 7 and 8.
    sound_mark_ = before;
    sound_mark_end_ = world_.sound ? world_.sound->log().size() : 0;
    // The hook is asked after successful commands only. Its false answer becomes an error, which
    // is what makes run_text() stop.
    if (err.empty() && after_command_ && !after_command_()) err = "stopped after this command";
    return err;
}

std::vector<std::string> ScriptPlayer::sounds_of_last_command() const {
    std::vector<std::string> out;
    if (!world_.sound) return out;
    const auto& log = world_.sound->log();
    // The log's current size is checked as well, so marks that outlived a shortened log cannot
    // read past its end.
    for (std::size_t i = sound_mark_; i < sound_mark_end_ && i < log.size(); ++i) out.push_back(log[i]);
    return out;
}

DisplayPtr ScriptPlayer::resolve(const std::string& path) const {
    if (path.empty()) return nullptr;
    const std::size_t dot = path.find('.');
    const std::string_view first = std::string_view(path).substr(0, dot);
    if (world_.level_main) {
        if (auto m = world_.level_main()) {
            // The first name is looked up once; the rest of the path from there.
            if (auto c = m->child(first)) return dot == std::string::npos ? c : c->find_path(std::string_view(path).substr(dot + 1));
        }
    }
    if (world_.app_root) {
        if (auto r = world_.app_root()) {
            // The root can be named on its own; longer paths are searched from below it.
            if (r->name == first && dot == std::string::npos) return r;
            return r->find_path(path);
        }
    }
    return nullptr;
}

void ScriptPlayer::wait_ms(std::int64_t ms) { world_.scheduler->advance(ms); }

// On success `out` is the object and `bounds`, if given, its stage rectangle from that same
// moment. No time passes before returning, so the caller can aim at the centre without measuring
// again.
std::string ScriptPlayer::wait_tappable(const std::string& path, DisplayPtr& out, platform::Rect* bounds) {
    platform::Rect b;
    const auto ready = [&]() -> std::string {
        // Resolved again on each poll, since the object may appear or be replaced while frames
        // pass.
        out = resolve(path);
        if (!out) return "not found";
        // The bounds are measured once: nothing below changes the display.
        if (auto why = why_not_seen(*out, *world_.stage, bounds ? *bounds : b); !why.empty()) return why;
        if (!out->takes_input()) return "takes no input";
        if (!world_.input_on()) return "input is switched off";
        return "";
    };
    // Mostly ready at once: the message is only made when the wait runs out.
    return wait_for(ready, [&] { return path + " never became tappable"; });
}

std::string ScriptPlayer::wait_until(const std::function<std::string()>& ready, const std::string& what) {
    return wait_for(ready, [&] { return what; });
}

template <class Ready, class What>
std::string ScriptPlayer::wait_for(const Ready& ready, const What& what) {
    // The condition is tested before any frame runs, so something already ready costs no game
    // time. It is tested once more when the limit is reached, and that last reason goes into the
    // message.
    for (std::int64_t waited = 0;; waited += world_.scheduler->advance_frame()) {
        std::string why = ready();
        if (why.empty()) return "";
        if (waited >= kFindTimeoutMs) return what() + " in 10 s of game time (" + why + ")";
    }
}

DisplayPtr ScriptPlayer::tap_at(Point p, int times, const platform::DisplayObject* only_on) {
    DisplayPtr first;
    for (int i = 0; i < times; ++i) {
        // The expected object applies to the first tap alone, because that tap may already have
        // changed what lies under the point. The later ones go to whatever is there.
        auto under = world_.stage->tap(p, i == 0 ? only_on : nullptr);
        if (i > 0) continue;
        first = under;
        // When the first tap met something else, the remaining taps are dropped and no time
        // passes; the caller turns the returned object into its "covered" message.
        if (only_on && !only_on->contains(under.get())) return first;
    }
    world_.scheduler->advance(1);
    world_.scheduler->advance_frame();
    return first;
}

void ScriptPlayer::register_builtins() {
    auto centre_of = [](const DisplayPtr& o) { return o->stage_bounds().centre(); };

    add_command("wait", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        double ms;
        if (a.size() != 1 || !parse_number(a[0], ms) || ms < 0) return "usage: wait MS";
        // The fraction is cut off, so `wait 16.7` advances 16 ms.
        p.wait_ms(static_cast<std::int64_t>(ms));
        return "";
    });
    add_command("tap", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        std::vector<std::string> args = a;
        // `now` taps at once, whatever the input state: a tap that a busy
        // screen should ignore.
        bool now = !args.empty() && args.back() == "now";
        // Removing the word first lets the count be parsed as usual: `tap door 2 now` leaves door
        // and 2.
        if (now) args.pop_back();
        double n = 1;
        if (args.empty() || args.size() > 2 || (args.size() == 2 && (!parse_number(args[1], n) || n < 1)))
            return "usage: tap PATH [N] [now]";
        DisplayPtr o;
        platform::Rect bounds;
        if (now) {
            o = p.resolve(args[0]);
            if (!o) return args[0] + " not found";
            if (auto why = why_not_seen(*o, *p.world().stage, bounds); !why.empty()) return args[0] + " is " + why;
        } else {
            if (auto err = p.wait_tappable(args[0], o, &bounds); !err.empty()) return err;
        }
        // Nothing has run since the bounds were measured: the centre is theirs.
        Point c = bounds.centre();
        // With `now` no particular object is expected, so the tap goes to whatever lies at the
        // centre and the cover check below is skipped.
        auto hit = p.tap_at(c, static_cast<int>(n), now ? nullptr : o.get());
        if (!now && (!hit || !o->contains(hit.get())))
            return args[0] + " is covered at its centre by " + (hit ? "'" + hit->name + "'" : std::string("nothing"));
        return "";
    });
    add_command("down", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: down PATH";
        DisplayPtr o;
        platform::Rect bounds;
        if (auto err = p.wait_tappable(a[0], o, &bounds); !err.empty()) return err;
        Point c = bounds.centre();
        p.world().stage->pointer_move(c);
        // The pointer stays pressed when the command ends; a script can follow with `move` and
        // then `up`.
        p.world().stage->pointer_down(c);
        p.world().scheduler->advance_frame();
        return "";
    });
    // Unlike `down`, these neither wait nor require the object to be visible or take input, so a
    // drag can be moved over or released on something that is itself not tappable.
    auto pointer_step = [centre_of](bool up) {
        return [centre_of, up](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
            if (a.size() != 1) return up ? "usage: up PATH" : "usage: move PATH";
            auto o = p.resolve(a[0]);
            if (!o) return a[0] + " not found";
            Point c = centre_of(o);
            p.world().stage->pointer_move(c);
            if (up) p.world().stage->pointer_up(c);
            p.world().scheduler->advance_frame();
            return "";
        };
    };
    add_command("up", pointer_step(true));
    add_command("move", pointer_step(false));
    add_command("hover", [centre_of](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        double ms;
        if (a.size() != 2 || !parse_number(a[1], ms) || ms < 0) return "usage: hover PATH MS";
        auto o = p.resolve(a[0]);
        if (!o) return a[0] + " not found";
        p.world().stage->pointer_move(centre_of(o));
        p.wait_ms(static_cast<std::int64_t>(ms));
        return "";
    });
    add_command("idle", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (!a.empty()) return "usage: idle";
        // Input being on and nothing being busy must hold at the same poll. The first poll comes
        // before any frame, so an idle game returns without time passing.
        for (std::int64_t waited = 0; waited <= kIdleTimeoutMs; waited += p.world().scheduler->advance_frame())
            if (p.world().input_on() && !p.world().busy()) return "";
        return "still busy after 10 s of game time";
    });
    add_command("back", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (!a.empty()) return "usage: back";
        if (!p.world().back_key) return "no back key here (start the app first)";
        p.world().back_key();
        p.world().scheduler->advance(1);
        p.world().scheduler->advance_frame();
        return "";
    });

    // --- expectations ---
    add_expectation("shows", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: expect shows PATH";
        auto o = p.resolve(a[0]);
        if (!o) return "expected " + a[0] + " to show; it was not found";
        auto why = why_not_seen(*o, *p.world().stage);
        if (why == "not shown") return "expected " + a[0] + " to show; it is hidden";
        if (why == "masked") return "expected " + a[0] + " to show; it is outside its mask's window";
        if (!why.empty()) return "expected " + a[0] + " to show; it is " + why;
        return "";
    });
    add_expectation("hidden", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: expect hidden PATH";
        auto o = p.resolve(a[0]);
        // An object that does not exist passes, as does one that is masked or off the stage;
        // hidden here means that nothing of it can be seen.
        if (o && why_not_seen(*o, *p.world().stage).empty())
            return "expected " + a[0] + " hidden; it shows";
        return "";
    });
    add_expectation("label", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: expect label L";
        auto m = p.world().level_main ? p.world().level_main() : nullptr;
        if (!m || !m->as_clip()) return "expected label " + a[0] + "; no level is shown";
        std::string l = m->as_clip()->current_label();
        if (l != a[0]) return "expected label " + a[0] + ", found " + (l.empty() ? "(none)" : l);
        return "";
    });
    add_expectation("frame", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        double n;
        if (a.size() != 2 || !parse_number(a[1], n)) return "usage: expect frame PATH N";
        auto o = p.resolve(a[0]);
        if (!o) return a[0] + " not found";
        auto* c = o->as_clip();
        if (!c) return a[0] + " is not a clip";
        // The wanted number is cut to a whole one before comparing, while the message repeats it
        // as written.
        if (c->current_frame() != static_cast<int>(n))
            return "expected " + a[0] + " on frame " + a[1] + ", found " + std::to_string(c->current_frame());
        return "";
    });
    auto coord = [](bool is_x) {
        return [is_x](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
            double n;
            if (a.size() != 2 || !parse_number(a[1], n)) return is_x ? "usage: expect x PATH N" : "usage: expect y PATH N";
            auto o = p.resolve(a[0]);
            if (!o) return a[0] + " not found";
            double v = is_x ? o->x : o->y;
            // Compares the object's own x or y, which is relative to its parent and not a stage
            // position. Half a unit is allowed: with 100 wanted, 100.5 passes and 100.6 fails.
            if (std::abs(v - n) > 0.5)
                return std::string("expected ") + (is_x ? "x" : "y") + " of " + a[0] + " " + a[1] + ", found " + fmt(v);
            return "";
        };
    };
    add_expectation("x", coord(true));
    add_expectation("y", coord(false));
    add_expectation("text", [](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 2) return "usage: expect text PATH \"TEXT\"";
        auto o = p.resolve(a[0]);
        if (!o) return a[0] + " not found";
        auto* t = o->as_text();
        if (!t) return a[0] + " is not a text field";
        if (t->text != a[1]) return "expected text \"" + a[1] + "\" in " + a[0] + ", found \"" + t->text + "\"";
        return "";
    });
    // Counts exact name matches within the last non-passive command's sounds. Expectations do not
    // move that range, so the three sound checks can follow one another.
    auto count_of = [](ScriptPlayer& p, const std::string& name) {
        int n = 0;
        for (const auto& s : p.sounds_of_last_command())
            if (s == name) ++n;
        return n;
    };
    add_expectation("sound", [count_of](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: expect sound NAME";
        if (count_of(p, a[0]) == 0) return "expected sound " + a[0] + " during the previous command; it was not played";
        return "";
    });
    add_expectation("!sound", [count_of](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        if (a.size() != 1) return "usage: expect !sound NAME";
        int n = count_of(p, a[0]);
        if (n) return "expected no sound " + a[0] + "; it was played " + std::to_string(n) + " time(s)";
        return "";
    });
    add_expectation("sounds", [count_of](ScriptPlayer& p, const std::vector<std::string>& a) -> std::string {
        double n;
        if (a.size() != 2 || !parse_number(a[1], n)) return "usage: expect sounds NAME N";
        int got = count_of(p, a[0]);
        if (got != static_cast<int>(n))
            return "expected sound " + a[0] + " " + a[1] + " time(s), found " + std::to_string(got);
        return "";
    });
}

}  // namespace app
