#pragma once
// The script command `shot FILE.png`: saves what the stage shows, drawn at the
// 800 by 480 design size, as a PNG (folders are made as needed).
#include <string>

#include "app/core/script_player.h"

namespace app {

void register_shot_command(ScriptPlayer& player);

// Draws the stage at the design size and writes it; "" on success, else why not.
std::string save_stage_png(const platform::Stage& stage, const std::string& path);

}  // namespace app
