#include "app/render/look_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <cairo.h>

#include "app/render/picture_book.h"
#include "app/render/kit_painter.h"
#include "platform/log.h"

namespace app {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb rgb(std::uint32_t c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}
Rgb shade(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb tint(Rgb c, double k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k}; }
double luma(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
// An edge colour that stands out from the fill, dark on light and light on dark.
Rgb edge_of(Rgb c) { return luma(c) > 0.22 ? shade(c, 0.45) : tint(c, 0.55); }

void source(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Fills the current path with `fill` over an outline of `edge`; the outline is
// stroked first at double width so the fill hides the inner half and any seams
// between overlapping sub-paths.
void outlined(cairo_t* cr, Rgb fill, Rgb edge, double edge_w) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    source(cr, edge);
    cairo_set_line_width(cr, edge_w * 2);
    cairo_stroke_preserve(cr);
    source(cr, fill);
    cairo_fill(cr);
}

void stroke(cairo_t* cr, Rgb c, double w) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    source(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

void round_rect_path(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5) {
    for (int i = 0; i < points * 2; ++i) {
        double a = -kPi / 2 + i * kPi / points;
        double r = (i % 2 == 0) ? outer : inner;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void hexagon(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 6; ++i) {
        double a = kPi / 6 + i * kPi / 3;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// ---- item art, drawn in a 100 by 100 box --------------------------------

using Art = std::function<void(cairo_t*, Rgb fill, Rgb edge)>;

constexpr double kEdge = 3.5;

void art_key(cairo_t* cr, Rgb f, Rgb e) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 28, 50, 20, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 28, 50, 8, 2 * kPi, 0);  // the bow's hole
    cairo_close_path(cr);
    cairo_rectangle(cr, 44, 44, 46, 12);
    cairo_rectangle(cr, 68, 54, 8, 16);
    cairo_rectangle(cr, 81, 54, 9, 22);
    outlined(cr, f, e, kEdge);
    // A bright rim on the bow so gold and silver keys read as metal.
    cairo_arc(cr, 28, 50, 15, kPi * 1.1, kPi * 1.6);
    stroke(cr, tint(f, 0.6), 3);
}

void art_piece(cairo_t* cr, Rgb f, Rgb e) {
    const double a = std::asin(7.0 / 11.0);
    const double b = std::acos(7.0 / 11.0);
    cairo_move_to(cr, 22, 22);
    cairo_line_to(cr, 50 - 11 * std::cos(a), 22);
    cairo_arc(cr, 50, 15, 11, kPi - a, 2 * kPi + a);
    cairo_line_to(cr, 78, 22);
    cairo_line_to(cr, 78, 50 - 11 * std::sin(b));
    cairo_arc(cr, 85, 50, 11, kPi + b, 3 * kPi - b);
    cairo_line_to(cr, 78, 78);
    cairo_line_to(cr, 22, 78);
    cairo_line_to(cr, 22, 50 + 11 * std::sin(b));
    cairo_arc_negative(cr, 29, 50, 11, kPi - b, -(kPi - b));
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 28, 30);
    cairo_line_to(cr, 44, 30);
    stroke(cr, tint(f, 0.5), 3);
}

void art_icon(cairo_t* cr, Rgb f, Rgb e) {
    // A medallion: a tile with a lighter disc and a four-pointed star.
    round_rect_path(cr, 12, 12, 76, 76, 16);
    outlined(cr, f, e, kEdge);
    circle(cr, 50, 50, 26);
    outlined(cr, tint(f, 0.55), e, 1.5);
    star_path(cr, 50, 50, 20, 7, 4);
    source(cr, e);
    cairo_fill(cr);
}

void art_gem(cairo_t* cr, Rgb f, Rgb e) {
    poly(cr, {{30, 20}, {70, 20}, {90, 42}, {50, 88}, {10, 42}});
    outlined(cr, f, e, kEdge);
    poly(cr, {{30, 20}, {50, 20}, {40, 42}, {10, 42}});
    source(cr, tint(f, 0.5));
    cairo_fill(cr);
    cairo_move_to(cr, 10, 42);
    cairo_line_to(cr, 90, 42);
    cairo_move_to(cr, 40, 42);
    cairo_line_to(cr, 50, 88);
    cairo_line_to(cr, 60, 42);
    cairo_move_to(cr, 50, 20);
    cairo_line_to(cr, 40, 42);
    cairo_move_to(cr, 50, 20);
    cairo_line_to(cr, 60, 42);
    cairo_line_to(cr, 70, 20);
    stroke(cr, e, 2);
}

void art_ball(cairo_t* cr, Rgb f, Rgb e) {
    circle(cr, 50, 50, 36);
    outlined(cr, f, e, kEdge);
    cairo_arc(cr, 50, 50, 30, kPi * 0.15, kPi * 0.85);
    stroke(cr, shade(f, 0.7), 3);
    cairo_save(cr);
    cairo_translate(cr, 38, 36);
    cairo_scale(cr, 1.3, 1);
    circle(cr, 0, 0, 8);
    cairo_restore(cr);
    source(cr, tint(f, 0.75));
    cairo_fill(cr);
}

void art_coin(cairo_t* cr, Rgb f, Rgb e) {
    circle(cr, 50, 50, 38);
    outlined(cr, f, e, kEdge);
    circle(cr, 50, 50, 28);
    stroke(cr, shade(f, 0.7), 3);
    star_path(cr, 50, 52, 17, 7);
    source(cr, tint(f, 0.5));
    cairo_fill(cr);
}

void art_paper(cairo_t* cr, Rgb f, Rgb e) {
    poly(cr, {{22, 10}, {64, 10}, {80, 26}, {80, 90}, {22, 90}});
    outlined(cr, f, e, kEdge);
    poly(cr, {{64, 10}, {64, 26}, {80, 26}});
    source(cr, shade(f, 0.8));
    cairo_fill_preserve(cr);
    stroke(cr, e, 2);
    for (double y : {40.0, 52.0, 64.0, 76.0}) {
        cairo_move_to(cr, 31, y);
        cairo_line_to(cr, y == 76.0 ? 56 : 71, y);
    }
    stroke(cr, e, 3);
}

void art_star(cairo_t* cr, Rgb f, Rgb e) {
    star_path(cr, 50, 54, 42, 18);
    outlined(cr, f, e, kEdge);
    star_path(cr, 50, 54, 20, 9);
    source(cr, tint(f, 0.45));
    cairo_fill(cr);
}

void art_flower(cairo_t* cr, Rgb f, Rgb e) {
    cairo_move_to(cr, 50, 62);
    cairo_curve_to(cr, 52, 75, 46, 84, 50, 96);
    stroke(cr, rgb(0x2E7D32), 6);
    for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 5;
        circle(cr, 50 + 21 * std::cos(a), 42 + 21 * std::sin(a), 15);
        outlined(cr, f, e, 2.5);
    }
    circle(cr, 50, 42, 12);
    Rgb centre = luma(f) > 0.6 && f.r > 0.8 && f.g > 0.7 ? rgb(0xE65100) : rgb(0xFFD54F);
    outlined(cr, centre, shade(centre, 0.6), 2);
}

void art_card(cairo_t* cr, Rgb f, Rgb e) {
    Rgb face = tint(f, 0.85);
    round_rect_path(cr, 20, 8, 60, 84, 8);
    outlined(cr, face, e, kEdge);
    poly(cr, {{50, 30}, {66, 50}, {50, 70}, {34, 50}});
    source(cr, f);
    cairo_fill(cr);
    poly(cr, {{30, 14}, {35, 20}, {30, 26}, {25, 20}});
    poly(cr, {{70, 74}, {75, 80}, {70, 86}, {65, 80}});
    source(cr, f);
    cairo_fill(cr);
}

void art_token(cairo_t* cr, Rgb f, Rgb e) {
    hexagon(cr, 50, 50, 40);
    outlined(cr, f, e, kEdge);
    hexagon(cr, 50, 50, 28);
    stroke(cr, tint(f, 0.55), 4);
    circle(cr, 50, 50, 9);
    source(cr, e);
    cairo_fill(cr);
}

void art_meter(cairo_t* cr, Rgb f, Rgb e) {
    round_rect_path(cr, 8, 22, 84, 64, 10);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 16, 72);
    cairo_arc(cr, 50, 72, 34, kPi, 2 * kPi);
    cairo_close_path(cr);
    outlined(cr, rgb(0xF5F5F0), e, 1.5);
    for (int i = 0; i <= 6; ++i) {
        double a = kPi + i * kPi / 6;
        cairo_move_to(cr, 50 + 27 * std::cos(a), 72 + 27 * std::sin(a));
        cairo_line_to(cr, 50 + 33 * std::cos(a), 72 + 33 * std::sin(a));
    }
    stroke(cr, rgb(0x333333), 2.5);
    cairo_move_to(cr, 50, 72);
    cairo_line_to(cr, 50 + 28 * std::cos(kPi * 1.7), 72 + 28 * std::sin(kPi * 1.7));
    stroke(cr, rgb(0xC62828), 4);
    circle(cr, 50, 72, 5);
    source(cr, rgb(0x333333));
    cairo_fill(cr);
}

void art_bulb(cairo_t* cr, Rgb f, Rgb e) {
    cairo_move_to(cr, 38, 68);
    cairo_curve_to(cr, 36, 58, 22, 52, 22, 38);
    cairo_curve_to(cr, 22, 22, 35, 10, 50, 10);
    cairo_curve_to(cr, 65, 10, 78, 22, 78, 38);
    cairo_curve_to(cr, 78, 52, 64, 58, 62, 68);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    round_rect_path(cr, 37, 68, 26, 20, 4);
    outlined(cr, rgb(0xA0A4A8), rgb(0x505458), kEdge);
    for (double y : {74.0, 80.0}) {
        cairo_move_to(cr, 39, y);
        cairo_line_to(cr, 61, y);
    }
    stroke(cr, rgb(0x505458), 2);
    cairo_move_to(cr, 43, 58);
    cairo_line_to(cr, 46, 40);
    cairo_line_to(cr, 50, 48);
    cairo_line_to(cr, 54, 40);
    cairo_line_to(cr, 57, 58);
    stroke(cr, shade(f, 0.55), 2.5);
    cairo_arc(cr, 50, 38, 20, kPi * 1.1, kPi * 1.45);
    stroke(cr, tint(f, 0.7), 4);
}

void art_toy(cairo_t* cr, Rgb f, Rgb e) {
    circle(cr, 27, 27, 13);
    circle(cr, 73, 27, 13);
    circle(cr, 50, 54, 32);
    outlined(cr, f, e, kEdge);
    circle(cr, 27, 27, 6);
    circle(cr, 73, 27, 6);
    source(cr, tint(f, 0.45));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, 50, 66);
    cairo_scale(cr, 1.35, 1);
    circle(cr, 0, 0, 11);
    cairo_restore(cr);
    source(cr, tint(f, 0.55));
    cairo_fill(cr);
    circle(cr, 39, 48, 4.5);
    circle(cr, 61, 48, 4.5);
    circle(cr, 50, 62, 5);
    source(cr, rgb(0x222222));
    cairo_fill(cr);
}

void art_tool(cairo_t* cr, Rgb f, Rgb e) {
    // A hammer: wooden handle, head in the item's colour.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -kPi / 4);
    round_rect_path(cr, -6, -14, 12, 58, 5);
    outlined(cr, rgb(0xA8743F), rgb(0x5B3A1A), kEdge);
    round_rect_path(cr, -28, -30, 56, 20, 4);
    outlined(cr, f, e, kEdge);
    cairo_rectangle(cr, -24, -27, 48, 4);
    source(cr, tint(f, 0.5));
    cairo_fill(cr);
    cairo_restore(cr);
}

void art_bottle(cairo_t* cr, Rgb f, Rgb e) {
    cairo_move_to(cr, 42, 16);
    cairo_line_to(cr, 58, 16);
    cairo_line_to(cr, 58, 34);
    cairo_curve_to(cr, 70, 40, 72, 46, 72, 54);
    cairo_line_to(cr, 72, 84);
    cairo_curve_to(cr, 72, 90, 68, 92, 64, 92);
    cairo_line_to(cr, 36, 92);
    cairo_curve_to(cr, 32, 92, 28, 90, 28, 84);
    cairo_line_to(cr, 28, 54);
    cairo_curve_to(cr, 28, 46, 30, 40, 42, 34);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    round_rect_path(cr, 39, 6, 22, 12, 3);
    outlined(cr, rgb(0x6D4C41), rgb(0x3E2723), 2.5);
    cairo_rectangle(cr, 32, 58, 36, 20);
    source(cr, rgb(0xF5F0E1));
    cairo_fill_preserve(cr);
    stroke(cr, e, 1.5);
    cairo_move_to(cr, 35, 52);
    cairo_line_to(cr, 35, 84);
    stroke(cr, tint(f, 0.6), 3);
}

void art_box(cairo_t* cr, Rgb f, Rgb e) {
    poly(cr, {{12, 38}, {62, 38}, {62, 90}, {12, 90}});
    outlined(cr, f, e, kEdge);
    poly(cr, {{12, 38}, {32, 18}, {88, 18}, {62, 38}});
    outlined(cr, tint(f, 0.35), e, kEdge);
    poly(cr, {{62, 38}, {88, 18}, {88, 70}, {62, 90}});
    outlined(cr, shade(f, 0.72), e, kEdge);
    poly(cr, {{30, 38}, {48, 18}, {58, 18}, {40, 38}});
    source(cr, tint(f, 0.7));
    cairo_fill(cr);
    cairo_rectangle(cr, 30, 38, 10, 20);
    cairo_fill(cr);
}

void art_bag(cairo_t* cr, Rgb f, Rgb e) {
    cairo_move_to(cr, 38, 30);
    cairo_curve_to(cr, 14, 46, 10, 90, 30, 92);
    cairo_line_to(cr, 70, 92);
    cairo_curve_to(cr, 90, 90, 86, 46, 62, 30);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    poly(cr, {{36, 10}, {64, 10}, {58, 28}, {42, 28}});
    outlined(cr, shade(f, 0.85), e, kEdge);
    cairo_move_to(cr, 38, 30);
    cairo_line_to(cr, 62, 30);
    stroke(cr, rgb(0x8D6E63), 5);
}

void art_clue(cairo_t* cr, Rgb f, Rgb e) {
    // A note with a magnifier over it: a picture that tells something.
    poly(cr, {{14, 12}, {72, 12}, {72, 80}, {14, 80}});
    outlined(cr, f, e, kEdge);
    for (double y : {28.0, 40.0, 52.0}) {
        cairo_move_to(cr, 22, y);
        cairo_line_to(cr, 62, y);
    }
    stroke(cr, e, 3);
    circle(cr, 60, 60, 16);
    outlined(cr, rgb(0xE3F2FD), rgb(0x37474F), 3);
    cairo_move_to(cr, 72, 72);
    cairo_line_to(cr, 88, 88);
    stroke(cr, rgb(0x37474F), 9);
}

// Pictures named after what they are, so a perch for birds takes something
// that looks like a bird and a basket for cats takes cats.

void ellipse_path(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void eye_dot(cairo_t* cr, double x, double y, double r) {
    circle(cr, x, y, r);
    source(cr, rgb(0x1A1A1A));
    cairo_fill(cr);
}

void art_bird(cairo_t* cr, Rgb f, Rgb e) {
    // Side view, facing left: round body, head, beak, tail and a wing.
    poly(cr, {{70, 58}, {94, 40}, {92, 66}});
    outlined(cr, shade(f, 0.8), e, kEdge);
    ellipse_path(cr, 56, 62, 30, 22);
    outlined(cr, f, e, kEdge);
    circle(cr, 32, 38, 16);
    outlined(cr, f, e, kEdge);
    poly(cr, {{18, 34}, {4, 40}, {18, 44}});
    outlined(cr, rgb(0xF5A623), rgb(0x8A5A00), 2);
    cairo_move_to(cr, 46, 60);
    cairo_curve_to(cr, 56, 48, 74, 52, 78, 62);
    cairo_curve_to(cr, 68, 72, 54, 72, 46, 60);
    outlined(cr, shade(f, 0.75), e, 2);
    eye_dot(cr, 30, 34, 3.5);
    cairo_move_to(cr, 50, 84);
    cairo_line_to(cr, 48, 94);
    cairo_move_to(cr, 62, 84);
    cairo_line_to(cr, 62, 94);
    stroke(cr, rgb(0x8A5A00), 3);
}

void art_cat(cairo_t* cr, Rgb f, Rgb e) {
    // A cat's face: pointed ears, whiskers, slit eyes.
    poly(cr, {{16, 48}, {20, 8}, {44, 30}});
    poly(cr, {{84, 48}, {80, 8}, {56, 30}});
    outlined(cr, f, e, kEdge);
    ellipse_path(cr, 50, 56, 36, 32);
    outlined(cr, f, e, kEdge);
    poly(cr, {{22, 20}, {24, 36}, {34, 30}});
    poly(cr, {{78, 20}, {76, 36}, {66, 30}});
    source(cr, rgb(0xF4A6B6));
    cairo_fill(cr);
    for (double x : {36.0, 64.0}) {
        ellipse_path(cr, x, 50, 6, 8);
        source(cr, rgb(0xC6E03A));
        cairo_fill(cr);
        ellipse_path(cr, x, 50, 2, 7);
        source(cr, rgb(0x1A1A1A));
        cairo_fill(cr);
    }
    poly(cr, {{44, 62}, {56, 62}, {50, 69}});
    source(cr, rgb(0xE57385));
    cairo_fill(cr);
    for (double s : {-1.0, 1.0}) {
        cairo_move_to(cr, 50 + s * 10, 68);
        cairo_line_to(cr, 50 + s * 40, 62);
        cairo_move_to(cr, 50 + s * 10, 71);
        cairo_line_to(cr, 50 + s * 40, 74);
    }
    stroke(cr, shade(e, 0.8), 1.8);
}

void art_fish(cairo_t* cr, Rgb f, Rgb e) {
    poly(cr, {{70, 50}, {94, 28}, {90, 50}, {94, 72}});
    outlined(cr, shade(f, 0.8), e, kEdge);
    cairo_move_to(cr, 8, 50);
    cairo_curve_to(cr, 22, 24, 58, 20, 76, 50);
    cairo_curve_to(cr, 58, 80, 22, 76, 8, 50);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 40, 30);
    cairo_curve_to(cr, 46, 18, 58, 20, 60, 32);
    outlined(cr, shade(f, 0.8), e, 2);
    cairo_move_to(cr, 34, 34);
    cairo_curve_to(cr, 40, 44, 40, 56, 34, 66);
    stroke(cr, e, 2.5);
    eye_dot(cr, 22, 46, 4);
}

void art_apple(cairo_t* cr, Rgb f, Rgb e) {
    cairo_move_to(cr, 50, 30);
    cairo_curve_to(cr, 30, 16, 8, 30, 12, 56);
    cairo_curve_to(cr, 16, 82, 36, 96, 50, 86);
    cairo_curve_to(cr, 64, 96, 84, 82, 88, 56);
    cairo_curve_to(cr, 92, 30, 70, 16, 50, 30);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 50, 30);
    cairo_curve_to(cr, 50, 20, 52, 12, 56, 6);
    stroke(cr, rgb(0x6D4C41), 5);
    cairo_move_to(cr, 54, 18);
    cairo_curve_to(cr, 62, 6, 76, 8, 80, 14);
    cairo_curve_to(cr, 72, 22, 60, 22, 54, 18);
    outlined(cr, rgb(0x43A047), rgb(0x1B5E20), 1.5);
    ellipse_path(cr, 30, 50, 6, 10);
    source(cr, tint(f, 0.6));
    cairo_fill(cr);
}

void art_plate(cairo_t* cr, Rgb f, Rgb e) {
    // Seen from a little above: a wide rim around a shallow well.
    ellipse_path(cr, 50, 54, 44, 30);
    outlined(cr, f, e, kEdge);
    ellipse_path(cr, 50, 54, 28, 18);
    outlined(cr, shade(f, 0.9), e, 1.5);
    cairo_save(cr);
    cairo_translate(cr, 50, 54);
    cairo_scale(cr, 38, 25);
    cairo_arc(cr, 0, 0, 1, kPi * 1.1, kPi * 1.5);
    cairo_restore(cr);
    stroke(cr, tint(f, 0.7), 3);
    cairo_save(cr);
    cairo_translate(cr, 50, 54);
    cairo_scale(cr, 40, 26);
    cairo_arc(cr, 0, 0, 1, kPi * 0.2, kPi * 0.8);
    cairo_restore(cr);
    stroke(cr, rgb(0x1565C0), 2.5);
}

void art_compass(cairo_t* cr, Rgb f, Rgb e) {
    circle(cr, 50, 54, 40);
    outlined(cr, f, e, kEdge);
    round_rect_path(cr, 42, 6, 16, 12, 4);
    outlined(cr, f, e, 2.5);
    circle(cr, 50, 54, 30);
    outlined(cr, rgb(0xF5F5F0), e, 1.5);
    poly(cr, {{50, 28}, {57, 54}, {43, 54}});
    source(cr, rgb(0xD32F2F));
    cairo_fill(cr);
    poly(cr, {{50, 80}, {57, 54}, {43, 54}});
    source(cr, rgb(0x455A64));
    cairo_fill(cr);
    for (int i = 0; i < 4; ++i) {
        double a = i * kPi / 2;
        cairo_move_to(cr, 50 + 24 * std::cos(a), 54 + 24 * std::sin(a));
        cairo_line_to(cr, 50 + 29 * std::cos(a), 54 + 29 * std::sin(a));
    }
    stroke(cr, rgb(0x333333), 2.5);
}

void art_spanner(cairo_t* cr, Rgb f, Rgb e) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, kPi / 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    round_rect_path(cr, -7, -22, 14, 58, 5);
    circle(cr, 0, -30, 15);
    circle(cr, 0, 38, 11);
    outlined(cr, f, e, kEdge);
    // The open jaw and the ring's hole.
    cairo_rectangle(cr, -6, -46, 12, 18);
    source(cr, rgb(0x000000), 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    circle(cr, 0, 38, 5);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_move_to(cr, -2, -14);
    cairo_line_to(cr, -2, 24);
    stroke(cr, tint(f, 0.55), 3);
    cairo_restore(cr);
}

void art_book(cairo_t* cr, Rgb f, Rgb e) {
    // A closed book on its side: cover, spine and the page edges.
    poly(cr, {{22, 14}, {80, 14}, {80, 80}, {22, 80}});
    outlined(cr, f, e, kEdge);
    poly(cr, {{22, 80}, {80, 80}, {80, 92}, {22, 92}});
    outlined(cr, rgb(0xF5F0E1), e, 2.5);
    for (double y : {84.0, 88.0}) {
        cairo_move_to(cr, 26, y);
        cairo_line_to(cr, 77, y);
    }
    stroke(cr, rgb(0xB0A890), 1.2);
    cairo_rectangle(cr, 22, 14, 10, 78);
    source(cr, shade(f, 0.7));
    cairo_fill(cr);
    cairo_rectangle(cr, 40, 28, 32, 14);
    source(cr, tint(f, 0.6));
    cairo_fill(cr);
}

void art_screw(cairo_t* cr, Rgb f, Rgb e) {
    // Standing up: a domed slotted head over a threaded shank.
    poly(cr, {{40, 34}, {60, 34}, {60, 80}, {50, 94}, {40, 80}});
    outlined(cr, f, e, kEdge);
    for (double y = 40; y <= 80; y += 8) {
        cairo_move_to(cr, 38, y + 4);
        cairo_line_to(cr, 62, y);
    }
    stroke(cr, e, 2.5);
    cairo_move_to(cr, 22, 34);
    cairo_curve_to(cr, 22, 12, 78, 12, 78, 34);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 50, 16);
    cairo_line_to(cr, 50, 32);
    stroke(cr, e, 4);
}

void art_gun(cairo_t* cr, Rgb f, Rgb e) {
    // A pistol pointing right: barrel, grip, trigger guard.
    poly(cr, {{12, 30}, {90, 30}, {90, 46}, {12, 46}});
    outlined(cr, f, e, kEdge);
    poly(cr, {{14, 46}, {40, 46}, {34, 86}, {12, 86}, {10, 60}});
    outlined(cr, shade(f, 0.75), e, kEdge);
    cairo_move_to(cr, 40, 46);
    cairo_curve_to(cr, 40, 64, 58, 64, 58, 46);
    stroke(cr, e, 4);
    cairo_rectangle(cr, 84, 24, 5, 6);
    source(cr, e);
    cairo_fill(cr);
    cairo_move_to(cr, 20, 36);
    cairo_line_to(cr, 84, 36);
    stroke(cr, tint(f, 0.5), 2.5);
}

void art_knife(cairo_t* cr, Rgb f, Rgb e) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -kPi / 4);
    round_rect_path(cr, -8, 8, 16, 40, 5);
    outlined(cr, rgb(0x5D4037), rgb(0x2E1B10), kEdge);
    cairo_move_to(cr, -7, 6);
    cairo_line_to(cr, -7, -36);
    cairo_curve_to(cr, -2, -48, 6, -44, 9, -30);
    cairo_line_to(cr, 9, 6);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, -3, 0);
    cairo_line_to(cr, -3, -34);
    stroke(cr, tint(f, 0.6), 2.5);
    for (double y : {18.0, 36.0}) circle(cr, 0, y, 2.5);
    source(cr, rgb(0xD7CCC8));
    cairo_fill(cr);
    cairo_restore(cr);
}

void art_brush(cairo_t* cr, Rgb f, Rgb e) {
    // A paint brush: a long handle, a metal band and a tuft tipped with paint.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, kPi / 4);
    round_rect_path(cr, -5, -2, 10, 50, 5);
    outlined(cr, f, e, kEdge);
    cairo_rectangle(cr, -8, -14, 16, 12);
    outlined(cr, rgb(0xB0B4B8), rgb(0x505458), 2);
    cairo_move_to(cr, -8, -14);
    cairo_curve_to(cr, -10, -30, -2, -44, 0, -48);
    cairo_curve_to(cr, 2, -44, 10, -30, 8, -14);
    cairo_close_path(cr);
    outlined(cr, rgb(0xE8D5A8), rgb(0x6D5A30), 2);
    cairo_move_to(cr, -6, -30);
    cairo_curve_to(cr, -4, -40, 4, -40, 6, -30);
    cairo_curve_to(cr, 2, -44, -2, -44, -6, -30);
    source(cr, shade(f, 0.85));
    cairo_fill(cr);
    cairo_restore(cr);
}

void art_cup(cairo_t* cr, Rgb f, Rgb e) {
    // A trophy cup: bowl with handles on a stem and foot.
    cairo_move_to(cr, 24, 14);
    cairo_line_to(cr, 76, 14);
    cairo_curve_to(cr, 76, 44, 66, 58, 50, 58);
    cairo_curve_to(cr, 34, 58, 24, 44, 24, 14);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_arc(cr, 22, 30, 11, kPi / 2, 3 * kPi / 2);
    cairo_arc(cr, 78, 30, 11, -kPi / 2, kPi / 2);
    stroke(cr, e, 4);
    cairo_new_path(cr);
    cairo_arc(cr, 22, 30, 11, kPi / 2, 3 * kPi / 2);
    stroke(cr, f, 2);
    cairo_arc(cr, 78, 30, 11, -kPi / 2, kPi / 2);
    stroke(cr, f, 2);
    poly(cr, {{44, 58}, {56, 58}, {58, 76}, {42, 76}});
    outlined(cr, f, e, kEdge);
    round_rect_path(cr, 28, 76, 44, 14, 3);
    outlined(cr, shade(f, 0.8), e, kEdge);
    cairo_move_to(cr, 34, 20);
    cairo_curve_to(cr, 34, 36, 38, 44, 44, 50);
    stroke(cr, tint(f, 0.6), 3);
}

void art_phone(cairo_t* cr, Rgb f, Rgb e) {
    round_rect_path(cr, 28, 6, 44, 88, 9);
    outlined(cr, f, e, kEdge);
    cairo_rectangle(cr, 33, 16, 34, 60);
    source(cr, rgb(0x81D4FA));
    cairo_fill(cr);
    cairo_rectangle(cr, 33, 16, 34, 60);
    stroke(cr, rgb(0x37474F), 1.5);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) cairo_rectangle(cr, 37 + c * 10, 22 + r * 10, 6, 6);
    source(cr, rgb(0xF5F5F5));
    cairo_fill(cr);
    circle(cr, 50, 85, 4.5);
    source(cr, tint(f, 0.5));
    cairo_fill(cr);
}

void art_battery(cairo_t* cr, Rgb f, Rgb) {
    round_rect_path(cr, 28, 14, 44, 80, 6);
    outlined(cr, rgb(0x37474F), rgb(0x1C2328), kEdge);
    cairo_rectangle(cr, 30, 16, 40, 40);
    source(cr, f);
    cairo_fill(cr);
    round_rect_path(cr, 40, 5, 20, 10, 2);
    outlined(cr, rgb(0xB0B4B8), rgb(0x505458), 2);
    cairo_move_to(cr, 42, 34);
    cairo_line_to(cr, 58, 34);
    cairo_move_to(cr, 50, 26);
    cairo_line_to(cr, 50, 42);
    cairo_move_to(cr, 42, 76);
    cairo_line_to(cr, 58, 76);
    stroke(cr, rgb(0xFFFFFF), 4);
}

void art_axe(cairo_t* cr, Rgb f, Rgb e) {
    // A wood axe: a long handle and a curved blade in the item's colour.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, kPi / 5);
    round_rect_path(cr, -5, -40, 10, 84, 5);
    outlined(cr, rgb(0xA8743F), rgb(0x5B3A1A), kEdge);
    cairo_move_to(cr, 4, -36);
    cairo_line_to(cr, 22, -40);
    cairo_curve_to(cr, 34, -30, 34, -8, 22, 2);
    cairo_line_to(cr, 4, -8);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 24, -34);
    cairo_curve_to(cr, 31, -26, 31, -12, 24, -4);
    stroke(cr, tint(f, 0.6), 3);
    cairo_restore(cr);
}

void art_shovel(cairo_t* cr, Rgb f, Rgb e) {
    // A spade standing up: a grip, a shaft and a pointed blade.
    round_rect_path(cr, 38, 4, 24, 10, 4);
    outlined(cr, rgb(0xA8743F), rgb(0x5B3A1A), kEdge);
    cairo_rectangle(cr, 46, 12, 8, 44);
    outlined(cr, rgb(0xA8743F), rgb(0x5B3A1A), kEdge);
    cairo_move_to(cr, 30, 54);
    cairo_line_to(cr, 70, 54);
    cairo_line_to(cr, 70, 78);
    cairo_curve_to(cr, 70, 86, 56, 94, 50, 96);
    cairo_curve_to(cr, 44, 94, 30, 86, 30, 78);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 38, 62);
    cairo_line_to(cr, 38, 80);
    stroke(cr, tint(f, 0.6), 3);
}

void art_chisel(cairo_t* cr, Rgb f, Rgb e) {
    // A mason's chisel: a wooden grip, a steel shank and a flat, bevelled edge.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -kPi / 4);
    round_rect_path(cr, -9, 6, 18, 38, 6);
    outlined(cr, rgb(0xA8743F), rgb(0x5B3A1A), kEdge);
    cairo_move_to(cr, -5, 8);
    cairo_line_to(cr, -5, -26);
    cairo_line_to(cr, -11, -44);
    cairo_line_to(cr, 11, -44);
    cairo_line_to(cr, 5, -26);
    cairo_line_to(cr, 5, 8);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, -10, -40);
    cairo_line_to(cr, 10, -40);
    stroke(cr, tint(f, 0.6), 3);
    cairo_rectangle(cr, -9, 4, 18, 5);
    source(cr, rgb(0x7F8C8D));
    cairo_fill(cr);
    cairo_restore(cr);
}

void art_feather(cairo_t* cr, Rgb f, Rgb e) {
    // A quill: a curved vane either side of a shaft, the bare end at the bottom.
    cairo_move_to(cr, 22, 86);
    cairo_curve_to(cr, 20, 56, 40, 22, 80, 8);
    cairo_curve_to(cr, 84, 40, 62, 72, 34, 78);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 14, 94);
    cairo_curve_to(cr, 30, 70, 50, 40, 80, 8);
    stroke(cr, shade(f, 0.55), 3);
    for (int i = 0; i < 4; ++i) {
        double t = 0.3 + i * 0.15;
        double x = 14 + 66 * t, y = 94 - 86 * t;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + 12, y + 8);
    }
    stroke(cr, shade(f, 0.75), 2);
}

void art_coconut(cairo_t* cr, Rgb f, Rgb e) {
    // A hairy brown nut with the three eyes at its top.
    circle(cr, 50, 54, 38);
    outlined(cr, f, e, kEdge);
    for (int i = 0; i < 7; ++i) {
        double a = kPi * (0.15 + i * 0.11);
        cairo_move_to(cr, 50 + 24 * std::cos(a), 54 + 24 * std::sin(a));
        cairo_line_to(cr, 50 + 33 * std::cos(a + 0.12), 54 + 33 * std::sin(a + 0.12));
    }
    stroke(cr, shade(f, 0.6), 2.5);
    for (auto [x, y] : {std::pair{42.0, 32.0}, {58.0, 32.0}, {50.0, 44.0}}) circle(cr, x, y, 5);
    source(cr, shade(f, 0.4));
    cairo_fill(cr);
}

void art_orange(cairo_t* cr, Rgb f, Rgb e) {
    // A citrus fruit: round, a pitted skin, a short stalk and one leaf.
    circle(cr, 50, 56, 36);
    outlined(cr, f, e, kEdge);
    for (auto [x, y] : {std::pair{36.0, 50.0}, {60.0, 44.0}, {44.0, 70.0}, {66.0, 66.0}, {52.0, 58.0}, {30.0, 64.0}})
        circle(cr, x, y, 1.8);
    source(cr, shade(f, 0.75));
    cairo_fill(cr);
    ellipse_path(cr, 38, 44, 7, 5);
    source(cr, tint(f, 0.6));
    cairo_fill(cr);
    cairo_move_to(cr, 50, 22);
    cairo_line_to(cr, 50, 14);
    stroke(cr, rgb(0x6D4C41), 4);
    cairo_move_to(cr, 51, 16);
    cairo_curve_to(cr, 58, 4, 74, 6, 78, 12);
    cairo_curve_to(cr, 70, 22, 58, 22, 51, 16);
    outlined(cr, rgb(0x43A047), rgb(0x1B5E20), 1.5);
}

void art_sword(cairo_t* cr, Rgb f, Rgb e) {
    // A long straight blade, a cross guard, a bound grip and a round pommel.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, -kPi / 4);
    cairo_move_to(cr, -6, 20);
    cairo_line_to(cr, -6, -50);
    cairo_line_to(cr, 0, -60);
    cairo_line_to(cr, 6, -50);
    cairo_line_to(cr, 6, 20);
    cairo_close_path(cr);
    outlined(cr, f, e, kEdge);
    cairo_move_to(cr, 0, 16);
    cairo_line_to(cr, 0, -52);
    stroke(cr, tint(f, 0.6), 2);
    round_rect_path(cr, -20, 18, 40, 8, 3);
    outlined(cr, rgb(0xC9A13B), rgb(0x6E5414), kEdge);
    cairo_rectangle(cr, -4, 26, 8, 20);
    outlined(cr, rgb(0x5D4037), rgb(0x2E1B10), kEdge);
    circle(cr, 0, 50, 6);
    outlined(cr, rgb(0xC9A13B), rgb(0x6E5414), kEdge);
    cairo_restore(cr);
}

const std::map<std::string, Art>& families() {
    static const std::map<std::string, Art> m = {
        {"key", art_key},       {"piece", art_piece},   {"icon", art_icon},   {"gem", art_gem},
        {"ball", art_ball},     {"coin", art_coin},     {"paper", art_paper}, {"star", art_star},
        {"flower", art_flower}, {"card", art_card},     {"token", art_token}, {"meter", art_meter},
        {"bulb", art_bulb},     {"toy", art_toy},       {"tool", art_tool},   {"bottle", art_bottle},
        {"box", art_box},       {"bag", art_bag},       {"clue", art_clue},   {"bird", art_bird},
        {"cat", art_cat},       {"fish", art_fish},     {"apple", art_apple}, {"plate", art_plate},
        {"compass", art_compass}, {"spanner", art_spanner}, {"book", art_book}, {"screw", art_screw},
        {"gun", art_gun},       {"knife", art_knife},   {"brush", art_brush}, {"cup", art_cup},
        {"phone", art_phone},   {"battery", art_battery}, {"axe", art_axe}, {"shovel", art_shovel},
        {"chisel", art_chisel}, {"feather", art_feather}, {"coconut", art_coconut}, {"orange", art_orange},
        {"sword", art_sword},
    };
    return m;
}

// ---- button symbols, in a 100 by 100 box, in one ink colour -------------

void arrow_symbol(cairo_t* cr, double angle) {
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, angle);
    poly(cr, {{-36, -11}, {4, -11}, {4, -32}, {38, 0}, {4, 32}, {4, 11}, {-36, 11}});
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

void sym_speaker(cairo_t* cr) {
    poly(cr, {{10, 38}, {28, 38}, {50, 16}, {50, 84}, {28, 62}, {10, 62}});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

void paint_symbol(cairo_t* cr, const std::string& s) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (s == "close") {
        cairo_move_to(cr, 20, 20);
        cairo_line_to(cr, 80, 80);
        cairo_move_to(cr, 80, 20);
        cairo_line_to(cr, 20, 80);
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
    } else if (s == "back") {
        cairo_move_to(cr, 34, 34);
        cairo_line_to(cr, 60, 34);
        cairo_arc(cr, 60, 56, 22, -kPi / 2, kPi / 2);
        cairo_line_to(cr, 36, 78);
        cairo_set_line_width(cr, 13);
        cairo_stroke(cr);
        poly(cr, {{8, 34}, {36, 12}, {36, 56}});
        cairo_set_line_width(cr, 4);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    } else if (s == "pause") {
        round_rect_path(cr, 22, 16, 20, 68, 5);
        round_rect_path(cr, 58, 16, 20, 68, 5);
        cairo_fill(cr);
    } else if (s == "play") {
        poly(cr, {{28, 14}, {84, 50}, {28, 86}});
        cairo_set_line_width(cr, 8);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    } else if (s == "sound_on") {
        sym_speaker(cr);
        cairo_set_line_width(cr, 8);
        cairo_new_path(cr);
        cairo_arc(cr, 52, 50, 16, -kPi / 3.2, kPi / 3.2);
        cairo_stroke(cr);
        cairo_arc(cr, 52, 50, 32, -kPi / 3.2, kPi / 3.2);
        cairo_stroke(cr);
    } else if (s == "sound_off") {
        sym_speaker(cr);
        cairo_move_to(cr, 64, 36);
        cairo_line_to(cr, 90, 64);
        cairo_move_to(cr, 90, 36);
        cairo_line_to(cr, 64, 64);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
    } else if (s == "walkthrough") {
        // A list of steps, the first ticked: the way through the level.
        for (int i = 0; i < 3; ++i) {
            double y = 20 + i * 30;
            round_rect_path(cr, 10, y - 10, 20, 20, 4);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
            cairo_move_to(cr, 42, y);
            cairo_line_to(cr, 90, y);
            cairo_set_line_width(cr, 9);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, 13, 20);
        cairo_line_to(cr, 20, 27);
        cairo_line_to(cr, 32, 8);
        cairo_set_line_width(cr, 7);
        cairo_stroke(cr);
    } else if (s == "hint") {
        cairo_move_to(cr, 38, 64);
        cairo_curve_to(cr, 36, 56, 26, 50, 26, 38);
        cairo_curve_to(cr, 26, 24, 37, 14, 50, 14);
        cairo_curve_to(cr, 63, 14, 74, 24, 74, 38);
        cairo_curve_to(cr, 74, 50, 64, 56, 62, 64);
        cairo_close_path(cr);
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        cairo_move_to(cr, 40, 76);
        cairo_line_to(cr, 60, 76);
        cairo_move_to(cr, 43, 88);
        cairo_line_to(cr, 57, 88);
        cairo_stroke(cr);
    } else if (s == "zoom") {
        circle(cr, 42, 42, 24);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_move_to(cr, 60, 60);
        cairo_line_to(cr, 84, 84);
        cairo_set_line_width(cr, 15);
        cairo_stroke(cr);
    } else if (s == "lock") {
        cairo_arc(cr, 50, 42, 18, kPi, 2 * kPi);
        cairo_line_to(cr, 68, 48);
        cairo_move_to(cr, 32, 48);
        cairo_line_to(cr, 32, 42);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
        round_rect_path(cr, 20, 46, 60, 42, 7);
        cairo_fill(cr);
    } else if (s == "unlock") {
        // The shackle lifted and its free leg out of the body: opened.
        cairo_arc(cr, 50, 30, 18, kPi, 2 * kPi);
        cairo_line_to(cr, 68, 48);
        cairo_move_to(cr, 32, 30);
        cairo_line_to(cr, 32, 36);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
        round_rect_path(cr, 20, 46, 60, 42, 7);
        cairo_fill(cr);
    } else if (s == "check") {
        cairo_move_to(cr, 16, 52);
        cairo_line_to(cr, 40, 76);
        cairo_line_to(cr, 86, 24);
        cairo_set_line_width(cr, 15);
        cairo_stroke(cr);
    } else if (s == "home") {
        poly(cr, {{10, 50}, {50, 14}, {90, 50}});
        cairo_set_line_width(cr, 8);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, 22, 48, 56, 40);
        cairo_rectangle(cr, 42, 62, 16, 26);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    } else if (s == "options") {
        for (double y : {24.0, 50.0, 76.0}) {
            cairo_move_to(cr, 16, y);
            cairo_line_to(cr, 84, y);
        }
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
    } else if (s == "video") {
        round_rect_path(cr, 8, 26, 60, 48, 8);
        cairo_fill(cr);
        poly(cr, {{70, 50}, {92, 30}, {92, 70}});
        cairo_fill(cr);
    } else if (s == "more") {
        cairo_move_to(cr, 50, 16);
        cairo_line_to(cr, 50, 84);
        cairo_move_to(cr, 16, 50);
        cairo_line_to(cr, 84, 50);
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
    } else if (s == "arrow_left") {
        arrow_symbol(cr, kPi);
    } else if (s == "arrow_right") {
        arrow_symbol(cr, 0);
    } else if (s == "arrow_up") {
        arrow_symbol(cr, -kPi / 2);
    } else if (s == "arrow_down") {
        arrow_symbol(cr, kPi / 2);
    } else if (s == "star") {
        star_path(cr, 50, 54, 42, 18);
        cairo_fill(cr);
    } else if (s == "coin") {
        circle(cr, 50, 50, 38);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        star_path(cr, 50, 52, 18, 8);
        cairo_fill(cr);
    }
}

// ---- text into the painted picture ---------------------------------------

// Composites a straight-alpha text picture over the premultiplied cairo pixels.
void blend_text(unsigned char* data, int stride, int w, int h, SDL_Surface* text, int x0, int y0) {
    if (!text) return;
    SDL_Surface* t = text;
    bool converted = false;
    if (t->format->format != SDL_PIXELFORMAT_ARGB8888) {
        t = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
        converted = true;
        if (!t) return;
    }
    SDL_LockSurface(t);
    for (int ty = 0; ty < t->h; ++ty) {
        int y = y0 + ty;
        if (y < 0 || y >= h) continue;
        const auto* src = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(t->pixels) + ty * t->pitch);
        auto* dst = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int tx = 0; tx < t->w; ++tx) {
            int x = x0 + tx;
            if (x < 0 || x >= w) continue;
            std::uint32_t s = src[tx];
            std::uint32_t a = s >> 24;
            if (a == 0) continue;
            std::uint32_t d = dst[x];
            std::uint32_t inv = 255 - a;
            auto ch = [&](int shift) {
                std::uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                return ((sc * a + dc * inv + 127) / 255) << shift;
            };
            std::uint32_t da = d >> 24;
            std::uint32_t oa = a + (da * inv + 127) / 255;
            dst[x] = (oa << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    SDL_UnlockSurface(t);
    if (converted) SDL_FreeSurface(t);
}

SDL_Color sdl_colour(std::uint32_t c) {
    return SDL_Color{static_cast<Uint8>((c >> 16) & 0xFF), static_cast<Uint8>((c >> 8) & 0xFF),
                     static_cast<Uint8>(c & 0xFF), 255};
}

std::uint32_t contrast_of(std::uint32_t c) { return luma(rgb(c)) > 0.5 ? 0x000000 : 0xFFFFFF; }

// Text that fits a box: shrinks the size until the wrapped text fits (down to 7 px).
SDL_Surface* fitted_text(const std::string& text, int size, bool bold, std::uint32_t colour, int box_w, int box_h,
                         FontBook& fonts, int outline = 0, TextMark* mark = nullptr) {
    SDL_Surface* s = nullptr;
    for (int tries = 0; tries < 8; ++tries) {
        TTF_Font* f = fonts.font(size, bold, outline, text);
        if (!f) return nullptr;
        // Words are never broken: shrink until the widest word fits the box.
        int widest = widest_word(f, text);
        if (widest > box_w + 2 * outline && size > 7) {
            size = std::max(7, static_cast<int>(size * 0.85));
            continue;
        }
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), sdl_colour(colour), std::max(1, box_w));
        if (!s) return nullptr;
        if (mark) {
            mark->pixel_size = size;
            mark->broken_word = widest > std::max(1, box_w) + 2 * outline;
        }
        if ((s->w <= box_w + 2 * outline && s->h <= box_h + 2 * outline) || size <= 7) return s;
        // A line is taller than its letters (room for accents and descenders):
        // a short label fits when its letters do, centred as they are drawn.
        if (s->w <= box_w + 2 * outline) {
            SDL_Rect ink = ink_bounds(s);
            double off = std::fabs(ink.y + ink.h / 2.0 - s->h / 2.0);
            if (ink.h > 0 && off + ink.h / 2.0 <= box_h / 2.0 + outline) return s;
        }
        SDL_FreeSurface(s);
        s = nullptr;
        size = std::max(7, static_cast<int>(size * 0.85));
    }
    return s;
}

// One line of text, set smaller until it fits max_w (down to min_size).
SDL_Surface* one_line_text(const std::string& text, int size, bool bold, std::uint32_t colour, int max_w,
                           int min_size, FontBook& fonts, int* size_used) {
    for (;;) {
        TTF_Font* f = fonts.font(size, bold, 0, text);
        if (!f) return nullptr;
        int tw = 0, th = 0;
        if (TTF_SizeUTF8(f, text.c_str(), &tw, &th) != 0) return nullptr;
        if (tw <= max_w || size <= min_size) {
            *size_used = size;
            return TTF_RenderUTF8_Blended(f, text.c_str(), sdl_colour(colour));
        }
        size = std::max(min_size, static_cast<int>(size * 0.9));
    }
}

void draw_text_centred(unsigned char* data, int stride, int w, int h, const std::string& text, int size, bool bold,
                       std::uint32_t colour, double cx, double cy, int box_w, int box_h, FontBook& fonts, bool halo,
                       std::vector<TextMark>* marks = nullptr) {
    if (halo) {
        int o = std::max(1, size / 9);
        SDL_Surface* back = fitted_text(text, size, bold, contrast_of(colour), box_w, box_h, fonts, o);
        if (back) {
            blend_text(data, stride, w, h, back, static_cast<int>(std::lround(cx - back->w / 2.0)),
                       static_cast<int>(std::lround(cy - back->h / 2.0)));
            SDL_FreeSurface(back);
        }
    }
    TextMark mark{text, size, {}, false};
    SDL_Surface* s = fitted_text(text, size, bold, colour, box_w, box_h, fonts, 0, &mark);
    if (!s) return;
    int x0 = static_cast<int>(std::lround(cx - s->w / 2.0)), y0 = static_cast<int>(std::lround(cy - s->h / 2.0));
    blend_text(data, stride, w, h, s, x0, y0);
    if (marks) {
        mark.ink = ink_bounds(s);
        mark.ink.x += x0;
        mark.ink.y += y0;
        marks->push_back(mark);
    }
    SDL_FreeSurface(s);
}

void warn_once(const std::string& what) {
    static std::set<std::string> said;
    if (said.insert(what).second) platform::log_warn(what);
}

void unpremultiply(unsigned char* data, int stride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            std::uint32_t a = p >> 24;
            if (a == 0 || a == 255) continue;
            auto ch = [&](int shift) { return std::min<std::uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
            row[x] = (a << 24) | ch(16) | ch(8) | ch(0);
        }
    }
}

// A straight-alpha ARGB surface as a premultiplied cairo image (a copy).
cairo_surface_t* premultiplied(SDL_Surface* s) {
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s->w, s->h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
    cairo_surface_flush(img);
    auto* dst = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        auto* out = reinterpret_cast<std::uint32_t*>(dst + y * stride);
        for (int x = 0; x < s->w; ++x) {
            const std::uint32_t p = in[x], a = p >> 24;
            auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
            out[x] = a == 255 ? p : (a << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    SDL_UnlockSurface(s);
    cairo_surface_mark_dirty(img);
    return img;
}

// A soft ellipse on the floor under a standing picture.
void floor_shadow(cairo_t* cr, double cx, double bottom, double width, double px) {
    const double rx = std::max(2.0, width * 0.48), ry = std::max(1.5, std::min(9.0 * px, width * 0.09));
    cairo_save(cr);
    cairo_translate(cr, cx, bottom - ry * 0.55);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.38);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0);
    cairo_set_source(cr, g);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
}

// Draws a look's picture into its box; false when it has none that can be
// drawn (the caller then draws the look's plain shape).
bool paint_art(cairo_t* cr, const platform::Look& look, int w, int h, double px) {
    const std::string& art = look.art;
    if (art.compare(0, 4, "kit/") == 0) {
        const std::string_view piece = std::string_view(art).substr(4);
        // A wall piece leaves room for its shadow down and to the right.
        const double off = look.stand == platform::Stand::wall ? std::max(1.0, 7 * px) : 0;
        const double pw = std::max(1.0, w - off), ph = std::max(1.0, h - off);
        if (look.stand != platform::Stand::none) paint_stand_shadow(cr, w, h, px, look.stand, 0, 0, pw, ph);
        if (paint_kit(cr, piece, pw, ph, px, look)) return true;
        warn_once("look: no kit piece \"" + art + "\"; drawn as a plain shape");
        return false;
    }
    const bool silhouette = art.compare(0, 5, "game/") == 0;
    std::optional<std::uint32_t> tint;
    if (look.tinted) tint = look.tint;
    // A silhouette lies over a solid body in the look's fill, in a dark shade of it.
    if (silhouette && !tint) {
        const Rgb d = shade(rgb(look.fill), 0.45);
        tint = (static_cast<std::uint32_t>(d.r * 255) << 16) | (static_cast<std::uint32_t>(d.g * 255) << 8) |
               static_cast<std::uint32_t>(d.b * 255);
    }
    auto& book = PictureBook::shared();
    if (!book.available(art)) return false;
    const double off = look.stand == platform::Stand::wall ? std::max(1.0, 7 * px) : 0;
    // A loose item keeps a margin in its box, as the hand-drawn pictures did.
    const double margin = look.stand == platform::Stand::none ? std::min(w, h) * 0.08 : 0;
    int fit_w = std::max(1, static_cast<int>(w - off - 2 * margin)), fit_h = std::max(1, static_cast<int>(h - off - 2 * margin));
    if (silhouette) fit_w = std::max(1, w * 8 / 10), fit_h = std::max(1, h * 8 / 10);
    PictureBook::Raster r = book.raster(art, fit_w, fit_h, tint);
    if (!r.surface) return false;
    if (silhouette) {
        round_rect_path(cr, 0, 0, w, h, std::min(14.0 * px, std::min(w, h) * 0.2));
        source(cr, rgb(look.fill));
        cairo_fill(cr);
    }
    const double cw = r.content.w, ch = r.content.h;
    const double cx = silhouette ? (w - cw) / 2 : margin + (fit_w - cw) / 2;
    const double cy = silhouette ? (h - ch) / 2
                      : look.stand == platform::Stand::floor ? h - ch
                                                             : margin + (fit_h - ch) / 2;
    cairo_surface_t* img = premultiplied(r.surface);
    SDL_FreeSurface(r.surface);
    if (look.stand == platform::Stand::floor) floor_shadow(cr, cx + cw / 2, h, cw, px);
    if (look.stand == platform::Stand::wall) {
        // The picture's own outline, dark and offset, two passes for a soft edge.
        for (double k : {1.0, 0.6}) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
            cairo_mask_surface(cr, img, cx - r.content.x + off * k, cy - r.content.y + off * k);
        }
    }
    cairo_set_source_surface(cr, img, cx - r.content.x, cy - r.content.y);
    cairo_paint(cr);
    cairo_surface_destroy(img);
    return true;
}

}  // namespace

int widest_word(TTF_Font* f, const std::string& text) {
    int widest = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            int w = 0, h = 0;
            if (TTF_SizeUTF8(f, text.substr(start, end - start).c_str(), &w, &h) == 0) widest = std::max(widest, w);
        }
        start = end + 1;
    }
    return widest;
}

SDL_Rect ink_bounds(SDL_Surface* s) {
    if (!s || s->format->BytesPerPixel != 4) return SDL_Rect{0, 0, 0, 0};
    int l = s->w, t = s->h, r = -1, b = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // Faint edge pixels of anti-aliasing do not count as letters.
            if (((row[x] & s->format->Amask) >> s->format->Ashift) < 64) continue;
            l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
    }
    SDL_UnlockSurface(s);
    if (r < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{l, t, r - l + 1, b - t + 1};
}

bool is_known_symbol(const std::string& name) { return platform::is_symbol(name); }

bool is_known_family(const std::string& name) { return families().count(name) != 0; }

SDL_Surface* paint_text(const std::string& text, int pixel_size, bool bold, std::uint32_t colour, int wrap_px,
                        int align, FontBook& fonts) {
    if (text.empty()) return nullptr;
    TTF_Font* f = fonts.font(pixel_size, bold, 0, text);
    if (!f) return nullptr;
    SDL_Surface* s = nullptr;
    if (wrap_px > 0) {
        TTF_SetFontWrappedAlign(f, align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                   : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                : TTF_WRAPPED_ALIGN_LEFT);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), sdl_colour(colour), wrap_px);
    } else {
        s = TTF_RenderUTF8_Blended(f, text.c_str(), sdl_colour(colour));
    }
    if (!s) return nullptr;
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = c;
    }
    if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

SDL_Surface* paint_look(const platform::Look& look, int w, int h, double text_scale, FontBook& fonts,
                        std::vector<TextMark>* marks) {
    using platform::Shape;
    w = std::max(1, w);
    h = std::max(1, h);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) return nullptr;
    // Button-sized captions in the display face; glyphs (clue marks) never.
    FontBook::Display face(fonts, look.caption_size >= kDisplayCaption);
    SDL_FillRect(surf, nullptr, 0);
    SDL_LockSurface(surf);
    auto* data = static_cast<unsigned char*>(surf->pixels);
    cairo_surface_t* cs = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, surf->pitch);
    cairo_t* cr = cairo_create(cs);

    Rgb fill = rgb(look.fill);
    Rgb line = rgb(look.line);
    double lw = look.line_width * text_scale;
    bool has_line = look.line_width > 0;
    double inset = has_line ? lw / 2 : 0;

    const bool drew_art = !look.art.empty() && paint_art(cr, look, w, h, text_scale);
    // A picture that cannot be drawn leaves at least a plain shape in its place.
    const Shape shape = drew_art ? Shape::none
                        : !look.art.empty() && look.shape == Shape::none ? Shape::round_rect
                                                                         : look.shape;
    switch (shape) {
        case Shape::none:
            break;
        case Shape::backdrop:
            paint_backdrop(cr, w, h, text_scale, look);
            break;
        case Shape::rect:
            cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
            source(cr, fill);
            cairo_fill_preserve(cr);
            if (has_line) {
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                source(cr, line);
                cairo_set_line_width(cr, lw);
                cairo_stroke(cr);
            }
            cairo_new_path(cr);
            break;
        case Shape::round_rect:
            round_rect_path(cr, inset, inset, w - 2 * inset, h - 2 * inset, std::min(14.0 * text_scale, std::min(w, h) * 0.25));
            source(cr, fill);
            cairo_fill_preserve(cr);
            if (has_line) stroke(cr, line, lw);
            cairo_new_path(cr);
            break;
        case Shape::ellipse:
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, h / 2.0);
            cairo_scale(cr, std::max(0.5, w / 2.0 - inset), std::max(0.5, h / 2.0 - inset));
            circle(cr, 0, 0, 1);
            cairo_restore(cr);
            source(cr, fill);
            cairo_fill_preserve(cr);
            if (has_line) stroke(cr, line, lw);
            cairo_new_path(cr);
            break;
        case Shape::arrow_left:
        case Shape::arrow_right:
        case Shape::arrow_up:
        case Shape::arrow_down: {
            // A chunky triangle with rounded corners, always edged so it reads on any room.
            double e = has_line ? lw : std::max(1.5, std::min(w, h) * 0.05);
            double m = e + std::min(w, h) * 0.06;
            double l = m, t = m, r = w - m, b = h - m;
            if (look.shape == Shape::arrow_left) poly(cr, {{l, h / 2.0}, {r, t}, {r, b}});
            else if (look.shape == Shape::arrow_right) poly(cr, {{r, h / 2.0}, {l, t}, {l, b}});
            else if (look.shape == Shape::arrow_up) poly(cr, {{w / 2.0, t}, {r, b}, {l, b}});
            else poly(cr, {{w / 2.0, b}, {l, t}, {r, t}});
            outlined(cr, fill, has_line ? line : edge_of(fill), e);
            break;
        }
        case Shape::icon: {
            double side = std::min(w, h);
            cairo_save(cr);
            cairo_translate(cr, (w - side) / 2.0, (h - side) / 2.0);
            cairo_scale(cr, side / 100.0, side / 100.0);
            Rgb edge = has_line ? line : edge_of(fill);
            auto it = families().find(look.family);
            if (it != families().end()) {
                it->second(cr, fill, edge);
            } else {
                if (!look.family.empty()) warn_once("look: no picture for item family \"" + look.family + "\"; drawn as a lettered tile");
                round_rect_path(cr, 10, 10, 80, 80, 14);
                outlined(cr, fill, edge, kEdge);
            }
            cairo_restore(cr);
            if (it == families().end() && !look.family.empty()) {
                cairo_surface_flush(cs);
                std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(look.family[0]))));
                draw_text_centred(data, surf->pitch, w, h, letter, static_cast<int>(side * 0.5), true,
                                  contrast_of(look.fill), w / 2.0, h / 2.0, w, h, fonts, false);
                cairo_surface_mark_dirty(cs);
            }
            break;
        }
    }

    bool picture = look.shape == Shape::icon || drew_art;
    int caption_px = std::max(7, static_cast<int>(std::lround(look.caption_size * text_scale)));
    bool caption_done = false;
    // Under a button picture, a caption too wide for one line takes two when
    // the box is tall enough, rather than being set smaller.
    double band = caption_px * 1.35;
    if (!look.symbol.empty() && !look.caption.empty() && look.caption.find(' ') != std::string::npos &&
        h - caption_px * 2.6 >= std::max(24.0, h * 0.4)) {
        int tw = 0, th = 0;
        TTF_Font* f = fonts.font(caption_px, true, 0, look.caption);
        if (f && TTF_SizeUTF8(f, look.caption.c_str(), &tw, &th) == 0 && tw > w - 2) band = caption_px * 2.6;
    }
    if (!look.symbol.empty()) {
        if (is_known_symbol(look.symbol)) {
            // A wide button shows its symbol beside the caption ("> Play"),
            // a squarish one above it.
            bool beside = !look.caption.empty() && look.glyph.empty() && w >= 1.6 * h;
            double side = std::min(w, h) * (look.shape == Shape::none ? 0.9 : 0.62);
            double left = (w - side) / 2.0;
            double top = (h - side) / 2.0;
            SDL_Surface* text = nullptr;
            double gap = side * 0.3;
            int room = std::max(1, static_cast<int>(w - side - gap - std::max(12.0, h * 0.35)));
            bool stack_room = h - band >= std::max(24.0, h * 0.45);
            int beside_size = caption_px;
            auto try_beside = [&](int min_size) {
                text = one_line_text(look.caption, caption_px, true, look.caption_colour, room, min_size, fonts, &beside_size);
                if (text && text->w <= room && text->h <= h) return true;
                if (text) SDL_FreeSurface(text);
                text = nullptr;
                return false;
            };
            // Beside when the caption fits at a readable size; else stacked
            // when the box is tall enough; else beside with smaller text.
            if (beside) beside = try_beside(std::max(9, caption_px * 3 / 4)) || (!stack_room && try_beside(8));
            if (beside) {
                double total = side + gap + (text ? text->w : 0);
                left = (w - total) / 2.0;
                if (text) {
                    cairo_surface_flush(cs);
                    int tx = static_cast<int>(std::lround(left + side + gap)), ty = static_cast<int>(std::lround((h - text->h) / 2.0));
                    blend_text(data, surf->pitch, w, h, text, tx, ty);
                    if (marks) {
                        SDL_Rect ink = ink_bounds(text);
                        marks->push_back({look.caption, beside_size, {ink.x + tx, ink.y + ty, ink.w, ink.h}, false});
                    }
                    cairo_surface_mark_dirty(cs);
                    SDL_FreeSurface(text);
                }
                caption_done = true;
            }
            if (!beside && !look.caption.empty()) {
                // Above the caption's band, as large as the space left allows.
                side = std::max(4.0, std::min(side, (h - band) * 0.85));
                left = (w - side) / 2.0;
                top = std::max(0.0, (h - band - side) / 2.0 + (look.shape == Shape::none ? 0 : 1));
            }
            cairo_save(cr);
            cairo_translate(cr, left, top);
            cairo_scale(cr, side / 100.0, side / 100.0);
            source(cr, rgb(look.caption_colour));
            paint_symbol(cr, look.symbol);
            cairo_restore(cr);
            picture = true;
        } else {
            warn_once("look: unknown symbol \"" + look.symbol + "\"; left out");
        }
    }
    cairo_surface_flush(cs);

    int caption_band = look.caption.empty() || caption_done ? 0 : static_cast<int>(band);
    if (!look.glyph.empty()) {
        picture = true;
        int avail_h = std::max(4, h - caption_band);
        int size = std::max(7, static_cast<int>(std::min(avail_h * 0.75, w * 0.8)));
        FontBook::Display plain(fonts, false);
        draw_text_centred(data, surf->pitch, w, h, look.glyph, size, true, look.caption_colour, w / 2.0,
                          avail_h / 2.0, static_cast<int>(w * 0.92), avail_h, fonts, false, marks);
    }
    if (!look.caption.empty() && !caption_done) {
        if (drew_art && look.glyph.empty() && look.symbol.empty() && h >= 90 * text_scale) {
            // Over a large picture (a door, a chest), a message sits across
            // its middle, with a halo, and may take more than one line.
            draw_text_centred(data, surf->pitch, w, h, look.caption, caption_px, true, look.caption_colour, w / 2.0,
                              h / 2.0, std::max(1, w - 4), h, fonts, true, marks);
        } else if (picture) {
            // Under the picture, with a halo so it reads over the art.
            draw_text_centred(data, surf->pitch, w, h, look.caption, caption_px, true, look.caption_colour, w / 2.0,
                              h - caption_band / 2.0, w, caption_band, fonts, true, marks);
        } else {
            draw_text_centred(data, surf->pitch, w, h, look.caption, caption_px, true, look.caption_colour, w / 2.0,
                              h / 2.0, std::max(1, w - 4), h, fonts, false, marks);
        }
    }
    cairo_surface_mark_dirty(cs);

    cairo_destroy(cr);
    cairo_surface_flush(cs);
    cairo_surface_destroy(cs);
    unpremultiply(data, surf->pitch, w, h);
    SDL_UnlockSurface(surf);
    SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
    return surf;
}

}  // namespace app
