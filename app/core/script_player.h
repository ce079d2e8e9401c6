#pragma once
// The script player behind `escape-play`: runs plain-text scripts against the
// game on the virtual clock. It acts only through input and the passing of
// time; it never sets game state. The language is documented in the README.
//
// Layers add their own commands: the engine's (movie, visit, expect flag...)
// and the shell's (app, level, expect screen...) register handlers here.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/clip.h"
#include "platform/scheduler.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace app {

// What the player acts on. The accessors are re-read at every command, so a
// host can swap the level or the app underneath.
struct PlayWorld {
    platform::Stage* stage = nullptr;
    platform::Scheduler* scheduler = nullptr;
    platform::RecordingSound* sound = nullptr;
    std::function<platform::DisplayPtr()> level_main;  // the level's main clip while a level is shown
    std::function<platform::DisplayPtr()> app_root;    // the app's root (shell root or bare host)
    std::function<bool()> input_on;                    // default: the level's main clip takes input
    std::function<bool()> busy;                        // default: tweens run, delays are pending or level clips play
    std::function<void()> back_key;                    // the phone's back key (the shell wires it)
};

// Why a player cannot see `o`: "" when it shows, else "not shown" (it or an
// ancestor invisible, or off the display), "off the stage", or "masked" (it
// lies wholly outside the window of an ancestor's mask, such as a bar item
// scrolled out of view). Alpha does not count.
std::string why_not_seen(const platform::DisplayObject& o, const platform::Stage& stage);

struct ScriptFailure {
    std::string file;
    int line = 0;
    std::string command;  // the line as written
    std::string message;  // what was expected and what was found
    std::string describe() const;
};

class ScriptPlayer {
public:
    // A command handler returns "" on success, else what went wrong.
    using Command = std::function<std::string(ScriptPlayer&, const std::vector<std::string>& args)>;

    explicit ScriptPlayer(PlayWorld world);

    // `verb args...` and `expect what args...`. Later registrations replace earlier ones.
    void add_command(const std::string& verb, Command fn);
    void add_expectation(const std::string& what, Command fn);
    // A command that only looks (a screenshot): it lets no time pass, so the
    // sound expectations that follow still see the command before it.
    void add_passive_command(const std::string& verb, Command fn);

    // Called after every command that lets time pass (a window shows the
    // stage then); when it answers false the script stops there, failing.
    void after_each_command(std::function<bool()> fn) { after_command_ = std::move(fn); }

    // Runs a whole script; stops at the first failure.
    std::optional<ScriptFailure> run_text(const std::string& text, const std::string& name = "<script>");
    std::optional<ScriptFailure> run_file(const std::string& path);
    // Runs a single line (no comments); "" on success.
    std::string run_line(const std::string& line);

    // --- for command handlers ---
    PlayWorld& world() { return world_; }
    // PATH lookup: level main clip first (its current frame), then the app root.
    platform::DisplayPtr resolve(const std::string& path) const;
    // Waits up to 10 s of game time until PATH is found, shown and takes input;
    // `bounds`, when given, gets its stage bounds as measured then.
    std::string wait_tappable(const std::string& path, platform::DisplayPtr& out, platform::Rect* bounds = nullptr);
    // Steps frames until `ready` returns ""; after 10 s of game time returns
    // `what` with the last reason.
    std::string wait_until(const std::function<std::string()>& ready, const std::string& what);
    // Taps at p `times` times, then lets the tap settle. With `only_on`,
    // nothing is tapped unless what is under p lies inside it. Returns what
    // was under p at the first tap.
    platform::DisplayPtr tap_at(platform::Point p, int times = 1, const platform::DisplayObject* only_on = nullptr);
    void wait_ms(std::int64_t ms);
    // Sounds played since the current command started.
    std::vector<std::string> sounds_of_last_command() const;
    const std::string& current_file() const { return file_; }
    // Tokenizes a line: words split by blanks, "double quoted" words kept whole.
    static std::vector<std::string> split(const std::string& line);

private:
    std::string run_tokens(std::vector<std::string>&& words);
    template <class Ready, class What>
    std::string wait_for(const Ready& ready, const What& what);
    void register_builtins();

    PlayWorld world_;
    struct Verb {
        Command fn;
        bool passive = false;  // lets no time pass (see add_passive_command)
    };
    std::map<std::string, Verb> commands_;
    std::map<std::string, Command> expectations_;
    std::size_t sound_mark_ = 0;       // log index at the start of the previous non-expect command
    std::size_t sound_mark_end_ = 0;   // and at its end
    std::string file_;
    std::function<bool()> after_command_;
};

}  // namespace app
