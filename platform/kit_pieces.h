#pragma once
// The pictures the front end composes in code (app/render/kit_painter.cpp),
// named in looks as "kit/<piece>". Each takes its body colour from the look's
// fill and an accent from its line.
#include <string_view>

namespace platform {

inline constexpr std::string_view kKitPieces[] = {
    "wardrobe",
    "cupboard",
    "cabinet",
    "chest_of_drawers",
    "drawer",
    "desk",
    "table",
    "shelf",
    "bookcase",
    "chest",
    "chest_open",
    "crate",
    "barrel",
    "workbench",
    "easel",
    "coat_stand",
    "bench",
    "case_clock",
    "ball_rack",
    "tool_rack",
    "curtain",
    "lantern",
    "lantern_out",
    "cushion",
    "tray",
    "iron",
    "arrow",
    "door",
    "door_open",
    "arched_door",
    "safe",
    "wall_safe",
    "safe_open",
    "wall_safe_open",
    "strongbox",
    "locker",
    "fuse_box",
    "toolbox_closed",
    "stove",
    "window",
    "fireplace",
    "notice_board",
    "blackboard",
    "poster",
    "pedestal",
    "rug",
    "tapestry",
    "dial",
    "dial_knob",
    "switch_off",
    "switch_on",
    "lamp_off",
    "lamp_on",
    "keycap",
    "button",
    "lever_up",
    "lever_down",
    "tile",
    "peg",
    "plaque",
    "note",
    "panel_steel",
    "panel_wood",
    "panel_brass",
    "padlock_panel",
    "socket",
    "slot_round",
    "peg_hole",
    "ring_slot",
    "shovel",
    "chisel",
};

inline bool is_kit_piece(std::string_view name) {
    for (auto p : kKitPieces)
        if (p == name) return true;
    return false;
}

}  // namespace platform
