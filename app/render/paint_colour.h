#pragma once
// Colours as cairo takes them, and the few ways the painters lighten, darken
// and blend them: one set for the look painter and the kit of furniture.
#include <cairo.h>

#include <cstdint>

namespace app::paint {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb rgb(std::uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}
// Darker by the factor k (0 black, 1 unchanged).
inline Rgb shade(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }
// Lighter: the share k of the way to white.
inline Rgb tint(Rgb c, double k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k}; }
inline Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

inline void source(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

}  // namespace app::paint
