#pragma once
// What a display object looks like, as data. The game ships no artwork: level
// files and screens describe each object with this vocabulary and the front
// end draws it (app/). Nothing here carries behaviour.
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
    icon,        // an item icon drawn in the style of its family
};

// Colours are 0xRRGGBB; alpha comes from the object's alpha.
struct Look {
    Shape shape = Shape::none;
    std::uint32_t fill = 0x808080;
    std::uint32_t line = 0x202020;
    double line_width = 0;      // 0: no outline
    std::string caption;        // short text drawn centred on the shape
    double caption_size = 14;
    std::uint32_t caption_colour = 0x000000;
    std::string family;         // item family for Shape::icon: key, piece, icon, gem, ball, coin, paper, ...
    std::string glyph;          // a symbol or digit drawn large (dial faces, clue pictures)

    bool draws() const { return shape != Shape::none || !caption.empty() || !glyph.empty(); }
};

// Parses the names used in level files ("rect", "ellipse", ...); false if unknown.
bool parse_shape(const std::string& name, Shape& out);
const char* shape_name(Shape s);

}  // namespace platform
