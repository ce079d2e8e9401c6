#pragma once
// Reads a level file and checks it whole: syntax, fields and their types,
// kinds and their data, and the consistency of the tables (every flag
// declared, every label and target present). Any fault throws LevelError
// naming the file, line and field; nothing is half-built for the caller.
// A compiled file the build proved (it passed all of this there) reads each
// room's own clips only when the room is first built (LevelData::clips_of),
// and skips the checks that would need them at load.
#include <memory>
#include <string>

#include "engine/level_context.h"
#include "engine/level_data.h"
#include "engine/level_error.h"

namespace engine {

// Declares the level's Var fields in ctx.var and runs the kinds' factories
// (whose scripts capture ctx), so ctx must outlive the returned data's clips.
// `text` is YAML or a compiled level (engine/data_file.h).
std::shared_ptr<LevelData> parse_level(const std::string& text, const std::string& file, LevelContext& ctx);
std::shared_ptr<LevelData> parse_level(const DataNode& root, LevelContext& ctx);

// What the level select shows of a level without building it: its name and
// the picture of its house (screens.picture, "" when not given), checked as
// parse_level checks them (a fault throws LevelError).
struct LevelCard {
    std::string name;
    std::string picture;
};
LevelCard read_level_card(const DataNode& root);

}  // namespace engine
