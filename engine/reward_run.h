#pragma once
// The pieces of the small-clip protocol that every kind shares: the reward run
// with its endings, gates, clue consumption, the solve step and the front
// stage of composite puzzles.
//
// Level data for a run (in a kind's `data`):
//   run: {from: 2, input_off: 2, input_on: 13, last: 14}   # input_off/input_on 0 or absent: none
//   ending: none | level_end | {offer: icon1} | {to_hub: p1} | {flag: anim_played1}
//           | {flag: anim_played1, offer: key3}
//   gate: [check1, check8]      clue: key1      solved: check2
#include <string>
#include <vector>

#include "engine/kind.h"
#include "platform/clip.h"

namespace engine {

struct Ending {
    std::string offer;    // reward child to offer ("" none)
    std::string flag;     // flag to set first ("" none)
    std::string to_hub;   // hub label to send the main clip to ("" none)
    bool level_end = false;
    bool none() const { return offer.empty() && flag.empty() && to_hub.empty() && !level_end; }
};

struct RunFrames {
    int from = 2;       // the solve plays on from here (3 behind a front stage)
    int input_off = 0;  // 0: the run switches no input
    int input_on = 0;
    int last = 0;       // the frame labelled "end"
};

struct RewardRun {
    RunFrames frames;
    Ending ending;
};

// Reads `ending` (required when `need_ending`) and `run` from a kind's data.
// `defaults` gives the frames used when `run` leaves them out. Checks flags
// and the reward child (a part on the last frame) and grows the template's frame
// count to the last frame.
RewardRun read_reward_run(KindBuild& b, RunFrames defaults, bool need_ending = true);
Ending read_ending(KindBuild& b, const DataNode& where);

// Adds the run's scripts: input off on input_off, input on on input_on, and on
// the last frame (labelled "end") stop then the ending. Kinds that script the
// last frame further add their own script after this one.
void install_reward_run(ClipTemplate& tmpl, const RewardRun& run, LevelContext& ctx);
void perform_ending(platform::Clip& clip, const Ending& ending, LevelContext& ctx);

// The set-up of a puzzle's frame starts here: the clip stops, and a puzzle
// solved before goes straight on to "end". True when it did, so the set-up has
// nothing left to do.
bool stop_or_end_solved(platform::Clip& clip, const std::string& solved_flag, const Var& var);

// True when every flag of the gate holds (an empty gate holds).
bool gate_holds(const std::vector<std::string>& gate, const Var& var);

// A puzzle whose gate may not hold yet shows it: its part `power` (a clip of
// two frames: unlit, lit), when it has one, stands on frame 2 exactly while
// the gate holds, checked every frame while the puzzle is on the stage, so a
// player who solves it too early sees why nothing happens. Until then the
// puzzle's other input parts are drawn at kUnpoweredAlpha of their own alpha.
constexpr double kUnpoweredAlpha = 0.45;
void watch_gate(platform::Clip& puzzle, const std::vector<std::string>& gate, LevelContext& ctx);

// The solve: consume the clue (if any, through the main clip), set the solved
// flag, then play on from `from`. The flag is set before the run starts, so a
// run cut short still counts.
void solve(platform::Clip& clip, const std::string& clue, const std::string& solved_flag, int from, LevelContext& ctx);

// Front stage of a composite clip: frame 1 stops, shows exactly the slot
// children prefix1..prefixN whose "_hitted" flag holds, and goes to frame 2
// (the puzzle's set-up) when all hold.
void install_panel_stage(ClipTemplate& tmpl, const std::string& prefix, int n, LevelContext& ctx);

// Reads a puzzle's optional `front: {prefix, size}`: the slots prefix1..prefixN
// stand on frame 1, each with a declared "<slot>_hitted" flag, and the stage is
// installed. Returns the frame the puzzle stands on: 2 behind a front stage, else 1.
int read_front_stage(KindBuild& b);

// Reads the run of a puzzle standing on `puzzle_frame` (by default from the
// frame after it) and fails unless it starts after that frame, named `what`.
RewardRun read_puzzle_run(KindBuild& b, int puzzle_frame, const std::string& what);

// Reads a member number of a numbered set: "icon3" with prefix "icon" gives 3;
// no number, other characters after it, or a leading zero give 0.
int member_number(const std::string& name, const std::string& prefix);

}  // namespace engine
