#pragma once
// The pictures the front end composes in code (app/render/kit_painter.cpp),
// named in looks as "kit/<piece>". Each takes its body colour from the look's
// fill and an accent from its line.
#include <string_view>

namespace platform {

inline constexpr std::string_view kKitPieces[] = {
    "wardrobe",
};

inline bool is_kit_piece(std::string_view name) {
    for (auto p : kKitPieces)
        if (p == name) return true;
    return false;
}

}  // namespace platform
