#include "platform/look.h"

#include <array>
#include <utility>

namespace platform {
namespace {
constexpr std::array<std::pair<const char*, Shape>, 9> kShapes{{
    {"none", Shape::none},
    {"rect", Shape::rect},
    {"round_rect", Shape::round_rect},
    {"ellipse", Shape::ellipse},
    {"arrow_left", Shape::arrow_left},
    {"arrow_right", Shape::arrow_right},
    {"arrow_up", Shape::arrow_up},
    {"arrow_down", Shape::arrow_down},
    {"icon", Shape::icon},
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

bool is_symbol(const std::string& name) {
    for (const char* s : kSymbols)
        if (name == s) return true;
    return false;
}

bool is_icon_family(const std::string& name) {
    for (const char* f : kIconFamilies)
        if (name == f) return true;
    return false;
}

const char* shape_name(Shape s) {
    for (const auto& [n, v] : kShapes)
        if (v == s) return n;
    return "none";
}

}  // namespace platform
