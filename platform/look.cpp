/*
 * Turns the words that describe a look into Shape and Stand values, and judges picture and symbol
 * names. One table serves shapes in both directions, so parse_shape and shape_name agree. On an
 * unknown word the parsers return false and leave the output as it was, so a default set by the
 * caller survives.
 */
#include "platform/look.h"

#include <array>
#include <string_view>

#include "platform/kit_pieces.h"
#include <utility>

namespace platform {
namespace {
// A Shape without a row here would fail to parse and be named "none" by shape_name.
constexpr std::array<std::pair<const char*, Shape>, 9> kShapes{{
    {"none", Shape::none},
    {"rect", Shape::rect},
    {"round_rect", Shape::round_rect},
    {"ellipse", Shape::ellipse},
    {"arrow_left", Shape::arrow_left},
    {"arrow_right", Shape::arrow_right},
    {"arrow_up", Shape::arrow_up},
    {"arrow_down", Shape::arrow_down},
    {"backdrop", Shape::backdrop},
}};
}  // namespace

bool parse_shape(const std::string& name, Shape& out) {
    for (const auto& [n, s] : kShapes)
        if (name == n) {
            out = s;
            return true;
        }
    return false;
}

bool parse_stand(const std::string& name, Stand& out) {
    if (name == "floor") out = Stand::floor;
    else if (name == "wall") out = Stand::wall;
    else if (name == "none") out = Stand::none;
    else return false;
    return true;
}

// For fluent and game only the form of the name is checked, not that the picture exists. `why` may
// be null, and is left untouched on success.
bool check_art_name(const std::string& name, std::string* why) {
    auto fail = [&](std::string w) {
        if (why) *why = std::move(w);
        return false;
    };
    const auto slash = name.find('/');
    if (slash == std::string::npos) return fail("a picture is named set/name (fluent/key, game/anvil, kit/wardrobe)");
    // Both views point into `name`: "fluent/key" has its slash at 6, leaving 10 - 6 - 1 = 3
    // characters for the icon. A second slash stays in the icon.
    const std::string_view set(name.data(), slash);
    const std::string_view icon(name.data() + slash + 1, name.size() - slash - 1);
    if (set == "kit") {
        if (!is_kit_piece(icon)) return fail("no kit piece '" + std::string(icon) + "' (see platform/kit_pieces.h)");
        return true;
    }
    if (set != "fluent" && set != "game") return fail("unknown picture set '" + std::string(set) + "' (fluent, game, kit)");
    if (icon.empty() || icon.size() > 80) return fail("a picture's name is 1 to 80 characters");
    for (char c : icon)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return fail("a picture's name holds only a-z, 0-9 and '-'");
    return true;
}

bool is_symbol(const std::string& name) {
    for (const char* s : kSymbols)
        if (name == s) return true;
    return false;
}

const char* shape_name(Shape s) {
    for (const auto& [n, v] : kShapes)
        if (v == s) return n;
    return "none";
}

}  // namespace platform
