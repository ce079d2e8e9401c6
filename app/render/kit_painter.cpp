#include "app/render/kit_painter.h"

#include "app/render/paint_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace app {
namespace {

using paint::kPi;
using paint::mix;
using paint::rgb;
using paint::Rgb;
using paint::shade;
using paint::source;
using paint::tint;

// The three tones of one surface: a lighter band where light falls on a top
// edge, a darker one for sides and undersides, a deep one for recesses.
Rgb top_of(Rgb c) { return tint(c, 0.22); }
Rgb side_of(Rgb c) { return shade(c, 0.74); }
Rgb deep_of(Rgb c) { return shade(c, 0.52); }

// Fixed materials of parts that do not follow the object's colour.
const Rgb kSkyTop = rgb(0x8FD3F4), kSkyLow = rgb(0xD8F1FB), kCloud = rgb(0xFFFFFF);
const Rgb kFrameWood = rgb(0xA8693C), kPaper = rgb(0xF2E8CF), kSteel = rgb(0x8E9AA6);
const Rgb kFlame = rgb(0xF7A325), kFlameCore = rgb(0xFFD84A), kEmber = rgb(0xD9482B);
const Rgb kShadow = {0, 0, 0};

void rr_path(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void box(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, double a = 1) {
    if (w <= 0 || h <= 0) return;
    rr_path(cr, x, y, w, h, r);
    source(cr, c, a);
    cairo_fill(cr);
}

void disc(cairo_t* cr, double cx, double cy, double r, Rgb c, double a = 1) {
    if (r <= 0) return;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    source(cr, c, a);
    cairo_fill(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, Rgb c, double a = 1) {
    if (rx <= 0 || ry <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
    source(cr, c, a);
    cairo_fill(cr);
}

void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts, Rgb c, double a = 1) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
    source(cr, c, a);
    cairo_fill(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c, double a = 1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    source(cr, c, a);
    cairo_stroke(cr);
}

// A block seen from the front: its face, a lighter band along the top and a
// darker one along the bottom (the underside catching no light).
void slab(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, double top_band, double bottom_band) {
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    rr_path(cr, x, y, w, h, r);
    cairo_clip(cr);
    source(cr, c);
    cairo_paint(cr);
    if (top_band > 0) {
        cairo_rectangle(cr, x, y, w, top_band);
        source(cr, top_of(c));
        cairo_fill(cr);
    }
    if (bottom_band > 0) {
        cairo_rectangle(cr, x, y + h - bottom_band, w, bottom_band);
        source(cr, side_of(c));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A panel sunk into a surface of colour c: darker, with the upper lip's
// shadow along its top.
void recess(cairo_t* cr, double x, double y, double w, double h, double r, Rgb c, double lip) {
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    rr_path(cr, x, y, w, h, r);
    cairo_clip(cr);
    source(cr, shade(c, 0.86));
    cairo_paint(cr);
    cairo_rectangle(cr, x, y, w, lip);
    source(cr, shade(c, 0.7));
    cairo_fill(cr);
    cairo_restore(cr);
}

// A round knob of the accent colour, its lower rim darker, a glint on top.
void knob(cairo_t* cr, double cx, double cy, double r, Rgb c) {
    disc(cr, cx, cy + r * 0.18, r, side_of(c));
    disc(cr, cx, cy, r * 0.9, c);
    disc(cr, cx - r * 0.28, cy - r * 0.3, r * 0.3, tint(c, 0.5));
}

// A short bar pull, for drawers.
void pull(cairo_t* cr, double cx, double cy, double w, double h, Rgb c) {
    box(cr, cx - w / 2, cy - h / 2 + h * 0.25, w, h, h / 2, side_of(c));
    box(cr, cx - w / 2, cy - h / 2, w, h, h / 2, c);
    box(cr, cx - w / 2 + h * 0.4, cy - h / 2 + h * 0.15, w - h * 0.8, h * 0.3, h * 0.15, tint(c, 0.45));
}

// The keyhole of a lock plate.
void keyhole(cairo_t* cr, double cx, double cy, double s, Rgb c) {
    disc(cr, cx, cy - s * 0.25, s * 0.32, c);
    poly(cr, {{cx - s * 0.16, cy - s * 0.2}, {cx + s * 0.16, cy - s * 0.2}, {cx + s * 0.26, cy + s * 0.5}, {cx - s * 0.26, cy + s * 0.5}}, c);
}

struct Kit {
    cairo_t* cr;
    double w, h, px;
    Rgb body, accent;
    // A corner radius that suits the box: a few stage pixels, never more than a tenth of its side.
    double rad(double stage = 6) const { return std::min(stage * px, std::min(w, h) * 0.1); }
    // A band's thickness: `stage` pixels, kept within a share of the box's smaller side.
    double band(double stage, double share = 0.08) const { return std::max(1.0, std::min(stage * px, std::min(w, h) * share)); }
};

// ---- furniture -----------------------------------------------------------

// Short feet under a body standing on the floor.
void feet(const Kit& k, double x0, double x1, double y, double fh, Rgb c) {
    double fw = std::max(2.0, (x1 - x0) * 0.09);
    box(k.cr, x0, y, fw, fh, fw * 0.3, c);
    box(k.cr, x1 - fw, y, fw, fh, fw * 0.3, c);
}

// A door leaf with recessed panels: rows x cols, the top row taller when
// `tall_top` (as on a wardrobe or house door).
void panelled_leaf(const Kit& k, double x, double y, double w, double h, int rows, int cols, bool tall_top, Rgb c) {
    slab(k.cr, x, y, w, h, k.rad(3), c, k.band(3, 0.04), k.band(3, 0.04));
    double m = std::max(2.0, std::min(w, h) * 0.13);
    double gap = m * 0.7;
    double pw = (w - 2 * m - (cols - 1) * gap) / cols;
    double total = h - 2 * m - (rows - 1) * gap;
    double weights = rows + (tall_top && rows > 1 ? 0.8 : 0);
    double py = y + m;
    for (int r = 0; r < rows; ++r) {
        double ph = total * ((r == 0 && tall_top && rows > 1) ? 1.8 : 1.0) / weights;
        for (int cidx = 0; cidx < cols; ++cidx)
            recess(k.cr, x + m + cidx * (pw + gap), py, pw, ph, k.rad(4), c, k.band(3, 0.05));
        py += ph + gap;
    }
}

void wardrobe(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double foot = h * 0.045, corn = std::max(3.0, h * 0.06);
    feet(k, w * 0.06, w * 0.94, h - foot * 1.4, foot * 1.4, deep_of(c));
    // The carcass, a cornice wider than it and a plinth.
    slab(k.cr, w * 0.04, corn * 0.6, w * 0.92, h - foot - corn * 0.6, k.rad(3), side_of(c), 0, 0);
    slab(k.cr, 0, 0, w, corn, k.rad(3), c, corn * 0.4, corn * 0.3);
    box(k.cr, w * 0.05, h - foot - h * 0.05, w * 0.9, h * 0.05, k.rad(2), deep_of(c));
    double dx = w * 0.08, dy = corn + h * 0.02, dw = (w * 0.84 - w * 0.02) / 2, dh = h - foot - h * 0.05 - dy - h * 0.015;
    panelled_leaf(k, dx, dy, dw, dh, 2, 1, true, c);
    panelled_leaf(k, dx + dw + w * 0.02, dy, dw, dh, 2, 1, true, c);
    double kr = std::max(1.5, std::min(w * 0.035, 5 * k.px));
    knob(k.cr, w / 2 - w * 0.045, dy + dh * 0.5, kr, k.accent);
    knob(k.cr, w / 2 + w * 0.045, dy + dh * 0.5, kr, k.accent);
}

void cupboard(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double foot = h * 0.06, top = std::max(3.0, h * 0.07);
    feet(k, w * 0.07, w * 0.93, h - foot, foot, deep_of(c));
    slab(k.cr, w * 0.04, top * 0.5, w * 0.92, h - foot - top * 0.5, k.rad(3), side_of(c), 0, 0);
    slab(k.cr, 0, 0, w, top, k.rad(3), c, top * 0.4, top * 0.3);
    // A drawer row over two doors.
    double x = w * 0.08, iw = w * 0.84, y = top + h * 0.025;
    double drh = (h - foot - y) * 0.22;
    double gap = w * 0.02;
    double drw = (iw - gap) / 2;
    for (int i = 0; i < 2; ++i) {
        double dx = x + i * (drw + gap);
        slab(k.cr, dx, y, drw, drh, k.rad(3), c, k.band(3, 0.05), k.band(3, 0.05));
        pull(k.cr, dx + drw / 2, y + drh / 2, drw * 0.32, std::max(2.0, drh * 0.18), k.accent);
    }
    double doy = y + drh + gap, doh = h - foot - doy - h * 0.04;
    panelled_leaf(k, x, doy, drw, doh, 1, 1, false, c);
    panelled_leaf(k, x + drw + gap, doy, drw, doh, 1, 1, false, c);
    double kr = std::max(1.5, std::min(w * 0.035, 5 * k.px));
    knob(k.cr, x + drw - drw * 0.12, doy + doh * 0.3, kr, k.accent);
    knob(k.cr, x + drw + gap + drw * 0.12, doy + doh * 0.3, kr, k.accent);
}

// A cabinet with glazed doors: shelves seen through pale glass.
void cabinet(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double foot = h * 0.05, top = std::max(3.0, h * 0.065);
    feet(k, w * 0.06, w * 0.94, h - foot, foot, deep_of(c));
    slab(k.cr, w * 0.04, top * 0.5, w * 0.92, h - foot - top * 0.5, k.rad(3), side_of(c), 0, 0);
    slab(k.cr, 0, 0, w, top, k.rad(3), c, top * 0.4, top * 0.3);
    double x = w * 0.08, y = top + h * 0.02, gap = w * 0.02;
    double dw = (w * 0.84 - gap) / 2, dh = h - foot - y - h * 0.05;
    Rgb glass = mix(rgb(0xCFE8EE), shade(c, 0.6), 0.35);
    for (int i = 0; i < 2; ++i) {
        double dx = x + i * (dw + gap);
        slab(k.cr, dx, y, dw, dh, k.rad(3), c, k.band(3, 0.04), k.band(3, 0.04));
        double m = std::max(2.0, dw * 0.14);
        double gx = dx + m, gy = y + m, gw = dw - 2 * m, gh = dh - 2 * m;
        box(k.cr, gx, gy, gw, gh, k.rad(2), glass);
        // Shelves behind the glass, and a glint across it.
        for (int s = 1; s <= 2; ++s)
            cairo_rectangle(k.cr, gx, gy + gh * s / 3.0 - gh * 0.02, gw, std::max(1.0, gh * 0.035));
        source(k.cr, shade(glass, 0.75));
        cairo_fill(k.cr);
        cairo_save(k.cr);
        cairo_rectangle(k.cr, gx, gy, gw, gh);
        cairo_clip(k.cr);
        poly(k.cr, {{gx + gw * 0.2, gy}, {gx + gw * 0.45, gy}, {gx + gw * 0.05, gy + gh * 0.55}, {gx - gw * 0.2, gy + gh * 0.55}}, kCloud, 0.35);
        cairo_restore(k.cr);
    }
    double kr = std::max(1.5, std::min(w * 0.03, 4.5 * k.px));
    knob(k.cr, w / 2 - gap - kr * 1.2, y + dh * 0.5, kr, k.accent);
    knob(k.cr, w / 2 + gap + kr * 1.2, y + dh * 0.5, kr, k.accent);
    box(k.cr, w * 0.05, h - foot - h * 0.035, w * 0.9, h * 0.035, k.rad(2), deep_of(c));
}

// Drawer fronts stacked in a frame, each with a pull.
void drawer_stack(const Kit& k, double x, double y, double w, double h, int n, Rgb c) {
    double gap = std::max(1.5, h * 0.025);
    double dh = (h - (n + 1) * gap) / n;
    box(k.cr, x, y, w, h, k.rad(3), side_of(c));
    for (int i = 0; i < n; ++i) {
        double dy = y + gap + i * (dh + gap);
        slab(k.cr, x + gap, dy, w - 2 * gap, dh, k.rad(3), c, k.band(3, 0.05), k.band(3, 0.06));
        pull(k.cr, x + w / 2, dy + dh * 0.48, std::min(w * 0.28, 40 * k.px), std::max(2.0, std::min(dh * 0.2, 7 * k.px)), k.accent);
    }
}

void chest_of_drawers(const Kit& k) {
    const double w = k.w, h = k.h;
    double foot = h * 0.07, top = std::max(3.0, h * 0.08);
    feet(k, w * 0.06, w * 0.94, h - foot, foot, deep_of(k.body));
    slab(k.cr, 0, 0, w, top, k.rad(3), k.body, top * 0.4, top * 0.3);
    drawer_stack(k, w * 0.04, top, w * 0.92, h - foot - top, h > w * 0.9 ? 4 : 3, k.body);
}

void drawer(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    slab(k.cr, 0, 0, w, h, k.rad(4), c, k.band(4, 0.1), k.band(5, 0.12));
    double m = std::min(w, h) * 0.14;
    recess(k.cr, m, m, w - 2 * m, h - 2 * m - k.band(5, 0.12) * 0.5, k.rad(3), c, k.band(3, 0.06));
    pull(k.cr, w / 2, h * 0.5, w * 0.3, std::max(2.0, std::min(h * 0.14, 9 * k.px)), k.accent);
}

void desk(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double top_y = h * 0.3, top_h = std::max(3.0, h * 0.07);
    // Legs behind, a pedestal of drawers on the right, a drawer under the top.
    double leg = std::max(2.0, w * 0.05);
    box(k.cr, w * 0.05, top_y, leg, h - top_y, k.rad(2), side_of(c));
    box(k.cr, w * 0.05 + leg, top_y + top_h, w * 0.55, h * 0.04, 0, deep_of(c));
    drawer_stack(k, w * 0.6, top_y + top_h * 0.6, w * 0.35, h - top_y - top_h * 0.6, 3, c);
    slab(k.cr, w * 0.05 + leg * 0.6, top_y + top_h * 0.8, w * 0.55 - leg * 0.6, h * 0.12, k.rad(2), c, 0, k.band(3, 0.03));
    pull(k.cr, w * 0.05 + leg * 0.6 + (w * 0.55 - leg * 0.6) / 2, top_y + top_h * 0.8 + h * 0.06, w * 0.12,
         std::max(2.0, h * 0.025), k.accent);
    slab(k.cr, 0, top_y, w, top_h, k.rad(2), tint(c, 0.06), top_h * 0.45, top_h * 0.3);
    // A low gallery along the back of the top, so it reads as a writing desk.
    slab(k.cr, w * 0.04, top_y - h * 0.16, w * 0.92, h * 0.16, k.rad(3), side_of(c), k.band(3, 0.03), 0);
    for (int i = 0; i < 4; ++i) {
        double cw = w * 0.92 / 4;
        recess(k.cr, w * 0.04 + i * cw + cw * 0.12, top_y - h * 0.12, cw * 0.76, h * 0.1, k.rad(2), side_of(c), k.band(2, 0.02));
    }
}

void table(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double top_y = h * 0.28, top_h = std::max(3.0, h * 0.09);
    double leg = std::max(2.0, w * 0.06);
    // The far legs, darker and shorter, then the near ones.
    box(k.cr, w * 0.16, top_y, leg * 0.85, h * 0.62, k.rad(2), deep_of(c));
    box(k.cr, w * 0.84 - leg * 0.85, top_y, leg * 0.85, h * 0.62, k.rad(2), deep_of(c));
    box(k.cr, w * 0.06, top_y, leg, h - top_y, k.rad(2), side_of(c));
    box(k.cr, w * 0.94 - leg, top_y, leg, h - top_y, k.rad(2), side_of(c));
    slab(k.cr, w * 0.05, top_y + top_h * 0.7, w * 0.9, h * 0.1, k.rad(2), side_of(c), 0, h * 0.025);
    slab(k.cr, 0, top_y, w, top_h, k.rad(3), c, top_h * 0.4, top_h * 0.3);
}

// A wall shelf: planks on brackets (two tiers in a tall box).
void shelf(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    int tiers = h > w * 0.55 ? 2 : 1;
    double ph = std::max(3.0, std::min(h * 0.12 / tiers, 12 * k.px));
    for (int t = 0; t < tiers; ++t) {
        double y = (tiers == 1) ? h * 0.2 : h * (0.12 + 0.5 * t);
        double by = y + ph, bh = std::min(h * 0.3, (h - by) * 0.9);
        for (double bx : {w * 0.16, w * 0.84}) {
            double bw = std::max(2.0, w * 0.05);
            poly(k.cr, {{bx - bw / 2, by}, {bx + bw / 2, by}, {bx + bw / 2, by + bh}, {bx - bw / 2, by + bh * 0.35}}, side_of(c));
            poly(k.cr, {{bx - bw / 2, by}, {bx - bw / 2 - bh * 0.5, by}, {bx - bw / 2, by + bh * 0.35}}, deep_of(c));
        }
        slab(k.cr, 0, y, w, ph, k.rad(2), c, ph * 0.35, ph * 0.3);
    }
}

// The shelf's planks throw their own shadow on the wall (so it wants no stand).
void shelf_with_shadow(const Kit& k) {
    const double w = k.w, h = k.h;
    int tiers = h > w * 0.55 ? 2 : 1;
    double ph = std::max(3.0, std::min(h * 0.12 / tiers, 12 * k.px));
    double d = std::min(6 * k.px, h * 0.05);
    for (int t = 0; t < tiers; ++t) {
        double y = (tiers == 1) ? h * 0.2 : h * (0.12 + 0.5 * t);
        for (int i = 0; i < 3; ++i) box(k.cr, d - i * k.px, y + d - i * k.px, w - d, ph + 2 * i * k.px, k.rad(2), kShadow, 0.1);
    }
    shelf(k);
}

void bookcase(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double side = std::max(2.0, w * 0.07), top = std::max(3.0, h * 0.06), foot = h * 0.06;
    slab(k.cr, 0, 0, w, h - foot * 0.3, k.rad(3), c, top * 0.4, 0);
    double ix = side, iw = w - 2 * side, iy = top, ih = h - top - foot;
    box(k.cr, ix, iy, iw, ih, k.rad(2), deep_of(c));
    int shelves = std::clamp(static_cast<int>(std::lround(h / w * 2.2)), 2, 5);
    double sh = ih / shelves, plank = std::max(2.0, sh * 0.12);
    // Books in a fixed, varied order: colour, width share, height share.
    static const std::uint32_t kBook[] = {0xB8433A, 0x3F6E9C, 0xD6A23A, 0x4F8A55, 0x7A4E8C, 0xC97B3A, 0x2F5F6E, 0x9C3D48};
    static const double kWide[] = {0.09, 0.07, 0.11, 0.08, 0.06, 0.1, 0.08, 0.07, 0.09};
    static const double kTall[] = {0.82, 0.7, 0.9, 0.76, 0.66, 0.86, 0.72, 0.8};
    int b = 0;
    for (int s = 0; s < shelves; ++s) {
        double base = iy + (s + 1) * sh - plank;
        double x = ix + iw * 0.03;
        double room = (sh - plank) * 0.92;
        while (true) {
            double bw = iw * kWide[b % 9];
            if (x + bw > ix + iw * (s % 2 ? 0.8 : 0.97)) break;
            double bh = room * kTall[(b * 3 + s) % 8];
            Rgb bc = mix(rgb(kBook[(b + s * 3) % 8]), c, 0.15);
            slab(k.cr, x, base - bh, bw * 0.92, bh, std::min(bw * 0.2, 2 * k.px), bc, 0, 0);
            box(k.cr, x + bw * 0.15, base - bh * 0.78, bw * 0.62, std::max(1.0, bh * 0.06), 0, tint(bc, 0.35));
            x += bw;
            ++b;
        }
        // A book leaning on the last one leaves a gap on odd shelves.
        slab(k.cr, ix, base, iw, plank, 0, c, plank * 0.4, 0);
    }
    slab(k.cr, ix * 0.5, h - foot, w - ix, foot, k.rad(2), side_of(c), 0, 0);
}

// A trunk with a domed lid, iron straps and a lock plate.
void chest(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double lid_top = h * 0.08, seam = h * 0.44, bottom = h * 0.97;
    // The body, then the lid: its dome is a flattened half ellipse.
    slab(k.cr, 0, seam, w, bottom - seam, k.rad(4), c, 0, (bottom - seam) * 0.12);
    cairo_save(k.cr);
    cairo_move_to(k.cr, 0, seam);
    cairo_line_to(k.cr, 0, seam - (seam - lid_top) * 0.4);
    cairo_curve_to(k.cr, 0, lid_top - (seam - lid_top) * 0.1, w, lid_top - (seam - lid_top) * 0.1, w, seam - (seam - lid_top) * 0.4);
    cairo_line_to(k.cr, w, seam);
    cairo_close_path(k.cr);
    cairo_clip_preserve(k.cr);
    source(k.cr, tint(c, 0.06));
    cairo_fill(k.cr);
    cairo_rectangle(k.cr, 0, 0, w, lid_top + (seam - lid_top) * 0.25);
    source(k.cr, top_of(c));
    cairo_fill(k.cr);
    cairo_rectangle(k.cr, 0, seam - (seam - lid_top) * 0.16, w, h);
    source(k.cr, side_of(c));
    cairo_fill(k.cr);
    // Straps over the lid.
    Rgb strap = deep_of(k.accent);
    for (double sx : {w * 0.2, w * 0.8}) cairo_rectangle(k.cr, sx - w * 0.04, 0, w * 0.08, seam);
    source(k.cr, strap);
    cairo_fill(k.cr);
    cairo_restore(k.cr);
    for (double sx : {w * 0.2, w * 0.8}) box(k.cr, sx - w * 0.04, seam, w * 0.08, bottom - seam, 0, strap);
    // Iron corners and the lock plate on the seam.
    double cs = std::min(w, h) * 0.12;
    box(k.cr, 0, bottom - cs, cs, cs, k.rad(3), strap);
    box(k.cr, w - cs, bottom - cs, cs, cs, k.rad(3), strap);
    box(k.cr, 0, seam - h * 0.012, w, std::max(1.5, h * 0.025), 0, deep_of(c));
    double pw = w * 0.14, ph = h * 0.2;
    slab(k.cr, w / 2 - pw / 2, seam - ph * 0.35, pw, ph, k.rad(3), k.accent, ph * 0.15, ph * 0.12);
    keyhole(k.cr, w / 2, seam + ph * 0.2, ph * 0.32, deep_of(deep_of(k.accent)));
}

void crate(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    slab(k.cr, 0, 0, w, h, k.rad(2), side_of(c), 0, 0);
    double b = std::min(w, h) * 0.14;
    // Planks behind the frame, with gaps between them.
    int n = 4;
    double pg = std::max(1.0, h * 0.02), ph = (h - 2 * b - (n - 1) * pg) / n;
    for (int i = 0; i < n; ++i) slab(k.cr, b, b + i * (ph + pg), w - 2 * b, ph, 0, tint(c, 0.04), 0, ph * 0.15);
    // The diagonal brace, then the frame over it.
    cairo_move_to(k.cr, b, h - b - b * 0.2);
    cairo_line_to(k.cr, b + b * 0.8, h - b);
    cairo_line_to(k.cr, w - b, b + b * 0.2);
    cairo_line_to(k.cr, w - b - b * 0.8, b);
    cairo_close_path(k.cr);
    source(k.cr, c);
    cairo_fill(k.cr);
    slab(k.cr, 0, 0, w, b, k.rad(2), c, b * 0.35, b * 0.25);
    slab(k.cr, 0, h - b, w, b, k.rad(2), c, b * 0.35, b * 0.25);
    box(k.cr, 0, b, b, h - 2 * b, 0, shade(c, 0.92));
    box(k.cr, w - b, b, b, h - 2 * b, 0, shade(c, 0.92));
    // Nail heads at the corners.
    double nr = std::max(1.0, b * 0.14);
    for (double x : {b * 0.5, w - b * 0.5})
        for (double y : {b * 0.5, h - b * 0.5}) disc(k.cr, x, y, nr, deep_of(c));
}

void barrel(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double rim = std::min(h * 0.07, w * 0.12);
    // The bulging body: straight top and bottom, curved sides.
    auto body_path = [&]() {
        cairo_move_to(k.cr, w * 0.12, rim);
        cairo_curve_to(k.cr, -w * 0.02, h * 0.3, -w * 0.02, h * 0.7, w * 0.12, h - rim);
        cairo_line_to(k.cr, w * 0.88, h - rim);
        cairo_curve_to(k.cr, w * 1.02, h * 0.7, w * 1.02, h * 0.3, w * 0.88, rim);
        cairo_close_path(k.cr);
    };
    cairo_save(k.cr);
    body_path();
    cairo_clip(k.cr);
    source(k.cr, c);
    cairo_paint(k.cr);
    // Staves: darker toward the sides, where they turn away from the light.
    cairo_rectangle(k.cr, 0, 0, w * 0.22, h);
    cairo_rectangle(k.cr, w * 0.78, 0, w * 0.22, h);
    source(k.cr, side_of(c));
    cairo_fill(k.cr);
    cairo_rectangle(k.cr, w * 0.4, 0, w * 0.12, h);
    source(k.cr, tint(c, 0.12));
    cairo_fill(k.cr);
    for (double x : {w * 0.22, w * 0.4, w * 0.6, w * 0.78}) cairo_rectangle(k.cr, x - 0.5 * k.px, 0, std::max(1.0, 1.2 * k.px), h);
    source(k.cr, deep_of(c), 0.6);
    cairo_fill(k.cr);
    // Iron hoops.
    Rgb hoop = shade(k.accent, 0.9);
    for (double y : {h * 0.2, h * 0.72}) {
        cairo_rectangle(k.cr, 0, y, w, h * 0.07);
        source(k.cr, hoop);
        cairo_fill(k.cr);
        cairo_rectangle(k.cr, 0, y, w, h * 0.02);
        source(k.cr, tint(hoop, 0.3));
        cairo_fill(k.cr);
    }
    cairo_restore(k.cr);
    // The lid, seen a little from above.
    ellipse(k.cr, w / 2, rim, w * 0.38, rim, deep_of(c));
    ellipse(k.cr, w / 2, rim * 1.1, w * 0.33, rim * 0.7, side_of(c));
    box(k.cr, w * 0.12, h - rim * 1.2, w * 0.76, rim * 0.9, k.rad(2), deep_of(c));
}

// ---- steel ---------------------------------------------------------------

// A combination dial: a ring of ticks around a grip.
void combination_dial(const Kit& k, double cx, double cy, double r, Rgb steel) {
    disc(k.cr, cx, cy + r * 0.08, r * 1.04, deep_of(steel));
    disc(k.cr, cx, cy, r, tint(steel, 0.35));
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        line(k.cr, cx + std::cos(a) * r * 0.78, cy + std::sin(a) * r * 0.78, cx + std::cos(a) * r * 0.92,
             cy + std::sin(a) * r * 0.92, std::max(1.0, r * 0.07), deep_of(steel));
    }
    disc(k.cr, cx, cy, r * 0.62, side_of(steel));
    disc(k.cr, cx, cy - r * 0.04, r * 0.55, steel);
    box(k.cr, cx - r * 0.09, cy - r * 0.9, r * 0.18, r * 0.3, r * 0.05, k.accent);
}

// A spoked handle wheel, as on a safe door: a hub, three spokes with knobs.
void handle_wheel(const Kit& k, double cx, double cy, double r, Rgb c) {
    disc(k.cr, cx, cy + r * 0.08, r * 0.5, shade(c, 0.55));
    for (int i = 0; i < 3; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 3;
        double ex = cx + std::cos(a) * r, ey = cy + std::sin(a) * r;
        line(k.cr, cx, cy, ex, ey, std::max(2.0, r * 0.3), c);
        disc(k.cr, ex, ey + r * 0.06, r * 0.3, shade(c, 0.6));
        disc(k.cr, ex, ey, r * 0.28, tint(c, 0.15));
    }
    disc(k.cr, cx, cy, r * 0.42, c);
    disc(k.cr, cx - r * 0.1, cy - r * 0.12, r * 0.14, tint(c, 0.5));
}

void hinge(const Kit& k, double x, double y, double w, double h, Rgb c) {
    box(k.cr, x, y, w, h, w * 0.4, deep_of(c));
    box(k.cr, x, y, w, h * 0.3, w * 0.4, tint(deep_of(c), 0.25));
}

void safe(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double foot = h * 0.06;
    feet(k, w * 0.08, w * 0.92, h - foot, foot, deep_of(c));
    slab(k.cr, 0, 0, w, h - foot, k.rad(7), c, std::max(2.0, h * 0.08), std::max(2.0, h * 0.06));
    // The door, set in by a groove.
    double m = std::min(w, h) * 0.09;
    double dx = m, dy = h * 0.08 + m * 0.6, dw = w - 2 * m, dh = h - foot - h * 0.06 - dy - m * 0.6;
    box(k.cr, dx - m * 0.25, dy - m * 0.25, dw + m * 0.5, dh + m * 0.5, k.rad(5), deep_of(c));
    slab(k.cr, dx, dy, dw, dh, k.rad(4), c, k.band(3, 0.04), k.band(4, 0.05));
    hinge(k, dx - m * 0.55, dy + dh * 0.15, m * 0.5, dh * 0.18, c);
    hinge(k, dx - m * 0.55, dy + dh * 0.67, m * 0.5, dh * 0.18, c);
    double r = std::min(dw * 0.25, dh * 0.32);
    combination_dial(k, dx + dw * 0.38, dy + dh * 0.5, r, c);
    handle_wheel(k, dx + dw * 0.8, dy + dh * 0.5, std::min(dw * 0.13, dh * 0.22), tint(c, 0.45));
}

void wall_safe(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    // The opening in the wall, then the door in it.
    double f = std::min(w, h) * 0.08;
    box(k.cr, 0, 0, w, h, k.rad(4), deep_of(c));
    box(k.cr, 0, 0, w, f * 0.6, k.rad(4), shade(deep_of(c), 0.7));
    double dx = f, dy = f, dw = w - 2 * f, dh = h - 2 * f;
    slab(k.cr, dx, dy, dw, dh, k.rad(4), c, k.band(4, 0.06), k.band(4, 0.06));
    recess(k.cr, dx + dw * 0.08, dy + dh * 0.08, dw * 0.84, dh * 0.84, k.rad(3), c, k.band(2, 0.03));
    hinge(k, dx + dw * 0.02, dy + dh * 0.2, dw * 0.05, dh * 0.16, c);
    hinge(k, dx + dw * 0.02, dy + dh * 0.64, dw * 0.05, dh * 0.16, c);
    double r = std::min(dw, dh) * 0.24;
    combination_dial(k, dx + dw * 0.42, dy + dh * 0.5, r, c);
    box(k.cr, dx + dw * 0.72, dy + dh * 0.36, dw * 0.08, dh * 0.28, dw * 0.04, tint(c, 0.3));
    box(k.cr, dx + dw * 0.72, dy + dh * 0.52, dw * 0.08, dh * 0.12, dw * 0.04, side_of(c));
}

// A small iron box with a carrying handle and a keyhole.
void strongbox(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double top = h * 0.22;
    // The handle's arch, above the lid.
    cairo_new_sub_path(k.cr);
    cairo_arc(k.cr, w / 2, top + h * 0.02, w * 0.16, kPi, 2 * kPi);
    cairo_set_line_width(k.cr, std::max(2.0, h * 0.06));
    source(k.cr, deep_of(c));
    cairo_stroke(k.cr);
    slab(k.cr, 0, top, w, h - top, k.rad(5), c, (h - top) * 0.1, (h - top) * 0.1);
    // The lid's seam and its reinforced corners.
    box(k.cr, 0, top + (h - top) * 0.3, w, std::max(1.5, h * 0.025), 0, deep_of(c));
    double cs = std::min(w, h) * 0.14;
    Rgb band = k.accent;
    for (double x : {0.0, w - cs}) {
        box(k.cr, x, top, cs, cs, k.rad(3), band);
        box(k.cr, x, h - cs, cs, cs, k.rad(3), band);
    }
    double pw = w * 0.2, ph = (h - top) * 0.38;
    slab(k.cr, w / 2 - pw / 2, top + (h - top) * 0.42, pw, ph, k.rad(3), band, ph * 0.15, ph * 0.12);
    keyhole(k.cr, w / 2, top + (h - top) * 0.42 + ph * 0.52, ph * 0.45, deep_of(deep_of(band)));
}

void locker(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double foot = h * 0.03;
    slab(k.cr, 0, 0, w, h - foot, k.rad(3), side_of(c), 0, 0);
    box(k.cr, w * 0.05, h - foot, w * 0.9, foot, 0, deep_of(c));
    double dx = w * 0.06, dy = h * 0.02, dw = w * 0.88, dh = h - foot - h * 0.04;
    slab(k.cr, dx, dy, dw, dh, k.rad(3), c, k.band(3, 0.03), k.band(3, 0.03));
    // Vents high and low.
    for (double vy : {0.08, 0.84}) {
        for (int i = 0; i < 3; ++i)
            box(k.cr, dx + dw * 0.25, dy + dh * vy + i * dh * 0.028, dw * 0.5, std::max(1.0, dh * 0.014), 1 * k.px, deep_of(c));
    }
    box(k.cr, dx + dw * 0.76, dy + dh * 0.42, dw * 0.1, dh * 0.14, k.rad(2), k.accent);
    box(k.cr, dx + dw * 0.79, dy + dh * 0.46, dw * 0.04, dh * 0.07, 0, deep_of(k.accent));
}

// A grey electrics cabinet with a lightning mark.
void fuse_box(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    slab(k.cr, 0, 0, w, h, k.rad(6), side_of(c), 0, 0);
    double m = std::min(w, h) * 0.06;
    slab(k.cr, m, m, w - 2 * m, h - 2 * m, k.rad(5), c, k.band(4, 0.05), k.band(4, 0.05));
    // The lightning mark.
    double s = std::min(w, h) * 0.45, cx = w * 0.45, cy = h * 0.45;
    poly(k.cr, {{cx + s * 0.12, cy - s * 0.5}, {cx - s * 0.3, cy + s * 0.08}, {cx - s * 0.02, cy + s * 0.08},
                {cx - s * 0.14, cy + s * 0.55}, {cx + s * 0.3, cy - s * 0.06}, {cx + s * 0.02, cy - s * 0.06}},
         rgb(0xF28C28));
    box(k.cr, w - m - w * 0.14, h * 0.4, w * 0.06, h * 0.2, w * 0.03, deep_of(c));
}

void toolbox_closed(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double top = h * 0.3;
    cairo_new_sub_path(k.cr);
    cairo_move_to(k.cr, w * 0.32, top);
    cairo_line_to(k.cr, w * 0.32, h * 0.08);
    cairo_line_to(k.cr, w * 0.68, h * 0.08);
    cairo_line_to(k.cr, w * 0.68, top);
    cairo_set_line_join(k.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(k.cr, std::max(2.0, h * 0.07));
    source(k.cr, shade(kSteel, 0.6));
    cairo_stroke(k.cr);
    // The lid (a little narrower at its top) over the box.
    poly(k.cr, {{w * 0.08, top}, {w * 0.92, top}, {w, top + h * 0.2}, {0, top + h * 0.2}}, top_of(c));
    slab(k.cr, 0, top + h * 0.2, w, h - top - h * 0.2, k.rad(3), c, 0, h * 0.08);
    box(k.cr, 0, top + h * 0.2, w, std::max(1.5, h * 0.03), 0, side_of(c));
    for (double x : {w * 0.18, w * 0.82}) {
        box(k.cr, x - w * 0.05, top + h * 0.14, w * 0.1, h * 0.17, k.rad(2), k.accent);
        box(k.cr, x - w * 0.02, top + h * 0.2, w * 0.04, h * 0.08, 0, deep_of(k.accent));
    }
}

void stove(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    // Its pipe to the ceiling, a top plate, a body with a fire door, legs.
    box(k.cr, w * 0.62, 0, w * 0.16, h * 0.3, 0, side_of(c));
    box(k.cr, w * 0.6, h * 0.1, w * 0.2, h * 0.03, 0, deep_of(c));
    double foot = h * 0.08;
    feet(k, w * 0.1, w * 0.9, h - foot, foot, deep_of(c));
    slab(k.cr, w * 0.06, h * 0.32, w * 0.88, h - foot - h * 0.32, k.rad(5), c, 0, h * 0.06);
    slab(k.cr, 0, h * 0.28, w, h * 0.07, k.rad(3), tint(c, 0.12), h * 0.025, h * 0.02);
    double dx = w * 0.24, dy = h * 0.45, dw = w * 0.52, dh = h * 0.3;
    box(k.cr, dx, dy, dw, dh, k.rad(4), deep_of(c));
    for (int i = 0; i < 4; ++i) box(k.cr, dx + dw * (0.12 + i * 0.21), dy + dh * 0.55, dw * 0.12, dh * 0.3, k.rad(2), kEmber, 0.9);
    box(k.cr, dx + dw * 0.35, dy - dh * 0.22, dw * 0.3, dh * 0.12, k.rad(2), k.accent);
}

// ---- doors and windows -----------------------------------------------------

void door(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double f = std::max(3.0, std::min(w * 0.08, 10 * k.px));
    // The frame, open at the floor.
    box(k.cr, 0, 0, w, h, k.rad(3), side_of(c));
    box(k.cr, 0, 0, w, f * 0.5, k.rad(3), shade(side_of(c), 0.8));
    panelled_leaf(k, f, f, w - 2 * f, h - f, 3, 2, true, c);
    double kr = std::max(2.0, std::min(w * 0.045, 7 * k.px));
    knob(k.cr, w - f - w * 0.11, h * 0.55, kr, k.accent);
    keyhole(k.cr, w - f - w * 0.11, h * 0.55 + kr * 2.6, kr * 1.4, shade(c, 0.35));
}

void door_open(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double f = std::max(3.0, std::min(w * 0.08, 10 * k.px));
    box(k.cr, 0, 0, w, h, k.rad(3), side_of(c));
    // Beyond the door: a dim room with light falling on its floor.
    double ix = f, iy = f, iw = w - 2 * f, ih = h - f;
    box(k.cr, ix, iy, iw, ih, 0, rgb(0x2A2724));
    poly(k.cr, {{ix, iy + ih * 0.78}, {ix + iw, iy + ih * 0.78}, {ix + iw, iy + ih}, {ix, iy + ih}}, rgb(0x3E3832));
    poly(k.cr, {{ix + iw * 0.3, iy + ih * 0.78}, {ix + iw, iy + ih * 0.78}, {ix + iw, iy + ih}, {ix + iw * 0.1, iy + ih}}, rgb(0xF6E3A8), 0.25);
    // The leaf swung in toward the viewer on its left hinges, seen edge-on.
    double lw = iw * 0.34;
    poly(k.cr, {{ix, iy}, {ix + lw, iy - ih * 0.04}, {ix + lw, iy + ih + ih * 0.02}, {ix, iy + ih}}, c);
    poly(k.cr, {{ix + lw * 0.2, iy + ih * 0.08}, {ix + lw * 0.8, iy + ih * 0.06}, {ix + lw * 0.8, iy + ih * 0.42}, {ix + lw * 0.2, iy + ih * 0.43}}, shade(c, 0.86));
    poly(k.cr, {{ix + lw * 0.2, iy + ih * 0.52}, {ix + lw * 0.8, iy + ih * 0.52}, {ix + lw * 0.8, iy + ih * 0.92}, {ix + lw * 0.2, iy + ih * 0.93}}, shade(c, 0.86));
    poly(k.cr, {{ix + lw, iy - ih * 0.04}, {ix + lw * 1.1, iy - ih * 0.035}, {ix + lw * 1.1, iy + ih + ih * 0.02}, {ix + lw, iy + ih + ih * 0.02}}, side_of(c));
    knob(k.cr, ix + lw * 0.86, iy + ih * 0.55, std::max(2.0, std::min(w * 0.04, 6 * k.px)), k.accent);
}

// A planked door under a round arch, with iron straps and a ring.
void arched_door(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double f = std::max(3.0, std::min(w * 0.09, 12 * k.px));
    auto arch = [&](double x, double y, double aw, double ah) {
        double r = aw / 2;
        cairo_move_to(k.cr, x, y + ah);
        cairo_line_to(k.cr, x, y + r);
        cairo_arc(k.cr, x + r, y + r, r, kPi, 2 * kPi);
        cairo_line_to(k.cr, x + aw, y + ah);
        cairo_close_path(k.cr);
    };
    arch(0, 0, w, h);
    source(k.cr, rgb(0x6F6A63));
    cairo_fill(k.cr);
    arch(f * 0.4, f * 0.4, w - f * 0.8, h);
    source(k.cr, rgb(0x56514B));
    cairo_fill(k.cr);
    double x = f, y = f, aw = w - 2 * f;
    cairo_save(k.cr);
    arch(x, y, aw, h - y);
    cairo_clip(k.cr);
    source(k.cr, c);
    cairo_paint(k.cr);
    int planks = 5;
    for (int i = 0; i < planks; ++i) {
        double px0 = x + aw * i / planks;
        box(k.cr, px0, 0, std::max(1.0, 1.5 * k.px), h, 0, side_of(c));
        box(k.cr, px0 + aw / planks * 0.35, 0, aw / planks * 0.18, h, 0, tint(c, 0.07));
    }
    Rgb iron = shade(k.accent, 0.9);
    for (double sy : {0.4, 0.8}) {
        box(k.cr, x, h * sy, aw, h * 0.05, 0, iron);
        box(k.cr, x, h * sy, aw, h * 0.012, 0, tint(iron, 0.3));
    }
    cairo_restore(k.cr);
    // A ring pull.
    double rr = std::min(aw * 0.09, h * 0.05);
    cairo_new_sub_path(k.cr);
    cairo_arc(k.cr, x + aw * 0.78, h * 0.6 + rr, rr, 0, 2 * kPi);
    cairo_set_line_width(k.cr, std::max(1.5, rr * 0.35));
    source(k.cr, iron);
    cairo_stroke(k.cr);
    disc(k.cr, x + aw * 0.78, h * 0.6, rr * 0.35, iron);
}

// A window with a light sky: frame in the body colour, four panes and a sill.
void window(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double sill = std::max(3.0, h * 0.07);
    double f = std::max(3.0, std::min(w, h) * 0.08);
    slab(k.cr, 0, 0, w, h - sill * 0.5, k.rad(3), c, f * 0.35, 0);
    double gx = f, gy = f, gw = w - 2 * f, gh = h - sill - f * 1.5;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, gy, 0, gy + gh);
    cairo_pattern_add_color_stop_rgb(sky, 0, kSkyTop.r, kSkyTop.g, kSkyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, kSkyLow.r, kSkyLow.g, kSkyLow.b);
    rr_path(k.cr, gx, gy, gw, gh, k.rad(2));
    cairo_set_source(k.cr, sky);
    cairo_fill(k.cr);
    cairo_pattern_destroy(sky);
    // A cloud and a far green hill.
    cairo_save(k.cr);
    cairo_rectangle(k.cr, gx, gy, gw, gh);
    cairo_clip(k.cr);
    double cr0 = std::min(gw, gh) * 0.1;
    disc(k.cr, gx + gw * 0.3, gy + gh * 0.3, cr0, kCloud, 0.9);
    disc(k.cr, gx + gw * 0.3 + cr0 * 1.1, gy + gh * 0.3 + cr0 * 0.2, cr0 * 0.8, kCloud, 0.9);
    disc(k.cr, gx + gw * 0.3 - cr0 * 1.0, gy + gh * 0.3 + cr0 * 0.3, cr0 * 0.65, kCloud, 0.9);
    ellipse(k.cr, gx + gw * 0.7, gy + gh * 1.05, gw * 0.6, gh * 0.22, rgb(0x7CC47F));
    ellipse(k.cr, gx + gw * 0.1, gy + gh * 1.08, gw * 0.5, gh * 0.18, rgb(0x5FB06A));
    cairo_restore(k.cr);
    double bar = std::max(2.0, f * 0.55);
    box(k.cr, gx + gw / 2 - bar / 2, gy, bar, gh, 0, c);
    box(k.cr, gx, gy + gh * 0.48 - bar / 2, gw, bar, 0, c);
    box(k.cr, gx, gy, gw, std::max(1.0, f * 0.25), 0, shade(c, 0.7), 0.6);
    slab(k.cr, -0.0, h - sill * 1.4, w, sill * 1.4, k.rad(2), tint(c, 0.05), sill * 0.45, sill * 0.4);
}

void fireplace(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double shelf_h = std::max(3.0, h * 0.08);
    // Surround, mantel shelf, the dark firebox with logs and a flame, the hearth.
    slab(k.cr, w * 0.05, shelf_h * 0.8, w * 0.9, h - shelf_h * 0.8, k.rad(3), c, 0, 0);
    slab(k.cr, 0, 0, w, shelf_h, k.rad(2), tint(c, 0.08), shelf_h * 0.4, shelf_h * 0.3);
    double ox = w * 0.22, oy = h * 0.3, ow = w * 0.56, oh = h * 0.62;
    cairo_new_sub_path(k.cr);
    cairo_move_to(k.cr, ox, oy + oh);
    cairo_line_to(k.cr, ox, oy + ow * 0.3);
    cairo_curve_to(k.cr, ox, oy - ow * 0.05, ox + ow, oy - ow * 0.05, ox + ow, oy + ow * 0.3);
    cairo_line_to(k.cr, ox + ow, oy + oh);
    cairo_close_path(k.cr);
    source(k.cr, rgb(0x241C18));
    cairo_fill(k.cr);
    double base = oy + oh;
    double fw = ow * 0.7, fx = ox + ow * 0.15;
    poly(k.cr, {{fx + fw * 0.1, base - oh * 0.12}, {fx + fw * 0.2, base - oh * 0.55}, {fx + fw * 0.35, base - oh * 0.32}, {fx + fw * 0.5, base - oh * 0.72},
                {fx + fw * 0.65, base - oh * 0.35}, {fx + fw * 0.8, base - oh * 0.5}, {fx + fw * 0.9, base - oh * 0.12}}, kFlame);
    poly(k.cr, {{fx + fw * 0.3, base - oh * 0.12}, {fx + fw * 0.42, base - oh * 0.4}, {fx + fw * 0.52, base - oh * 0.28}, {fx + fw * 0.6, base - oh * 0.45}, {fx + fw * 0.72, base - oh * 0.12}}, kFlameCore);
    box(k.cr, fx, base - oh * 0.16, fw * 0.6, oh * 0.1, oh * 0.05, rgb(0x7A4A2A));
    box(k.cr, fx + fw * 0.4, base - oh * 0.12, fw * 0.6, oh * 0.1, oh * 0.05, rgb(0x5E3820));
    slab(k.cr, 0, h - h * 0.06, w, h * 0.06, k.rad(2), shade(c, 0.85), h * 0.02, 0);
    // Bricks on the surround.
    double bh = h * 0.08;
    for (int row = 0; row * bh < h * 0.7; ++row) {
        double y = shelf_h + h * 0.04 + row * bh;
        double off = (row % 2) ? w * 0.06 : 0;
        for (double x = w * 0.08 + off; x < w * 0.9; x += w * 0.12) {
            if (x + w * 0.1 > ox && x < ox + ow && y + bh > oy) continue;
            box(k.cr, x, y, w * 0.1, bh * 0.75, bh * 0.15, tint(c, 0.07));
        }
    }
}

// ---- boards, paper and cloth -----------------------------------------------

void notice_board(const Kit& k) {
    const double w = k.w, h = k.h;
    double f = std::max(3.0, std::min(w, h) * 0.07);
    slab(k.cr, 0, 0, w, h, k.rad(3), kFrameWood, f * 0.4, f * 0.4);
    box(k.cr, f, f, w - 2 * f, h - 2 * f, k.rad(2), k.body);
    // Cork grain: a few darker flecks in a fixed scatter.
    static const double kFleck[][2] = {{0.2, 0.3}, {0.7, 0.2}, {0.45, 0.6}, {0.85, 0.75}, {0.15, 0.8}, {0.6, 0.88}, {0.35, 0.15}, {0.9, 0.45}};
    for (auto& p : kFleck) disc(k.cr, f + (w - 2 * f) * p[0], f + (h - 2 * f) * p[1], std::max(1.0, std::min(w, h) * 0.012), shade(k.body, 0.8));
    // Two pinned notes, kept small and at the edges so the middle stays free.
    auto note_at = [&](double x, double y, double nw, double nh, Rgb pin) {
        box(k.cr, x + nw * 0.06, y + nh * 0.06, nw, nh, k.rad(1), kShadow, 0.18);
        box(k.cr, x, y, nw, nh, k.rad(1), kPaper);
        for (int i = 1; i <= 3; ++i) box(k.cr, x + nw * 0.15, y + nh * (0.2 + 0.2 * i), nw * 0.7, std::max(1.0, nh * 0.05), 0, shade(kPaper, 0.8));
        disc(k.cr, x + nw / 2, y + nh * 0.12, std::max(1.5, nw * 0.1), pin);
    };
    note_at(f * 1.6, f * 1.5, w * 0.26, h * 0.3, rgb(0xD9482B));
    note_at(w - f * 1.6 - w * 0.24, h - f * 1.5 - h * 0.28, w * 0.24, h * 0.28, rgb(0x3F6E9C));
}

void blackboard(const Kit& k) {
    const double w = k.w, h = k.h;
    double f = std::max(3.0, std::min(w, h) * 0.07);
    slab(k.cr, 0, 0, w, h - f * 0.5, k.rad(3), kFrameWood, f * 0.4, 0);
    box(k.cr, f, f, w - 2 * f, h - 2.5 * f, k.rad(2), k.body);
    // Smudges of old chalk, and the chalk ledge with a stick on it.
    cairo_save(k.cr);
    cairo_rectangle(k.cr, f, f, w - 2 * f, h - 2.5 * f);
    cairo_clip(k.cr);
    ellipse(k.cr, w * 0.3, h * 0.35, w * 0.22, h * 0.12, tint(k.body, 0.1));
    ellipse(k.cr, w * 0.72, h * 0.65, w * 0.18, h * 0.1, tint(k.body, 0.07));
    cairo_restore(k.cr);
    slab(k.cr, f * 0.4, h - f * 1.6, w - f * 0.8, f * 1.4, k.rad(2), kFrameWood, f * 0.5, f * 0.3);
    box(k.cr, w * 0.68, h - f * 2.1, w * 0.1, f * 0.6, f * 0.3, kPaper);
}

// A sheet of paper pinned at its top corners, with a turned-up corner.
void poster(const Kit& k) {
    const double w = k.w, h = k.h;
    double s = std::max(2.0, std::min(w, h) * 0.035);
    double cw = w - s, ch = h - s;
    double fold = std::min(cw, ch) * 0.14;
    poly(k.cr, {{s, s}, {w, s}, {w, h - fold}, {w - fold, h}, {s, h}}, kShadow, 0.2);
    poly(k.cr, {{0, 0}, {cw, 0}, {cw, ch - fold}, {cw - fold, ch}, {0, ch}}, k.body);
    box(k.cr, 0, 0, cw, ch * 0.05, 0, top_of(k.body));
    poly(k.cr, {{cw, ch - fold}, {cw - fold, ch}, {cw - fold, ch - fold}}, side_of(k.body));
    double pr = std::max(1.5, std::min(w, h) * 0.04);
    knob(k.cr, pr * 1.8, pr * 1.8, pr, k.accent);
    knob(k.cr, cw - pr * 1.8, pr * 1.8, pr, k.accent);
}

// A rug lying on the floor, seen in perspective, with a border and fringe.
void rug(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double in = w * 0.1, fr = std::max(2.0, h * 0.08);
    auto quad = [&](double inset, Rgb col) {
        double t = inset * h / w;
        poly(k.cr, {{in + inset, fr + t}, {w - in - inset, fr + t}, {w - inset, h - fr - t}, {inset, h - fr - t}}, col);
    };
    for (double x = in; x <= w - in; x += std::max({2.0, 3 * k.px, w / 200})) line(k.cr, x, 0, x, fr + 1, std::max(1.0, 1 * k.px), tint(c, 0.4));
    for (double x = 0; x <= w; x += std::max({2.0, 3 * k.px, w / 200})) line(k.cr, x, h - fr - 1, x, h, std::max(1.0, 1 * k.px), tint(c, 0.4));
    quad(0, side_of(c));
    quad(w * 0.02, c);
    quad(w * 0.07, k.accent);
    quad(w * 0.1, tint(c, 0.1));
    // A diamond in the middle.
    double cx = w / 2, cy = h / 2, dw = w * 0.16, dh = (h - 2 * fr) * 0.3;
    poly(k.cr, {{cx, cy - dh}, {cx + dw, cy}, {cx, cy + dh}, {cx - dw, cy}}, k.accent);
}

// A cloth hanging from a rod, with a woven border; the middle stays plain.
void tapestry(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double rod = std::max(2.0, h * 0.04);
    double x0 = w * 0.06, x1 = w * 0.94, y0 = rod, y1 = h * 0.93;
    cairo_move_to(k.cr, x0, y0);
    cairo_line_to(k.cr, x1, y0);
    cairo_line_to(k.cr, x1, y1);
    double teeth = 5;
    for (int i = 0; i < teeth; ++i) {
        double xa = x1 - (x1 - x0) * (i + 0.5) / teeth, xb = x1 - (x1 - x0) * (i + 1) / teeth;
        cairo_line_to(k.cr, xa, h);
        cairo_line_to(k.cr, xb, y1);
    }
    cairo_close_path(k.cr);
    source(k.cr, c);
    cairo_fill(k.cr);
    double b = std::min(w, h) * 0.07;
    cairo_rectangle(k.cr, x0 + b, y0 + b, x1 - x0 - 2 * b, y1 - y0 - 2 * b);
    cairo_rectangle(k.cr, x0 + b * 1.6, y0 + b * 1.6, x1 - x0 - 3.2 * b, y1 - y0 - 3.2 * b);
    cairo_set_fill_rule(k.cr, CAIRO_FILL_RULE_EVEN_ODD);
    source(k.cr, k.accent);
    cairo_fill(k.cr);
    cairo_set_fill_rule(k.cr, CAIRO_FILL_RULE_WINDING);
    box(k.cr, x0, y0, x1 - x0, h * 0.04, 0, side_of(c));
    box(k.cr, 0, 0, w, rod * 1.2, rod * 0.6, kFrameWood);
    disc(k.cr, rod * 0.6, rod * 0.6, rod * 0.8, shade(kFrameWood, 0.8));
    disc(k.cr, w - rod * 0.6, rod * 0.6, rod * 0.8, shade(kFrameWood, 0.8));
}

// ---- stands and other furniture ---------------------------------------------

void pedestal(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double cap = std::max(3.0, h * 0.1), base = std::max(3.0, h * 0.12);
    slab(k.cr, w * 0.2, cap, w * 0.6, h - cap - base, 0, c, 0, 0);
    // Flutes down the shaft.
    for (int i = 0; i < 3; ++i) box(k.cr, w * (0.3 + i * 0.15), cap * 1.4, w * 0.06, h - cap * 1.8 - base * 1.2, w * 0.03, side_of(c));
    box(k.cr, w * 0.2, cap, w * 0.6, h * 0.03, 0, deep_of(c));
    slab(k.cr, 0, 0, w, cap, k.rad(2), c, cap * 0.4, cap * 0.3);
    slab(k.cr, w * 0.1, h - base * 1.5, w * 0.8, base * 0.6, k.rad(2), c, base * 0.2, 0);
    slab(k.cr, 0, h - base, w, base, k.rad(2), c, base * 0.3, base * 0.3);
}

void workbench(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double top_y = h * 0.3, top_h = std::max(4.0, h * 0.12);
    double leg = std::max(3.0, w * 0.07);
    for (double x : {w * 0.05, w * 0.95 - leg}) box(k.cr, x, top_y, leg, h - top_y, k.rad(2), side_of(c));
    // A lower shelf with a plank across.
    slab(k.cr, w * 0.05, h * 0.78, w * 0.9, h * 0.07, k.rad(2), c, h * 0.02, h * 0.015);
    slab(k.cr, 0, top_y, w, top_h, k.rad(2), c, top_h * 0.35, top_h * 0.3);
    // The vice on the right end.
    Rgb steel = kSteel;
    double vx = w * 0.76, vw = w * 0.2, vh = h * 0.14;
    slab(k.cr, vx, top_y - vh, vw * 0.4, vh, k.rad(2), steel, vh * 0.2, 0);
    slab(k.cr, vx + vw * 0.55, top_y - vh, vw * 0.45, vh, k.rad(2), steel, vh * 0.2, 0);
    box(k.cr, vx + vw * 0.3, top_y - vh * 0.55, vw * 0.35, vh * 0.2, 0, shade(steel, 0.6));
    line(k.cr, vx - vw * 0.2, top_y - vh * 0.45, vx + vw * 0.05, top_y - vh * 0.45, std::max(1.5, vh * 0.15), shade(steel, 0.7));
}

// A painter's stand: three legs, a ledge and a blank canvas.
void easel(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double lw = std::max(2.0, w * 0.07);
    line(k.cr, w * 0.5, h * 0.05, w * 0.5, h * 0.92, lw, side_of(c));
    line(k.cr, w * 0.42, h * 0.02, w * 0.12, h * 0.98, lw, c);
    line(k.cr, w * 0.58, h * 0.02, w * 0.88, h * 0.98, lw, c);
    double cx = w * 0.16, cy = h * 0.1, cw = w * 0.68, ch = h * 0.48;
    box(k.cr, cx + cw * 0.03, cy + ch * 0.03, cw, ch, k.rad(1), kShadow, 0.2);
    box(k.cr, cx, cy, cw, ch, k.rad(1), kPaper);
    box(k.cr, cx, cy + ch - ch * 0.04, cw, ch * 0.04, 0, shade(kPaper, 0.85));
    slab(k.cr, w * 0.1, cy + ch, w * 0.8, std::max(3.0, h * 0.05), k.rad(2), c, h * 0.015, h * 0.012);
}

void coat_stand(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double pole = std::max(2.0, std::min(w * 0.1, 8 * k.px));
    // Spread feet, the pole, hooks curling up at the top, a turned finial.
    line(k.cr, w / 2, h * 0.86, w * 0.12, h * 0.98, pole * 0.9, side_of(c));
    line(k.cr, w / 2, h * 0.86, w * 0.88, h * 0.98, pole * 0.9, side_of(c));
    box(k.cr, w / 2 - pole / 2, h * 0.1, pole, h * 0.8, pole / 2, c);
    box(k.cr, w / 2 - pole / 2 + pole * 0.2, h * 0.1, pole * 0.25, h * 0.8, pole * 0.12, tint(c, 0.18));
    cairo_set_line_cap(k.cr, CAIRO_LINE_CAP_ROUND);
    for (int s : {-1, 1}) {
        for (double y : {0.16, 0.26}) {
            cairo_move_to(k.cr, w / 2, h * y);
            cairo_curve_to(k.cr, w / 2 + s * w * 0.25, h * (y + 0.02), w / 2 + s * w * 0.35, h * (y - 0.01), w / 2 + s * w * 0.36, h * (y - 0.06));
            cairo_set_line_width(k.cr, pole * 0.55);
            source(k.cr, y < 0.2 ? k.accent : side_of(c));
            cairo_stroke(k.cr);
        }
    }
    disc(k.cr, w / 2, h * 0.08, pole * 0.9, c);
    disc(k.cr, w / 2 - pole * 0.3, h * 0.08 - pole * 0.3, pole * 0.3, tint(c, 0.4));
}

void bench(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double seat_y = h * 0.45, seat_h = std::max(3.0, h * 0.14);
    double leg = std::max(2.0, w * 0.06);
    for (double x : {w * 0.08, w * 0.92 - leg}) box(k.cr, x, seat_y, leg, h - seat_y, k.rad(2), side_of(c));
    box(k.cr, w * 0.08, h * 0.75, w * 0.84, h * 0.05, 0, deep_of(c));
    slab(k.cr, 0, seat_y, w, seat_h, k.rad(2), c, seat_h * 0.35, seat_h * 0.3);
}

// A tall case clock: hood with a round face (left plain for the hands and
// numbers the game draws), trunk with a pendulum window, plinth.
void case_clock(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    slab(k.cr, w * 0.18, h * 0.3, w * 0.64, h * 0.58, k.rad(2), c, 0, 0);
    slab(k.cr, w * 0.08, h * 0.86, w * 0.84, h * 0.14, k.rad(2), c, h * 0.03, h * 0.025);
    slab(k.cr, w * 0.05, 0, w * 0.9, h * 0.32, k.rad(6), c, h * 0.04, h * 0.03);
    double r = std::min(w * 0.36, h * 0.13);
    disc(k.cr, w / 2, h * 0.16, r * 1.1, k.accent);
    disc(k.cr, w / 2, h * 0.16, r, kPaper);
    double pw = w * 0.3, py = h * 0.38, ph = h * 0.4;
    box(k.cr, w / 2 - pw / 2, py, pw, ph, k.rad(3), deep_of(c));
    line(k.cr, w / 2, py, w / 2, py + ph * 0.7, std::max(1.0, pw * 0.06), k.accent);
    disc(k.cr, w / 2, py + ph * 0.72, pw * 0.22, k.accent);
}

// ---- opened ------------------------------------------------------------------

// The safe with its door swung open to the left: the dark inside, a shelf,
// the door's edge and its dial seen on the open leaf.
void safe_open(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double foot = h * 0.06;
    feet(k, w * 0.08, w * 0.92, h - foot, foot, deep_of(c));
    slab(k.cr, w * 0.18, 0, w * 0.82, h - foot, k.rad(7), c, std::max(2.0, h * 0.08), std::max(2.0, h * 0.06));
    double m = std::min(w, h) * 0.09;
    double ix = w * 0.18 + m, iy = h * 0.08 + m * 0.6, iw = w * 0.82 - 2 * m, ih = h - foot - h * 0.06 - iy - m * 0.6;
    box(k.cr, ix, iy, iw, ih, k.rad(3), rgb(0x23272B));
    box(k.cr, ix, iy, iw, ih * 0.12, k.rad(3), rgb(0x16191C));
    box(k.cr, ix, iy + ih * 0.55, iw, std::max(2.0, ih * 0.05), 0, shade(c, 0.6));
    // The open door, seen at a steep angle.
    double dw = w * 0.2;
    poly(k.cr, {{0, iy - ih * 0.06}, {dw, iy}, {dw, iy + ih}, {0, iy + ih + ih * 0.06}}, c);
    poly(k.cr, {{dw, iy}, {dw + w * 0.04, iy + ih * 0.01}, {dw + w * 0.04, iy + ih * 0.99}, {dw, iy + ih}}, side_of(c));
    ellipse(k.cr, dw * 0.45, iy + ih * 0.5, dw * 0.22, ih * 0.16, tint(c, 0.3));
    ellipse(k.cr, dw * 0.45, iy + ih * 0.5, dw * 0.13, ih * 0.1, side_of(c));
}

void wall_safe_open(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double f = std::min(w, h) * 0.08;
    box(k.cr, 0, 0, w, h, k.rad(4), deep_of(c));
    box(k.cr, f, f, w - 2 * f, h - 2 * f, k.rad(3), rgb(0x23272B));
    box(k.cr, f, f, w - 2 * f, (h - 2 * f) * 0.14, k.rad(3), rgb(0x16191C));
    double dw = w * 0.16;
    poly(k.cr, {{0, f * 0.2}, {dw, f}, {dw, h - f}, {0, h - f * 0.2}}, c);
    poly(k.cr, {{dw, f}, {dw + w * 0.03, f * 1.1}, {dw + w * 0.03, h - f * 1.1}, {dw, h - f}}, side_of(c));
    ellipse(k.cr, dw * 0.5, h * 0.5, dw * 0.25, h * 0.15, tint(c, 0.3));
}

// The trunk with its lid thrown back: the dark inside, the lid's underside.
void chest_open(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double rim = h * 0.5, bottom = h * 0.97;
    Rgb strap = deep_of(k.accent);
    // The lid stands up behind, its lining toward us.
    slab(k.cr, w * 0.03, 0, w * 0.94, rim * 0.9, k.rad(6), side_of(c), 0, 0);
    box(k.cr, w * 0.08, rim * 0.1, w * 0.84, rim * 0.75, k.rad(4), shade(c, 0.6));
    for (double sx : {w * 0.2, w * 0.8}) box(k.cr, sx - w * 0.04, 0, w * 0.08, rim * 0.9, 0, strap);
    // The opening, then the body's front.
    ellipse(k.cr, w / 2, rim, w * 0.5, h * 0.08, shade(c, 0.4));
    ellipse(k.cr, w / 2, rim + h * 0.01, w * 0.46, h * 0.06, rgb(0x1E1814));
    slab(k.cr, 0, rim, w, bottom - rim, k.rad(4), c, (bottom - rim) * 0.1, (bottom - rim) * 0.12);
    for (double sx : {w * 0.2, w * 0.8}) box(k.cr, sx - w * 0.04, rim, w * 0.08, bottom - rim, 0, strap);
    double cs = std::min(w, h) * 0.12;
    box(k.cr, 0, bottom - cs, cs, cs, k.rad(3), strap);
    box(k.cr, w - cs, bottom - cs, cs, cs, k.rad(3), strap);
    double pw = w * 0.14, ph = h * 0.14;
    slab(k.cr, w / 2 - pw / 2, rim, pw, ph, k.rad(3), k.accent, ph * 0.15, ph * 0.12);
}

// ---- puzzle parts ------------------------------------------------------------

// A number drum seen through a dark window: the flat face in the fill, the
// drum turning away in darker bands above and below.
void dial(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double m = std::max(1.5, std::min(w, h) * 0.06);
    box(k.cr, 0, 0, w, h, k.rad(5), shade(c, 0.3));
    double x = m, y = m, dw = w - 2 * m, dh = h - 2 * m;
    cairo_save(k.cr);
    rr_path(k.cr, x, y, dw, dh, k.rad(3));
    cairo_clip(k.cr);
    source(k.cr, c);
    cairo_paint(k.cr);
    const double bands[][2] = {{0.07, 0.5}, {0.06, 0.64}, {0.06, 0.78}, {0.05, 0.9}};
    double t = 0;
    for (auto& b : bands) {
        box(k.cr, x, y + dh * t, dw, dh * b[0] + 0.5, 0, shade(c, b[1]));
        box(k.cr, x, y + dh * (1 - t - b[0]) - 0.5, dw, dh * b[0] + 0.5, 0, shade(c, b[1] - 0.06));
        t += b[0];
    }
    box(k.cr, x, y + dh * t, dw, std::max(1.0, dh * 0.025), 0, tint(c, 0.35));
    // The window's shadow on the drum's left and right ends.
    box(k.cr, x, y, dw * 0.06, dh, 0, kShadow, 0.18);
    box(k.cr, x + dw * 0.94, y, dw * 0.06, dh, 0, kShadow, 0.25);
    cairo_restore(k.cr);
}

// A round rotary knob: knurled skirt, flat cap, a pointer at the top.
void dial_knob(const Kit& k) {
    const double w = k.w, h = k.h;
    double r = std::min(w, h) / 2 * 0.94, cx = w / 2, cy = h / 2;
    Rgb c = k.body;
    disc(k.cr, cx, cy + r * 0.05, r, deep_of(c));
    disc(k.cr, cx, cy, r * 0.97, side_of(c));
    for (int i = 0; i < 24; ++i) {
        double a = i * kPi / 12;
        line(k.cr, cx + std::cos(a) * r * 0.84, cy + std::sin(a) * r * 0.84, cx + std::cos(a) * r * 0.95,
             cy + std::sin(a) * r * 0.95, std::max(1.0, r * 0.06), deep_of(c));
    }
    disc(k.cr, cx, cy, r * 0.78, c);
    box(k.cr, cx - r * 0.07, cy - r * 0.95, r * 0.14, r * 0.22, r * 0.05, k.accent);
}

// A toggle on a steel plate: the face carries the glyph (dark when off, lit
// and glowing when on) and the lever sticks out of its bottom (off) or top (on).
void toggle(const Kit& k, bool on) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    Rgb plate = shade(kSteel, 0.55);
    box(k.cr, 0, 0, w, h, k.rad(6), plate);
    box(k.cr, 0, 0, w, std::max(1.0, h * 0.06), k.rad(6), tint(plate, 0.2));
    double fx = w * 0.1, fy = h * 0.27, fw = w * 0.8, fh = h * 0.46;
    double lw = std::min(w * 0.2, h * 0.16);
    double ly0 = on ? fy + fh * 0.3 : fy + fh * 0.7, ly1 = on ? h * 0.11 : h * 0.89;
    double sr = lw * 0.75;
    box(k.cr, w / 2 - lw / 2, std::min(ly0, ly1), lw, std::abs(ly1 - ly0), lw * 0.4, shade(kSteel, 0.9));
    box(k.cr, w / 2 - lw / 2 + lw * 0.2, std::min(ly0, ly1), lw * 0.25, std::abs(ly1 - ly0), lw * 0.1, tint(kSteel, 0.4));
    disc(k.cr, w / 2, ly1, sr, on ? tint(kSteel, 0.35) : kSteel);
    if (on) {
        double g = std::max(1.5, std::min(w, h) * 0.06);
        box(k.cr, fx - g, fy - g, fw + 2 * g, fh + 2 * g, k.rad(5) + g, tint(c, 0.3), 0.45);
    }
    box(k.cr, fx, fy, fw, fh, k.rad(4), c);
    if (on) box(k.cr, fx, fy, fw, std::max(1.0, fh * 0.1), k.rad(2), tint(c, 0.5));
    else box(k.cr, fx, fy, fw, std::max(1.0, fh * 0.12), k.rad(2), shade(c, 0.6));
}

// A round indicator lamp in a steel bezel; lit, it glows.
void lamp(const Kit& k, bool on) {
    const double w = k.w, h = k.h;
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    Rgb c = k.body;
    if (on) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.6, cx, cy, r);
        Rgb g = tint(c, 0.3);
        cairo_pattern_add_color_stop_rgba(glow, 0, g.r, g.g, g.b, 0.7);
        cairo_pattern_add_color_stop_rgba(glow, 1, g.r, g.g, g.b, 0);
        cairo_arc(k.cr, cx, cy, r, 0, 2 * kPi);
        cairo_set_source(k.cr, glow);
        cairo_fill(k.cr);
        cairo_pattern_destroy(glow);
    }
    double br = r * (on ? 0.78 : 0.92);
    disc(k.cr, cx, cy + br * 0.06, br, shade(kSteel, 0.45));
    disc(k.cr, cx, cy, br * 0.96, shade(kSteel, 0.8));
    // Unlit, the lens shows its colour dimmed and greyed so it never passes for lit.
    Rgb lens = on ? tint(c, 0.15) : mix(shade(c, 0.45), rgb(0x404448), 0.45);
    disc(k.cr, cx, cy, br * 0.78, lens);
    disc(k.cr, cx - br * 0.3, cy - br * 0.32, br * 0.17, tint(lens, on ? 0.8 : 0.35), on ? 0.95 : 0.6);
}

// A keypad key seen a little from above: its sloped sides around a flat top
// face in the fill, the front side the deepest.
void keycap(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double sx = std::max(1.5, w * 0.07), st = std::max(1.0, h * 0.04), sb = std::max(2.0, h * 0.13);
    box(k.cr, 0, 0, w, h, k.rad(7), side_of(c));
    box(k.cr, 0, h * 0.5, w, h * 0.5, k.rad(7), deep_of(c));
    box(k.cr, 0, 0, w, h * 0.3, k.rad(7), tint(side_of(c), 0.25));
    box(k.cr, sx, st, w - 2 * sx, h - st - sb, k.rad(5), c);
    box(k.cr, sx + k.rad(5), st + std::max(1.0, h * 0.03), w - 2 * sx - 2 * k.rad(5), std::max(1.0, h * 0.04), h * 0.02, tint(c, 0.35));
}

// A round push button in a ring, its top face flat in the fill.
void button(const Kit& k) {
    const double w = k.w, h = k.h;
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 * 0.95;
    Rgb c = k.body;
    disc(k.cr, cx, cy + r * 0.04, r, shade(kSteel, 0.5));
    disc(k.cr, cx, cy, r * 0.95, kSteel);
    disc(k.cr, cx, cy + r * 0.1, r * 0.76, deep_of(c));
    disc(k.cr, cx, cy, r * 0.74, c);
    cairo_save(k.cr);
    cairo_arc(k.cr, cx, cy, r * 0.74, 0, 2 * kPi);
    cairo_clip(k.cr);
    disc(k.cr, cx, cy - r * 0.12, r * 0.74, tint(c, 0.25));
    disc(k.cr, cx, cy + r * 0.03, r * 0.72, c);
    cairo_restore(k.cr);
}

// A lever in a slot of a steel plate, its ball knob in the fill.
void lever(const Kit& k, bool up) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    box(k.cr, w * 0.2, 0, w * 0.6, h, k.rad(5), kSteel);
    box(k.cr, w * 0.2, 0, w * 0.6, h * 0.05, k.rad(5), tint(kSteel, 0.3));
    box(k.cr, w * 0.42, h * 0.12, w * 0.16, h * 0.76, w * 0.08, shade(kSteel, 0.4));
    double py = h / 2, ty = up ? h * 0.16 : h * 0.84;
    double r = std::min(w * 0.22, h * 0.11);
    line(k.cr, w / 2, py, w / 2, ty, std::max(2.0, w * 0.09), shade(kSteel, 0.85));
    disc(k.cr, w / 2, py, w * 0.1, shade(kSteel, 0.6));
    disc(k.cr, w / 2, ty + r * 0.12, r, deep_of(c));
    disc(k.cr, w / 2, ty, r * 0.94, c);
    disc(k.cr, w / 2 - r * 0.3, ty - r * 0.3, r * 0.3, tint(c, 0.5));
}

// A rivet or screw head.
void rivet(const Kit& k, double cx, double cy, double r, Rgb plate) {
    disc(k.cr, cx, cy + r * 0.25, r, shade(plate, 0.6));
    disc(k.cr, cx, cy, r * 0.9, tint(plate, 0.25));
}

void screw(const Kit& k, double cx, double cy, double r, Rgb plate) {
    rivet(k, cx, cy, r, plate);
    line(k.cr, cx - r * 0.55, cy + r * 0.4, cx + r * 0.55, cy - r * 0.4, std::max(1.0, r * 0.25), shade(plate, 0.55));
}

void panel_steel(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    slab(k.cr, 0, 0, w, h, k.rad(8), c, k.band(4, 0.05), k.band(5, 0.06));
    double m = std::max(4.0, std::min(12 * k.px, std::min(w, h) * 0.1));
    // An inner groove, rivets around the rim.
    cairo_save(k.cr);
    rr_path(k.cr, m * 0.9, m * 0.9, w - 1.8 * m, h - 1.8 * m, k.rad(5));
    rr_path(k.cr, m * 0.9 + std::max(1.0, k.px * 1.5), m * 0.9 + std::max(1.0, k.px * 1.5), w - 1.8 * m - 2 * std::max(1.0, k.px * 1.5),
            h - 1.8 * m - 2 * std::max(1.0, k.px * 1.5), k.rad(5));
    cairo_set_fill_rule(k.cr, CAIRO_FILL_RULE_EVEN_ODD);
    source(k.cr, shade(c, 0.7));
    cairo_fill(k.cr);
    cairo_restore(k.cr);
    double r = std::max(1.2, std::min(4.5 * k.px, m * 0.3));
    int nx = std::clamp(static_cast<int>(w / (60 * k.px)), 1, 40);
    int ny = std::clamp(static_cast<int>(h / (60 * k.px)), 1, 40);
    for (int i = 0; i <= nx; ++i) {
        double x = m * 0.45 + (w - m * 0.9) * i / nx;
        rivet(k, x, m * 0.45, r, c);
        rivet(k, x, h - m * 0.45, r, c);
    }
    for (int j = 1; j < ny; ++j) {
        double y = m * 0.45 + (h - m * 0.9) * j / ny;
        rivet(k, m * 0.45, y, r, c);
        rivet(k, w - m * 0.45, y, r, c);
    }
}

void panel_wood(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double f = std::max(4.0, std::min(14 * k.px, std::min(w, h) * 0.12));
    slab(k.cr, 0, 0, w, h, k.rad(5), c, f * 0.35, f * 0.35);
    // Grain on the frame, then the sunk flat field.
    for (double y : {0.3, 0.62}) box(k.cr, f * 0.2, h * y, f * 0.6, std::max(1.0, k.px), 0, shade(c, 0.85));
    for (double y : {0.4, 0.7}) box(k.cr, w - f * 0.8, h * y, f * 0.6, std::max(1.0, k.px), 0, shade(c, 0.85));
    box(k.cr, f - std::max(1.0, 2 * k.px), f - std::max(1.0, 2 * k.px), w - 2 * f + 2 * std::max(1.0, 2 * k.px),
        h - 2 * f + 2 * std::max(1.0, 2 * k.px), k.rad(4), shade(c, 0.66));
    box(k.cr, f, f, w - 2 * f, h - 2 * f, k.rad(3), shade(c, 0.9));
}

void panel_brass(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double b = std::max(2.0, std::min(6 * k.px, std::min(w, h) * 0.06));
    box(k.cr, 0, 0, w, h, k.rad(6), side_of(c));
    box(k.cr, 0, 0, w, h - b, k.rad(6), tint(c, 0.3));
    box(k.cr, b, b, w - 2 * b, h - 2 * b, k.rad(4), c);
    double r = std::max(1.5, std::min(4 * k.px, std::min(w, h) * 0.05));
    double m = b + r * 1.8;
    for (double x : {m, w - m})
        for (double y : {m, h - m}) screw(k, x, y, r, c);
}

// A small plate for a caption: bevelled, a screw at each end.
void plaque(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double b = std::max(1.0, std::min(3 * k.px, h * 0.1));
    box(k.cr, 0, 0, w, h, k.rad(5), side_of(c));
    box(k.cr, 0, 0, w, h - b, k.rad(5), tint(c, 0.3));
    box(k.cr, b, b, w - 2 * b, h - 2 * b, k.rad(4), c);
    double r = std::max(1.2, std::min(h * 0.12, 3.5 * k.px));
    if (w > h * 2.2) {
        screw(k, b + r * 2, h / 2, r, c);
        screw(k, w - b - r * 2, h / 2, r, c);
    }
}

// A paper card lying a little askew of its shadow, a strip of tape on top.
void note(const Kit& k) {
    const double w = k.w, h = k.h;
    double s = std::max(1.5, std::min(w, h) * 0.04);
    box(k.cr, s, s, w - s, h - s, k.rad(2), kShadow, 0.22);
    box(k.cr, 0, 0, w - s, h - s, k.rad(2), k.body);
    box(k.cr, 0, h - s - std::max(1.0, (h - s) * 0.04), w - s, std::max(1.0, (h - s) * 0.04), 0, side_of(k.body));
    double tw = (w - s) * 0.36, th = std::max(2.0, (h - s) * 0.08);
    box(k.cr, (w - s) / 2 - tw / 2, 0, tw, th, 0, rgb(0xC9D3C4), 0.8);
}

// Recesses cut into a surface of the fill: dark inside, the upper lip's
// shadow on the inner top, light catching the lower edge.
void socket(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double lip = std::max(2.0, std::min(w, h) * 0.09);
    box(k.cr, 0, 0, w, h, k.rad(6), tint(c, 0.1));
    box(k.cr, 0, h - lip, w, lip, k.rad(6), tint(c, 0.25));
    double ix = lip, iy = lip, iw = w - 2 * lip, ih = h - 2 * lip;
    box(k.cr, ix, iy, iw, ih, k.rad(4), shade(c, 0.4));
    box(k.cr, ix, iy, iw, ih * 0.2, k.rad(4), shade(c, 0.25));
    box(k.cr, ix, iy + ih * 0.9, iw, ih * 0.1, k.rad(2), shade(c, 0.55));
}

void slot_round(const Kit& k) {
    const double w = k.w, h = k.h;
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2;
    Rgb c = k.body;
    disc(k.cr, cx, cy, r, tint(c, 0.1));
    disc(k.cr, cx, cy + r * 0.05, r * 0.86, tint(c, 0.28));
    disc(k.cr, cx, cy, r * 0.82, shade(c, 0.4));
    cairo_save(k.cr);
    cairo_arc(k.cr, cx, cy, r * 0.82, 0, 2 * kPi);
    cairo_clip(k.cr);
    disc(k.cr, cx, cy + r * 0.2, r * 0.82, shade(c, 0.25));
    disc(k.cr, cx, cy + r * 0.28, r * 0.74, shade(c, 0.42));
    cairo_restore(k.cr);
}

void peg_hole(const Kit& k) {
    const double w = k.w, h = k.h;
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 * 0.5;
    Rgb c = k.body;
    disc(k.cr, cx, cy + r * 0.15, r * 1.1, tint(c, 0.25));
    disc(k.cr, cx, cy, r, shade(c, 0.25));
    disc(k.cr, cx, cy + r * 0.3, r * 0.7, shade(c, 0.42));
}

// A peg's round head seen from above and in front, its shadow to the right.
void peg(const Kit& k) {
    const double w = k.w, h = k.h;
    double r = std::min(w, h) / 2 * 0.82, cx = w / 2 - r * 0.05, cy = h / 2 - r * 0.05;
    Rgb c = k.body;
    disc(k.cr, cx + r * 0.12, cy + r * 0.16, r, kShadow, 0.25);
    disc(k.cr, cx, cy + r * 0.1, r, side_of(c));
    disc(k.cr, cx, cy, r * 0.92, c);
    disc(k.cr, cx - r * 0.32, cy - r * 0.34, r * 0.22, tint(c, 0.55));
}

// A ring-shaped groove where a ring or token sits.
void ring_slot(const Kit& k) {
    const double w = k.w, h = k.h;
    double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 * 0.92;
    Rgb c = k.body;
    disc(k.cr, cx, cy, r, tint(c, 0.1));
    cairo_new_sub_path(k.cr);
    cairo_arc(k.cr, cx, cy, r * 0.72, 0, 2 * kPi);
    cairo_set_line_width(k.cr, r * 0.26);
    source(k.cr, shade(c, 0.35));
    cairo_stroke(k.cr);
    cairo_new_sub_path(k.cr);
    cairo_arc(k.cr, cx, cy, r * 0.72, 0.15 * kPi, 0.85 * kPi);
    cairo_set_line_width(k.cr, r * 0.08);
    source(k.cr, shade(c, 0.55));
    cairo_stroke(k.cr);
    disc(k.cr, cx, cy, r * 0.56, c);
}

// A tile of a sliding or swapping puzzle: raised, its face flat in the fill.
void tile(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double d = std::max(1.5, std::min(w, h) * 0.08);
    box(k.cr, 0, d * 0.5, w, h - d * 0.5, k.rad(5), side_of(c));
    box(k.cr, 0, 0, w, h - d, k.rad(5), c);
    box(k.cr, k.rad(5), 0, w - 2 * k.rad(5), std::max(1.0, d * 0.45), 0, top_of(c));
}

// A plate (fill) carrying a padlock (line) whose body is left plain for a glyph.
void padlock_panel(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body, lockc = k.accent;
    double b = std::max(2.0, std::min(w, h) * 0.07);
    box(k.cr, 0, 0, w, h, k.rad(8), c);
    box(k.cr, b, b, w - 2 * b, h - 2 * b, k.rad(6), shade(c, 0.4));
    double lw = std::min(w, h) * 0.56, lh = lw * 0.7, lx = w / 2 - lw / 2, ly = h * 0.5 - lh * 0.2;
    cairo_new_sub_path(k.cr);
    cairo_arc(k.cr, w / 2, ly, lw * 0.3, kPi, 2 * kPi);
    cairo_line_to(k.cr, w / 2 + lw * 0.3, ly + lh * 0.1);
    cairo_move_to(k.cr, w / 2 - lw * 0.3, ly + lh * 0.1);
    cairo_line_to(k.cr, w / 2 - lw * 0.3, ly);
    cairo_set_line_width(k.cr, lw * 0.12);
    source(k.cr, shade(kSteel, 0.95));
    cairo_stroke(k.cr);
    slab(k.cr, lx, ly, lw, lh, k.rad(5), lockc, lh * 0.12, lh * 0.14);
}

// A rack of round cups for balls, on a low wooden stand.
void ball_rack(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double top = h * 0.35, foot = h * 0.1;
    feet(k, w * 0.04, w * 0.96, h - foot, foot, deep_of(c));
    slab(k.cr, 0, top, w, h - top - foot, k.rad(5), c, (h - top) * 0.14, (h - top) * 0.14);
    int n = std::clamp(static_cast<int>(std::lround(w / (h * 0.55))), 2, 6);
    double cw = w / n, r = std::min(cw * 0.36, (h - top) * 0.3);
    for (int i = 0; i < n; ++i) {
        double cx = cw * (i + 0.5), cy = top + (h - top - foot) * 0.5;
        ellipse(k.cr, cx, cy, r, r * 0.8, tint(c, 0.25));
        ellipse(k.cr, cx, cy - r * 0.06, r * 0.86, r * 0.66, shade(c, 0.35));
        ellipse(k.cr, cx, cy + r * 0.12, r * 0.7, r * 0.45, shade(c, 0.5));
    }
}

// A pegboard on the wall with hooks and the outlines of tools hung there.
void tool_rack(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    slab(k.cr, 0, 0, w, h, k.rad(4), c, k.band(4, 0.06), k.band(4, 0.06));
    double step = std::max({6.0, std::min(w, h) * 0.12, std::max(w, h) / 60});
    for (double y = step * 0.7; y < h - step * 0.4; y += step)
        for (double x = step * 0.7; x < w - step * 0.4; x += step) cairo_rectangle(k.cr, x - 0.8 * k.px, y - 0.8 * k.px, 1.6 * k.px + 0.5, 1.6 * k.px + 0.5);
    source(k.cr, shade(c, 0.6));
    cairo_fill(k.cr);
    // Painted silhouettes where tools belong, and a rail of hooks.
    Rgb mark = shade(c, 0.8);
    double s = std::min(w / 4, h * 0.7);
    line(k.cr, w * 0.2, h * 0.3, w * 0.2, h * 0.3 + s * 0.8, std::max(2.0, s * 0.1), mark);
    box(k.cr, w * 0.2 - s * 0.22, h * 0.3 - s * 0.05, s * 0.44, s * 0.18, s * 0.04, mark);
    line(k.cr, w * 0.5, h * 0.28, w * 0.5, h * 0.28 + s * 0.85, std::max(2.0, s * 0.09), mark);
    disc(k.cr, w * 0.5, h * 0.28, s * 0.13, mark);
    line(k.cr, w * 0.8, h * 0.3, w * 0.8, h * 0.3 + s * 0.8, std::max(2.0, s * 0.12), mark);
    for (double x : {0.2, 0.5, 0.8}) {
        line(k.cr, w * x, h * 0.12, w * x, h * 0.2, std::max(1.5, s * 0.05), kSteel);
        line(k.cr, w * x, h * 0.2, w * x + s * 0.06, h * 0.18, std::max(1.5, s * 0.05), kSteel);
    }
}

// A drawn curtain: two drapes meeting in the middle, deep folds, a valance
// along the rod and the hem a little lifted where they part.
void curtain(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double val = std::max(4.0, h * 0.12);
    int folds = std::clamp(static_cast<int>(std::lround(w / (h * 0.12))), 4, 12);
    double fw = w / folds;
    cairo_move_to(k.cr, 0, val * 0.5);
    cairo_line_to(k.cr, w, val * 0.5);
    cairo_line_to(k.cr, w, h);
    cairo_curve_to(k.cr, w * 0.75, h, w * 0.55, h * 0.97, w * 0.5, h * 0.9);
    cairo_curve_to(k.cr, w * 0.45, h * 0.97, w * 0.25, h, 0, h);
    cairo_close_path(k.cr);
    cairo_save(k.cr);
    cairo_clip(k.cr);
    source(k.cr, c);
    cairo_paint(k.cr);
    for (int i = 0; i < folds; ++i) {
        box(k.cr, i * fw + fw * 0.62, 0, fw * 0.3, h, fw * 0.15, side_of(c));
        box(k.cr, i * fw + fw * 0.15, 0, fw * 0.14, h, fw * 0.07, tint(c, 0.1));
    }
    // Where the drapes meet.
    box(k.cr, w / 2 - std::max(1.0, w * 0.008), 0, std::max(2.0, w * 0.016), h, 0, deep_of(c));
    cairo_restore(k.cr);
    // The valance: a scalloped band over the rod.
    cairo_move_to(k.cr, 0, 0);
    cairo_line_to(k.cr, w, 0);
    cairo_line_to(k.cr, w, val * 0.7);
    for (int i = folds; i > 0; --i) cairo_curve_to(k.cr, i * fw - fw * 0.2, val * 1.25, (i - 1) * fw + fw * 0.2, val * 1.25, (i - 1) * fw, val * 0.7);
    cairo_close_path(k.cr);
    source(k.cr, tint(c, 0.06));
    cairo_fill(k.cr);
    box(k.cr, 0, 0, w, val * 0.3, 0, top_of(c));
    box(k.cr, 0, val * 0.55, w, std::max(1.0, val * 0.12), 0, k.accent);
}

// A lantern: a ring on top, a cap, glass panes around a flame, a base. Out,
// the glass is sooty and only a wick stands in it.
void lantern(const Kit& k, bool lit) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double bw = std::min(w * 0.8, h * 0.55), x = w / 2 - bw / 2;
    cairo_new_sub_path(k.cr);
    cairo_arc(k.cr, w / 2, h * 0.08, bw * 0.16, 0, 2 * kPi);
    cairo_set_line_width(k.cr, std::max(1.5, bw * 0.06));
    source(k.cr, side_of(c));
    cairo_stroke(k.cr);
    poly(k.cr, {{x + bw * 0.2, h * 0.14}, {x + bw * 0.8, h * 0.14}, {x + bw, h * 0.26}, {x, h * 0.26}}, c);
    double gy = h * 0.26, gh = h * 0.56;
    if (lit) {
        box(k.cr, x + bw * 0.06, gy, bw * 0.88, gh, 0, rgb(0xFBE7A1));
        ellipse(k.cr, w / 2, gy + gh * 0.6, bw * 0.16, gh * 0.24, kFlame);
        ellipse(k.cr, w / 2, gy + gh * 0.66, bw * 0.08, gh * 0.14, kFlameCore);
    } else {
        box(k.cr, x + bw * 0.06, gy, bw * 0.88, gh, 0, rgb(0x5A5E60));
        box(k.cr, w / 2 - bw * 0.03, gy + gh * 0.62, bw * 0.06, gh * 0.26, 0, rgb(0x1E1E1E));
    }
    for (double fx : {0.06, 0.47, 0.88}) box(k.cr, x + bw * fx, gy, bw * 0.06, gh, 0, side_of(c));
    slab(k.cr, x, gy + gh, bw, h * 0.1, k.rad(2), c, h * 0.025, h * 0.025);
    box(k.cr, x + bw * 0.1, gy + gh + h * 0.1, bw * 0.8, h * 0.06, k.rad(2), deep_of(c));
}

// A plump cushion with tufted corners and a button in the middle.
void cushion(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double ix = w * 0.1, iy = h * 0.12;
    cairo_move_to(k.cr, 0, 0);
    cairo_curve_to(k.cr, w * 0.35, iy, w * 0.65, iy, w, 0);
    cairo_curve_to(k.cr, w - ix, h * 0.35, w - ix, h * 0.65, w, h);
    cairo_curve_to(k.cr, w * 0.65, h - iy, w * 0.35, h - iy, 0, h);
    cairo_curve_to(k.cr, ix, h * 0.65, ix, h * 0.35, 0, 0);
    cairo_close_path(k.cr);
    cairo_save(k.cr);
    cairo_clip(k.cr);
    source(k.cr, c);
    cairo_paint(k.cr);
    ellipse(k.cr, w * 0.5, h * 0.02, w * 0.55, h * 0.2, top_of(c));
    ellipse(k.cr, w * 0.5, h * 1.02, w * 0.6, h * 0.24, side_of(c));
    cairo_restore(k.cr);
    double r = std::max(1.5, std::min(w, h) * 0.05);
    for (double x : {0.3, 0.7}) line(k.cr, w * 0.5, h * 0.5, w * x, h * 0.3, std::max(1.0, r * 0.4), side_of(c));
    for (double x : {0.3, 0.7}) line(k.cr, w * 0.5, h * 0.5, w * x, h * 0.72, std::max(1.0, r * 0.4), side_of(c));
    knob(k.cr, w * 0.5, h * 0.5, r, k.accent);
}

// A shallow tray with a raised rim, seen a little from above.
void tray(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double rim = std::max(2.0, std::min(w, h) * 0.1);
    box(k.cr, 0, 0, w, h, k.rad(6), side_of(c));
    box(k.cr, 0, 0, w, h - rim * 0.6, k.rad(6), top_of(c));
    box(k.cr, rim, rim, w - 2 * rim, h - 2 * rim, k.rad(4), shade(c, 0.88));
    box(k.cr, rim, rim, w - 2 * rim, rim * 0.6, k.rad(3), shade(c, 0.72));
}

// A flat iron seen from the side: a body rising from its point to a tall
// back over a polished sole plate, and its grip (in the accent) on two posts.
void iron(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double post = std::max(2.0, w * 0.07);
    for (double x : {0.4, 0.8}) box(k.cr, w * x - post / 2, h * 0.2, post, h * 0.3, k.rad(2), side_of(c));
    slab(k.cr, w * 0.3, h * 0.08, w * 0.62, h * 0.15, std::min(h * 0.075, w * 0.075), k.accent, h * 0.045, h * 0.035);
    cairo_move_to(k.cr, w * 0.02, h * 0.86);
    cairo_curve_to(k.cr, w * 0.3, h * 0.5, w * 0.6, h * 0.4, w * 0.9, h * 0.4);
    cairo_curve_to(k.cr, w * 0.96, h * 0.4, w * 0.98, h * 0.44, w * 0.98, h * 0.5);
    cairo_line_to(k.cr, w * 0.98, h * 0.86);
    cairo_close_path(k.cr);
    source(k.cr, c);
    cairo_fill(k.cr);
    // Light along the top of the body, shade along its foot.
    cairo_move_to(k.cr, w * 0.16, h * 0.72);
    cairo_curve_to(k.cr, w * 0.36, h * 0.52, w * 0.6, h * 0.45, w * 0.88, h * 0.45);
    cairo_set_line_width(k.cr, std::max(1.0, h * 0.04));
    cairo_set_line_cap(k.cr, CAIRO_LINE_CAP_ROUND);
    source(k.cr, top_of(c));
    cairo_stroke(k.cr);
    box(k.cr, w * 0.12, h * 0.76, w * 0.86, h * 0.08, 0, side_of(c));
    poly(k.cr, {{0, h * 0.92}, {w * 0.04, h * 0.84}, {w, h * 0.84}, {w, h * 0.97}, {w * 0.03, h * 0.97}}, tint(kSteel, 0.25));
    box(k.cr, w * 0.04, h * 0.93, w * 0.96, h * 0.04, 0, side_of(kSteel));
}

// ---- hand tools (items, drawn leaning at 45 degrees like the set's tools) --

// Lays the tool along the box's diagonal, from the top right (grip) to the
// bottom left (working end), in a frame of length `len` along +y.
double tool_frame(const Kit& k) {
    double s = std::min(k.w, k.h);
    cairo_translate(k.cr, k.w / 2, k.h / 2);
    cairo_rotate(k.cr, kPi / 4);
    return s * 1.32;
}

// A spade: a wooden shaft with a D-grip, a steel collar and a broad blade of
// fill, lighter along its left edge and darker on the right.
void shovel(const Kit& k) {
    cairo_t* cr = k.cr;
    cairo_save(cr);
    double len = tool_frame(k), y0 = -len / 2, y1 = len / 2;
    double sw = len * 0.075;
    Rgb wood = kFrameWood, c = k.body;
    // The grip: a ring of wood and its crossbar.
    double gy = y0 + len * 0.07, gr = len * 0.085;
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, gy, gr, 0, 2 * kPi);
    cairo_set_line_width(cr, sw * 0.9);
    source(cr, side_of(wood));
    cairo_stroke(cr);
    box(cr, -gr, gy - sw * 0.45, gr * 2, sw * 0.9, sw * 0.45, wood);
    // The shaft, its lit side a lighter band.
    double sy0 = gy + gr, sy1 = y0 + len * 0.58;
    box(cr, -sw / 2, sy0, sw, sy1 - sy0, sw * 0.4, wood);
    box(cr, -sw / 2, sy0, sw * 0.32, sy1 - sy0, sw * 0.16, top_of(wood));
    // The collar where shaft meets blade.
    double cy0 = sy1 - len * 0.05, cy1 = sy1 + len * 0.05;
    box(cr, -sw * 0.8, cy0, sw * 1.6, cy1 - cy0, sw * 0.3, side_of(kSteel));
    box(cr, -sw * 0.8, cy0, sw * 0.5, cy1 - cy0, sw * 0.25, kSteel);
    // The blade: square shoulders, rounded to a point at the tip.
    double bw = len * 0.16, by0 = cy1 - len * 0.01, by1 = y1;
    auto blade = [&](double inset) {
        cairo_move_to(cr, -bw + inset, by0 + inset);
        cairo_line_to(cr, bw - inset, by0 + inset);
        cairo_curve_to(cr, bw - inset, by0 + (by1 - by0) * 0.6, bw * 0.5, by1 - inset - len * 0.05, 0, by1 - inset);
        cairo_curve_to(cr, -bw * 0.5, by1 - inset - len * 0.05, -bw + inset, by0 + (by1 - by0) * 0.6, -bw + inset, by0 + inset);
        cairo_close_path(cr);
    };
    blade(0);
    source(cr, side_of(c));
    cairo_fill(cr);
    cairo_save(cr);
    blade(0);
    cairo_clip(cr);
    box(cr, -bw, by0, bw * 1.55, by1 - by0, 0, c);
    box(cr, -bw, by0, bw * 0.55, by1 - by0, 0, top_of(c));
    box(cr, -bw, by0, bw * 2, len * 0.04, 0, top_of(c));
    cairo_restore(cr);
    // The ridge the shaft's socket makes down the blade.
    box(cr, -sw * 0.35, by0, sw * 0.7, (by1 - by0) * 0.45, sw * 0.35, side_of(c));
    cairo_restore(cr);
}

// A wood chisel: a rounded wooden handle, a steel ferrule and a long flat
// blade of fill ending in a bevelled edge.
void chisel(const Kit& k) {
    cairo_t* cr = k.cr;
    cairo_save(cr);
    double len = tool_frame(k), y0 = -len / 2, y1 = len / 2;
    Rgb wood = kFrameWood, c = k.body;
    // The handle, wider toward its butt, with a lighter lit side.
    double hw = len * 0.14, hy1 = y0 + len * 0.46;
    box(cr, -hw / 2, y0 + len * 0.02, hw, hy1 - y0 - len * 0.02, hw * 0.45, wood);
    box(cr, -hw / 2, y0 + len * 0.02, hw * 0.32, hy1 - y0 - len * 0.02, hw * 0.16, top_of(wood));
    box(cr, -hw / 2, y0 + len * 0.02, hw, len * 0.05, hw * 0.3, side_of(wood));
    // The ferrule and the bolster below it.
    double fy = hy1 - len * 0.02;
    box(cr, -hw * 0.42, fy, hw * 0.84, len * 0.07, hw * 0.12, kSteel);
    box(cr, -hw * 0.42, fy, hw * 0.25, len * 0.07, hw * 0.1, tint(kSteel, 0.35));
    box(cr, -hw * 0.22, fy + len * 0.07, hw * 0.44, len * 0.04, hw * 0.1, side_of(kSteel));
    // The blade, flaring a little to the edge; its bevel a lighter band.
    double by0 = fy + len * 0.1, bw0 = hw * 0.34, bw1 = hw * 0.48;
    poly(cr, {{-bw0, by0}, {bw0, by0}, {bw1, y1 - len * 0.02}, {-bw1, y1 - len * 0.02}}, c);
    poly(cr, {{-bw0, by0}, {-bw0 * 0.35, by0}, {-bw1 * 0.35, y1 - len * 0.02}, {-bw1, y1 - len * 0.02}}, top_of(c));
    poly(cr, {{bw0 * 0.6, by0}, {bw0, by0}, {bw1, y1 - len * 0.02}, {bw1 * 0.6, y1 - len * 0.02}}, side_of(c));
    box(cr, -bw1, y1 - len * 0.1, bw1 * 2, len * 0.08, 0, tint(c, 0.45));
    cairo_restore(cr);
}

// An arrow lying level, pointing right: a wooden shaft (fill), an iron head
// (accent) and two feathers at the nock.
void arrow(const Kit& k) {
    const double w = k.w, h = k.h;
    Rgb c = k.body;
    double cy = h / 2, t = std::max(2.0, h * 0.12);
    box(k.cr, w * 0.1, cy - t / 2, w * 0.72, t, t / 2, c);
    box(k.cr, w * 0.1, cy - t / 2, w * 0.72, t * 0.35, t * 0.2, top_of(c));
    poly(k.cr, {{w * 0.7, cy - h * 0.3}, {w, cy}, {w * 0.7, cy + h * 0.3}, {w * 0.76, cy}}, k.accent);
    poly(k.cr, {{w * 0.7, cy - h * 0.3}, {w, cy}, {w * 0.76, cy}}, tint(k.accent, 0.3));
    Rgb feather = rgb(0xD9482B);
    poly(k.cr, {{0, cy - h * 0.36}, {w * 0.12, cy - h * 0.36}, {w * 0.26, cy - t / 2}, {w * 0.1, cy - t / 2}}, feather);
    poly(k.cr, {{0, cy + h * 0.36}, {w * 0.12, cy + h * 0.36}, {w * 0.26, cy + t / 2}, {w * 0.1, cy + t / 2}}, side_of(feather));
}

// ---- the table of pieces -------------------------------------------------------

struct Piece {
    std::string_view name;
    void (*paint)(const Kit&);
};

const Piece kPieces[] = {
    {"wardrobe", wardrobe},
    {"cupboard", cupboard},
    {"cabinet", cabinet},
    {"chest_of_drawers", chest_of_drawers},
    {"drawer", drawer},
    {"desk", desk},
    {"table", table},
    {"shelf", shelf_with_shadow},
    {"bookcase", bookcase},
    {"chest", chest},
    {"chest_open", chest_open},
    {"crate", crate},
    {"barrel", barrel},
    {"workbench", workbench},
    {"easel", easel},
    {"coat_stand", coat_stand},
    {"bench", bench},
    {"case_clock", case_clock},
    {"ball_rack", ball_rack},
    {"tool_rack", tool_rack},
    {"curtain", curtain},
    {"lantern", [](const Kit& k) { lantern(k, true); }},
    {"lantern_out", [](const Kit& k) { lantern(k, false); }},
    {"cushion", cushion},
    {"tray", tray},
    {"iron", iron},
    {"arrow", arrow},
    {"door", door},
    {"door_open", door_open},
    {"arched_door", arched_door},
    {"safe", safe},
    {"wall_safe", wall_safe},
    {"safe_open", safe_open},
    {"wall_safe_open", wall_safe_open},
    {"strongbox", strongbox},
    {"locker", locker},
    {"fuse_box", fuse_box},
    {"toolbox_closed", toolbox_closed},
    {"stove", stove},
    {"window", window},
    {"fireplace", fireplace},
    {"notice_board", notice_board},
    {"blackboard", blackboard},
    {"poster", poster},
    {"pedestal", pedestal},
    {"rug", rug},
    {"tapestry", tapestry},
    {"dial", dial},
    {"dial_knob", dial_knob},
    {"switch_off", [](const Kit& k) { toggle(k, false); }},
    {"switch_on", [](const Kit& k) { toggle(k, true); }},
    {"lamp_off", [](const Kit& k) { lamp(k, false); }},
    {"lamp_on", [](const Kit& k) { lamp(k, true); }},
    {"keycap", keycap},
    {"button", button},
    {"lever_up", [](const Kit& k) { lever(k, true); }},
    {"lever_down", [](const Kit& k) { lever(k, false); }},
    {"tile", tile},
    {"peg", peg},
    {"plaque", plaque},
    {"note", note},
    {"panel_steel", panel_steel},
    {"panel_wood", panel_wood},
    {"panel_brass", panel_brass},
    {"padlock_panel", padlock_panel},
    {"socket", socket},
    {"slot_round", slot_round},
    {"peg_hole", peg_hole},
    {"ring_slot", ring_slot},
    {"shovel", shovel},
    {"chisel", chisel},
};

}  // namespace

bool paint_kit(cairo_t* cr, std::string_view piece, double w, double h, double px, const platform::Look& look) {
    for (const Piece& p : kPieces) {
        if (p.name != piece) continue;
        if (!(w >= 1 && h >= 1)) return true;  // nothing to see, but a known piece
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        Kit k{cr, w, h, std::clamp(px, 0.05, 20.0), rgb(look.fill), rgb(look.line)};
        p.paint(k);
        cairo_restore(cr);
        return true;
    }
    return false;
}

void paint_backdrop(cairo_t* cr, double w, double h, double px, const platform::Look& look) {
    if (!(w >= 1 && h >= 1)) return;
    px = std::clamp(px, 0.05, 20.0);
    double light = std::clamp(look.light, 0.0, 1.0);
    Rgb wall = rgb(look.fill);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    source(cr, wall);
    cairo_paint(cr);
    // Wallpaper: faint stripes, a few wide rectangles.
    double stripe = std::max(40 * px, w / 100);
    for (double x = stripe * 0.25; x < w; x += stripe) cairo_rectangle(cr, x, 0, stripe * 0.5, h);
    source(cr, shade(wall, 0.6), 0.06);
    cairo_fill(cr);

    double fy = look.floor_y >= 0 ? look.floor_y * px : h + 1;
    if (fy < h) {
        Rgb floor = rgb(look.floor);
        cairo_rectangle(cr, 0, fy, w, h - fy);
        source(cr, floor);
        cairo_fill(cr);
        // Boards running away from the viewer toward a point above the floor line,
        // and a few joints across them, closer together far off.
        double vx = w / 2, vy = fy - (h - fy) * 2.2;
        double spacing = std::max(80 * px, w / 60);
        int n = static_cast<int>(w / spacing) + 4;
        for (int i = -n; i <= n; ++i) {
            double xb = vx + i * spacing * 1.6;
            double xt = vx + (xb - vx) * (fy - vy) / (h - vy);
            cairo_move_to(cr, xt, fy);
            cairo_line_to(cr, xb, h);
        }
        cairo_set_line_width(cr, std::max(1.0, 1.5 * px));
        source(cr, shade(floor, 0.6), 0.55);
        cairo_stroke(cr);
        for (double t : {0.12, 0.3, 0.58}) {
            double y = fy + (h - fy) * t;
            cairo_rectangle(cr, 0, y, w, std::max(1.0, 1.0 * px));
        }
        source(cr, shade(floor, 0.65), 0.35);
        cairo_fill(cr);
        // The wall's shadow along the floor's far edge.
        cairo_pattern_t* occl = cairo_pattern_create_linear(0, fy, 0, fy + 18 * px);
        cairo_pattern_add_color_stop_rgba(occl, 0, 0, 0, 0, 0.35);
        cairo_pattern_add_color_stop_rgba(occl, 1, 0, 0, 0, 0);
        cairo_rectangle(cr, 0, fy, w, 18 * px);
        cairo_set_source(cr, occl);
        cairo_fill(cr);
        cairo_pattern_destroy(occl);
        // The skirting, its top edge catching the light.
        double sk = 10 * px;
        Rgb skirt = rgb(look.skirting);
        cairo_rectangle(cr, 0, fy - sk, w, sk);
        source(cr, skirt);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, fy - sk, w, std::max(1.0, 2 * px));
        source(cr, tint(skirt, 0.22));
        cairo_fill(cr);
    }

    // One soft light from the top centre, and darker corners.
    double diag = std::hypot(w, h);
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.05, 0, w / 2, h * 0.05, diag * 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.5 * light);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    cairo_pattern_t* vignette = cairo_pattern_create_radial(w / 2, h * 0.42, diag * 0.25, w / 2, h * 0.42, diag * 0.62);
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, std::min(0.85, 1.4 * light));
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
    cairo_restore(cr);
}

void paint_stand_shadow(cairo_t* cr, double w, double h, double px, platform::Stand stand, double content_x,
                        double content_y, double content_w, double content_h) {
    if (stand == platform::Stand::none || !(w >= 1 && h >= 1) || !(content_w > 0 && content_h > 0)) return;
    px = std::clamp(px, 0.05, 20.0);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_clip(cr);
    if (stand == platform::Stand::floor) {
        // Centred on the object's foot, kept inside the box so its upper half shows at the sides.
        // As wide as the box allows, fading out before its edges so none cuts it off.
        double cx = content_x + content_w / 2;
        double rx = std::min(content_w * 0.62, std::min(cx, w - cx)), ry = std::clamp(content_w * 0.07, 3 * px, 12 * px);
        if (rx < 1) {
            cairo_restore(cr);
            return;
        }
        double cy = std::min(content_y + content_h, h - ry);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.42);
        cairo_pattern_add_color_stop_rgba(p, 0.6, 0, 0, 0, 0.25);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    } else {
        // Layers growing outward fake a blur: a handful of rounded rectangles.
        double d = 7 * px;
        double r = std::min(6 * px, std::min(content_w, content_h) * 0.1);
        for (int i = 0; i < 4; ++i) {
            double g = i * 1.6 * px;
            rr_path(cr, content_x + d - g, content_y + d - g, content_w + 2 * g, content_h + 2 * g, r + g);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.09);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace app
