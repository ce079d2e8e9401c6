#pragma once
// What a display object looks like, as data. The game ships no artwork: level
// files and screens describe each object with this vocabulary and the front
// end draws it (app/). Nothing here carries behaviour.
//
// How the front end draws a look, back to front, inside the object's own_rect:
// - the shape filled with `fill`, outlined with `line` when line_width > 0;
// - `symbol`, a named button picture (see kSymbols), in caption_colour;
// - `glyph`, a short text drawn large (a dial's digit or letter, a clue's sign);
// - `caption`, centred; below the picture when there is a symbol, glyph or icon.
// A clip's per-frame looks (Clip::frame_looks) are what make dial frames,
// switches and door runs differ on screen.
//
// A look with `art` draws a picture instead of its shape: an icon of one of
// the art sets the build ships ("fluent/key", "game/anvil") fitted into the
// box, or a piece composed in code ("kit/wardrobe", see platform/kit_pieces.h).
// Glyphs and captions are still drawn live over it. Shape::backdrop is a
// room's wall, floor and skirting under one soft light.
#include <cstdint>
#include <string>

namespace platform {

enum class Shape {
    none,        // draws nothing of its own (a plain container)
    rect,
    round_rect,
    ellipse,
    arrow_left,  // navigation arrows and buttons drawn as a triangle
    arrow_right,
    arrow_up,
    arrow_down,
    backdrop,    // a room's wall (fill), floor and skirting (below floor_y)
};

// Where a picture stands, for its shadow: on the floor (a soft ellipse under
// it, the picture bottom-aligned) or on a wall (a soft shadow down and right).
enum class Stand : std::uint8_t { none, floor, wall };

// Colours are 0xRRGGBB; alpha comes from the object's alpha.
struct Look {
    Shape shape = Shape::none;
    std::uint32_t fill = 0x808080;
    std::uint32_t line = 0x202020;
    double line_width = 0;      // 0: no outline
    std::string caption;        // short text drawn centred on the shape
    double caption_size = 14;
    std::uint32_t caption_colour = 0x000000;
    std::string glyph;          // a symbol or digit drawn large (dial faces, clue pictures)
    std::string symbol;         // a named button picture: back, close, pause, ... (kSymbols)
    std::string art;            // a picture: "fluent/<icon>", "game/<icon>" or "kit/<piece>"
    std::uint32_t tint = 0;     // with `tinted`: the picture's main hue moved to this colour's
    bool tinted = false;
    Stand stand = Stand::none;
    // Backdrop only: the floor below floor_y (stage units from the box's top;
    // negative: a wall only), its skirting, and how strong the top light is.
    std::uint32_t floor = 0x000000;
    std::uint32_t skirting = 0x000000;
    double floor_y = -1;
    double light = 0.3;
    // Why a room object keeps a caption its picture might already say (a
    // sign, two of one kind); read by the layout checks.
    std::string caption_reason;

    bool draws() const {
        return shape != Shape::none || !caption.empty() || !glyph.empty() || !symbol.empty() || !art.empty();
    }
};

// Button pictures by name; an unknown name draws nothing (and is logged once).
inline constexpr const char* kSymbols[] = {
    "back", "close", "pause", "play", "sound_on", "sound_off", "walkthrough", "hint", "zoom",
    "lock", "unlock", "check", "home", "options", "video", "more", "arrow_left", "arrow_right",
    "arrow_up", "arrow_down", "star", "coin",
};

// Whether a name is one of kSymbols (level files may check theirs).
bool is_symbol(const std::string& name);

// Parses the names used in level files ("rect", "ellipse", ...); false if unknown.
bool parse_shape(const std::string& name, Shape& out);
bool parse_stand(const std::string& name, Stand& out);
// Whether a picture name is well formed: a known set ("fluent", "game") and
// an icon name of lower-case letters, digits and dashes, or a known kit piece.
// `why` says what is wrong.
bool check_art_name(const std::string& name, std::string* why);
const char* shape_name(Shape s);

}  // namespace platform
