// The pictures composed in code: every listed piece paints inside its box and
// differs from the others, an unknown piece paints nothing, the backdrop's
// light and floor and the stand shadows fall where they should. Contact
// sheets go to screenshots/kit/ under the build folder for a person to look at.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtest/gtest.h>

#include "app/render/font_book.h"
#include "app/render/kit_painter.h"
#include "app/render/look_painter.h"
#include "platform/kit_pieces.h"
#include "platform/look.h"

namespace {

using platform::Look;

// Paints kit pieces, backdrops and shadows onto cairo surfaces in memory and judges them by
// reading the pixels back. A piece's name leads to its colours, then to a look, then to the
// painter; the paint helper does this on a canvas with a margin and reports coverage and leaks.
// The tests with limits leave wide tolerances, so small changes of style pass. The last test
// writes larger compositions to PNG files, which are for looking at rather than measuring.
const std::string kDir = "screenshots/kit/";

// The material each piece is shown in: the suggested fills of kit_painter.h.
struct Material {
    std::uint32_t fill, line;
};
// The table is built on the first call and kept. Its keys are views of string literals, which live
// as long as the program. A piece without a row gets a neutral grey, so a newly listed piece is
// still tested, though the contact sheet shows it without a material of its own.
Material material_of(std::string_view piece) {
    static const std::map<std::string_view, Material> kOf = {
        {"wardrobe", {0xA8693C, 0xE0B24A}},   {"cupboard", {0xD9A066, 0xE0B24A}},   {"cabinet", {0x6E4529, 0xE0B24A}},
        {"chest_of_drawers", {0xA8693C, 0xE0B24A}}, {"drawer", {0xA8693C, 0xE0B24A}}, {"desk", {0x6E4529, 0xE0B24A}},
        {"table", {0xA8693C, 0xE0B24A}},      {"shelf", {0xD9A066, 0xE0B24A}},      {"bookcase", {0x6E4529, 0xE0B24A}},
        {"chest", {0xA8693C, 0x6B6F76}},      {"crate", {0xD9A066, 0x3A3D42}},      {"barrel", {0xA8693C, 0x6B6F76}},
        {"workbench", {0xD9A066, 0x3A3D42}},  {"easel", {0xD9A066, 0x3A3D42}},      {"coat_stand", {0x6E4529, 0xE0B24A}},
        {"bench", {0xA8693C, 0x3A3D42}},      {"case_clock", {0x6E4529, 0xE0B24A}}, {"door", {0xA8693C, 0xE0B24A}},
        {"door_open", {0xA8693C, 0xE0B24A}},  {"arched_door", {0x8A5430, 0x3A3D42}}, {"safe", {0x5D6B78, 0xE0B24A}},
        {"wall_safe", {0x8E9AA6, 0xD9482B}},  {"strongbox", {0x56616C, 0xE0B24A}},  {"locker", {0x6F8F7A, 0xD6A23A}},
        {"fuse_box", {0x9FB0A8, 0xE0B24A}},   {"toolbox_closed", {0xC8423A, 0x8E9AA6}}, {"stove", {0x3E4247, 0xE0B24A}},
        {"window", {0xF2EDE4, 0xE0B24A}},     {"fireplace", {0xB7AFA3, 0xE0B24A}},  {"notice_board", {0xC3935C, 0x3A3D42}},
        {"blackboard", {0x34433C, 0x3A3D42}}, {"poster", {0xF2E8CF, 0xD9482B}},     {"pedestal", {0xB7AFA3, 0x3A3D42}},
        {"rug", {0x9C3D48, 0xD6A23A}},        {"tapestry", {0x3F5E8C, 0xD6A23A}},   {"dial", {0xE9DDB8, 0x3A3D42}},
        {"dial_knob", {0x8E9AA6, 0xD9482B}},  {"switch_off", {0x3A3A3A, 0x111111}}, {"switch_on", {0xF5D142, 0x111111}},
        {"lamp_off", {0x4CAF50, 0x111111}},   {"lamp_on", {0x4CAF50, 0x111111}},    {"keycap", {0xF2E8CF, 0x3A3D42}},
        {"button", {0xD9482B, 0x3A3D42}},     {"lever_up", {0xD9482B, 0x3A3D42}},   {"lever_down", {0xD9482B, 0x3A3D42}},
        {"tile", {0xF2E8CF, 0x3A3D42}},       {"peg", {0x3F6E9C, 0x3A3D42}},        {"plaque", {0xD6A23A, 0x3A3D42}},
        {"note", {0xF2E8CF, 0x3A3D42}},       {"panel_steel", {0x8E9AA6, 0x3A3D42}}, {"panel_wood", {0xA8693C, 0x3A3D42}},
        {"panel_brass", {0xD6A23A, 0x3A3D42}}, {"padlock_panel", {0xC0392B, 0xE0B24A}}, {"socket", {0x8D6E63, 0x3A3D42}},
        {"slot_round", {0x8D6E63, 0x3A3D42}}, {"peg_hole", {0xA8693C, 0x3A3D42}},   {"ring_slot", {0x8E9AA6, 0x3A3D42}},
        {"safe_open", {0x5D6B78, 0xE0B24A}},  {"wall_safe_open", {0x8E9AA6, 0xD9482B}}, {"chest_open", {0xA8693C, 0x6B6F76}},
        {"ball_rack", {0xA8693C, 0x3A3D42}},  {"tool_rack", {0xD9A066, 0x3A3D42}},  {"curtain", {0x9C3D48, 0xD6A23A}},
        {"lantern", {0x3A3D42, 0xE0B24A}},    {"lantern_out", {0x3A3D42, 0xE0B24A}},    {"cushion", {0x7B5EA7, 0xE0B24A}},    {"tray", {0xA8693C, 0x3A3D42}},
        {"iron", {0x3A3D42, 0x6E4529}},       {"arrow", {0xC08040, 0x3A3D42}},
        {"shovel", {0x8E9AA6, 0x3A3D42}},     {"chisel", {0x8E9AA6, 0x3A3D42}},
    };
    auto it = kOf.find(piece);
    return it == kOf.end() ? Material{0x808080, 0x202020} : it->second;
}

// Sets the two colours and leaves the rest of the look at its defaults; the piece itself is chosen
// by the name passed to paint_kit.
Look look_of(std::string_view piece) {
    Look l;
    Material m = material_of(piece);
    l.fill = m.fill;
    l.line = m.line;
    return l;
}

// An image surface with its pixels; owns both.
struct Canvas {
    cairo_surface_t* surface;
    cairo_t* cr;
    int w, h;
    // The surface is declared before the context because members are initialised in that order and
    // the context is made from the surface. A new ARGB32 image surface starts fully transparent,
    // which the alpha checks depend on.
    Canvas(int w_, int h_) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w_, h_)), cr(cairo_create(surface)), w(w_), h(h_) {}
    ~Canvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A copy would hold the same pointers and release them a second time, so canvases are passed
    // by reference or pointer.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // Returns the raw pixel: alpha in the top byte, then red, green and blue already multiplied by
    // alpha. There is no range check, so x and y must lie inside the canvas.
    std::uint32_t at(int x, int y) {
        // Cairo has to finish pending drawing before its pixel memory is read directly.
        cairo_surface_flush(surface);
        // The stride is the row length in bytes and may be larger than 4 * w.
        auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t v;
        std::memcpy(&v, row + 4 * x, 4);
        return v;
    }
    int alpha(int x, int y) { return static_cast<int>(at(x, y) >> 24); }
    // Sum of the three channels, from 0 to 765. The channels are premultiplied, so a transparent
    // pixel counts as black; compare opaque pixels only.
    double brightness(int x, int y) {
        std::uint32_t v = at(x, y);
        return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
    }
    // Row by row, so pixel (x, y) sits at index y * w + x, and canvases of equal size can be
    // compared index by index.
    std::vector<std::uint32_t> pixels() {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(at(x, y));
        return out;
    }
};

// A piece painted at (m, m) of a canvas with a margin m: how much of its box
// it covers, and whether anything leaked into the margin.
struct Painted {
    bool known = false;
    // Share of the box's pixels with any paint at all, from 0 to 1; a faint edge pixel counts like
    // a solid one.
    double covered = 0;
    // Number of painted pixels in the margin; zero is the only good result.
    int leaked = 0;
    std::vector<std::uint32_t> pixels;
};
Painted paint(std::string_view piece, int w, int h, double px) {
    // Paint can be caught up to 8 pixels outside the box; anything farther out is clipped by the
    // canvas and not counted.
    const int m = 8;
    Canvas c(w + 2 * m, h + 2 * m);
    // Moves the box's origin in from the canvas corner, which is why the test for "in" below
    // starts at m.
    cairo_translate(c.cr, m, m);
    Painted out;
    out.known = app::paint_kit(c.cr, piece, w, h, px, look_of(piece));
    int inside = 0;
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            bool in = x >= m && x < m + w && y >= m && y < m + h;
            if (c.alpha(x, y) == 0) continue;
            if (in) ++inside;
            else ++out.leaked;
        }
    // A box of 0 by 0 has no pixels to take a share of, so the caller that uses one looks at
    // leaked alone.
    out.covered = static_cast<double>(inside) / (w * h);
    out.pixels = c.pixels();
    return out;
}

TEST(KitPainter, EveryListedPiecePaintsInsideItsBoxAtEverySize) {
    struct Size {
        int w, h;
        double px;
    };
    // An upright box, a square, a large one at a high scale, a tiny one at a low scale and a long
    // flat one. The coverage demanded below shrinks with the box's proportions: 0.2 for 60 by 60,
    // but 0.2 * 60 / 400 = 0.03 for 400 by 60.
    const Size sizes[] = {{120, 160, 1.0}, {60, 60, 1.0}, {300, 200, 2.4}, {24, 18, 0.5}, {400, 60, 1.0}};
    for (std::string_view piece : platform::kKitPieces) {
        for (const Size& s : sizes) {
            Painted p = paint(piece, s.w, s.h, s.px);
            EXPECT_TRUE(p.known) << piece;
            // Round parts leave the ends of a long box clear, but every piece covers a good share.
            EXPECT_GT(p.covered, 0.2 * std::min(s.w, s.h) / std::max(s.w, s.h)) << piece << " at " << s.w << "x" << s.h;
            EXPECT_EQ(p.leaked, 0) << piece << " at " << s.w << "x" << s.h << " paints outside its box";
        }
    }
}

TEST(KitPainter, NoTwoPiecesLookAlike) {
    std::map<std::string_view, std::vector<std::uint32_t>> seen;
    // One common size, so that the pixel lists have equal length and can be compared position by
    // position.
    for (std::string_view piece : platform::kKitPieces) seen[piece] = paint(piece, 90, 90, 1.0).pixels;
    for (auto a = seen.begin(); a != seen.end(); ++a)
        for (auto b = std::next(a); b != seen.end(); ++b) {
            // Any difference in a pixel counts, colour included. Pieces that share a material,
            // such as lamp_off and lamp_on, have to differ in the drawing itself.
            int differ = 0;
            for (std::size_t i = 0; i < a->second.size(); ++i) differ += a->second[i] != b->second[i];
            // With the margin the canvas is 106 by 106, or 11236 pixels, so a pair must differ in
            // about 4 percent of them.
            EXPECT_GT(differ, 400) << a->first << " looks like " << b->first;
        }
}

TEST(KitPainter, UnknownOrDegeneratePiecesPaintNothing) {
    // Names must match exactly: a prefix, a capital letter or a trailing space makes a piece
    // unknown.
    for (std::string_view name : {"", "kit/wardrobe", "Wardrobe", "wardrobe ", "no_such_piece"}) {
        Painted p = paint(name, 40, 40, 1.0);
        EXPECT_FALSE(p.known) << name;
        EXPECT_EQ(p.covered, 0) << name;
    }
    // A known piece in an empty box or with a wild scale paints nothing outside it.
    EXPECT_EQ(paint("safe", 0, 0, 1.0).leaked, 0);
    // Huge, negative and not-a-number scales are held only to staying inside the box; whether the
    // piece is recognised or drawn is left open.
    EXPECT_EQ(paint("safe", 40, 40, 1e9).leaked, 0);
    EXPECT_EQ(paint("safe", 40, 40, -3).leaked, 0);
    EXPECT_EQ(paint("safe", 40, 40, std::nan("")).leaked, 0);
}

TEST(KitPainter, BackdropIsLitFromTheTopCentreOverADarkerFloor) {
    Look l;
    l.shape = platform::Shape::backdrop;
    l.fill = 0x8A7560;
    l.floor = 0x4B3626;
    l.skirting = 0x2A1D14;
    // In stage units, not pixels. At the scale of 0.5 used below, the floor begins at pixel row
    // 68, so row 60 is wall, row 66 lies in the skirting just above the line and row 150 is floor.
    l.floor_y = 136;
    l.light = 0.35;
    Canvas c(400, 200);
    app::paint_backdrop(c.cr, 400, 200, 0.5, l);
    EXPECT_GT(c.brightness(200, 10), c.brightness(5, 5) + 30) << "top centre lighter than the corner";
    EXPECT_GT(c.brightness(200, 60), c.brightness(200, 150) + 60) << "floor darker than the wall";
    EXPECT_LT(c.brightness(200, 66), c.brightness(200, 60) * 0.6) << "skirting band at the floor line";
    // The far corners must be fully opaque, so that nothing behind the backdrop shows at its
    // edges.
    for (int x : {0, 399})
        for (int y : {0, 199}) EXPECT_EQ(c.alpha(x, y), 255);

    // No floor: the bottom is wall.
    l.floor_y = -1;
    // A fresh canvas, because the first one is still needed for comparison at the same pixel.
    Canvas wall(400, 200);
    app::paint_backdrop(wall.cr, 400, 200, 0.5, l);
    EXPECT_GT(wall.brightness(200, 150), c.brightness(200, 150) + 60);
    // No light: the corner is as light as the middle's wall tone, near enough.
    l.light = 0;
    Canvas flat(400, 200);
    app::paint_backdrop(flat.cr, 400, 200, 0.5, l);
    // The same two points had to differ by more than 30 with the light on; without it they may
    // differ by less than that.
    EXPECT_NEAR(flat.brightness(5, 5), flat.brightness(200, 10), 25);
}

TEST(KitPainter, StandShadowsFallUnderOrBesideTheirObject) {
    const int m = 8, w = 100, h = 100;
    // The object spans x 20 to 80 in a box of 100 by 100. Standing, it spans y 10 to 100 and
    // touches the bottom; on a wall it spans y 10 to 80, which leaves 20 pixels below it for the
    // shadow. The sample points that follow are chosen from these edges.
    auto shadow = [&](platform::Stand stand, Canvas& c) {
        cairo_translate(c.cr, m, m);
        // Standing: bottom-aligned in the box; on a wall: centred with room around it.
        if (stand == platform::Stand::floor) app::paint_stand_shadow(c.cr, w, h, 1.0, stand, 20, 10, 60, 90);
        else app::paint_stand_shadow(c.cr, w, h, 1.0, stand, 20, 10, 60, 70);
    };
    Canvas floor(w + 2 * m, h + 2 * m);
    shadow(platform::Stand::floor, floor);
    EXPECT_GT(floor.alpha(m + 50, m + h - 4), 60) << "under the foot";
    // Column 18 is two pixels left of the object's edge at 20, so the shadow must spread past the
    // foot.
    EXPECT_GT(floor.alpha(m + 18, m + h - 4), 10) << "wider than the object";
    EXPECT_EQ(floor.alpha(m + 50, m + 20), 0) << "nothing high up";

    Canvas wall(w + 2 * m, h + 2 * m);
    shadow(platform::Stand::wall, wall);
    // Four pixels beyond the right edge at 80, and the next check is as far below the bottom edge:
    // the shadow falls down and to the right.
    EXPECT_GT(wall.alpha(m + 84, m + 50), 40) << "right of the object";
    EXPECT_GT(wall.alpha(m + 50, m + 84), 40) << "below the object";
    // Eight pixels left of the object, the side the shadow must leave clear.
    EXPECT_EQ(wall.alpha(m + 12, m + 50), 0) << "nothing to its left";

    Canvas none(w + 2 * m, h + 2 * m);
    shadow(platform::Stand::none, none);
    for (Canvas* c : {&floor, &wall, &none})
        for (int y = 0; y < c->h; ++y)
            for (int x = 0; x < c->w; ++x) {
                if (x < m || x >= m + w || y < m || y >= m + h) {
                    // An ASSERT stops at the first stray pixel instead of reporting every one of
                    // them.
                    ASSERT_EQ(c->alpha(x, y), 0) << "outside the box";
                }
            }
    EXPECT_EQ(none.alpha(m + 50, m + 95), 0);
}

// ---- contact sheets ------------------------------------------------------------

// A piece's name under its cell, set with the game's own fonts (cairo's toy
// text would pull in fontconfig's caches, which never free).
void label(cairo_t* cr, double x, double y, const std::string& text, app::FontBook& fonts) {
    SDL_Surface* t = app::paint_text(text, 11, false, 0xF0F0F0, 0, 0, fonts);
    // Without a rendered text the cell goes unlabelled and the sheet is still written.
    if (!t) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, t->w, t->h);
    // The pixel memory is written directly below, so cairo is told before and, by the mark_dirty
    // call, after.
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    SDL_LockSurface(t);
    for (int row = 0; row < t->h; ++row)
        for (int col = 0; col < t->w; ++col) {
            std::uint32_t v;
            // Copied pixel by pixel because the two surfaces may have different row lengths and
            // the colours need converting on the way.
            std::memcpy(&v, static_cast<unsigned char*>(t->pixels) + row * t->pitch + 4 * col, 4);
            std::uint32_t a = v >> 24;
            // The text's pixels carry plain colours, while cairo expects them multiplied by alpha.
            // Adding 127 rounds to the nearest value: a channel of 240 at alpha 128 gives 30847 /
            // 255 = 120.
            auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            std::uint32_t out = a << 24 | pre((v >> 16) & 0xFF) << 16 | pre((v >> 8) & 0xFF) << 8 | pre(v & 0xFF);
            std::memcpy(dst + row * stride + 4 * col, &out, 4);
        }
    SDL_UnlockSurface(t);
    cairo_surface_mark_dirty(s);
    // The y passed in is the bottom of the text, so the picture starts its own height above that.
    cairo_set_source_surface(cr, s, x, y - t->h);
    cairo_paint(cr);
    cairo_surface_destroy(s);
    SDL_FreeSurface(t);
}

TEST(KitPainter, ContactSheets) {
    std::filesystem::create_directories(kDir);
    app::FontBook fonts;
    // Every piece large (with its shadow, on a wall) and small, in rows.
    const int cols = 6, cell_w = 210, cell_h = 190;
    const int n = static_cast<int>(std::size(platform::kKitPieces));
    // Rounds up so that a partly filled last row gets space: 13 pieces in 6 columns would need (13
    // + 5) / 6 = 3 rows.
    const int rows = (n + cols - 1) / cols;
    Canvas sheet(cols * cell_w, rows * cell_h);
    cairo_set_source_rgb(sheet.cr, 0.36, 0.32, 0.29);
    cairo_paint(sheet.cr);
    int i = 0;
    for (std::string_view piece : platform::kKitPieces) {
        // Piece 8 goes to column 2 of row 1, at x 428 and y 196.
        double x = (i % cols) * cell_w + 8, y = (i / cols) * cell_h + 6;
        // Pieces named here hang on the wall and get a wall shadow; any other counts as standing.
        // A new piece that hangs has to be added to the list, or it gets a floor shadow.
        bool floor = piece != "drawer" && piece != "window" && piece != "shelf" && piece != "notice_board" &&
                     piece != "blackboard" && piece != "poster" && piece != "wall_safe" && piece != "wall_safe_open" && piece != "tapestry" &&
                     piece != "fuse_box" && piece != "tool_rack" && piece != "curtain";
        cairo_save(sheet.cr);
        cairo_translate(sheet.cr, x, y);
        // The shelf throws its own shadow.
        if (piece != "shelf")
            app::paint_stand_shadow(sheet.cr, 132, 168, 1.0, floor ? platform::Stand::floor : platform::Stand::wall, 0, 0, 120, 160);
        // Painted after its shadow so that it covers the part behind it.
        EXPECT_TRUE(app::paint_kit(sheet.cr, piece, 120, 160, 1.0, look_of(piece)));
        // Adds to the shift already made, placing the small copy right of the large one. Its foot
        // is at 100 + 60 = 160, level with the large copy's.
        cairo_translate(sheet.cr, 134, 100);
        EXPECT_TRUE(app::paint_kit(sheet.cr, piece, 60, 60, 1.0, look_of(piece)));
        cairo_restore(sheet.cr);
        // Comes after the restore, so these are positions on the sheet and not in the cell.
        label(sheet.cr, x, y + 182, std::string(piece), fonts);
        ++i;
    }
    ASSERT_EQ(cairo_surface_write_to_png(sheet.surface, (kDir + "pieces.png").c_str()), CAIRO_STATUS_SUCCESS);

    // A room: the backdrop with a few pieces at a hub's scale, and a close-up panel.
    Look l;
    l.shape = platform::Shape::backdrop;
    l.fill = 0x8A7560;
    l.floor = 0x4B3626;
    l.skirting = 0x2A1D14;
    // The standing pieces below end at y 280 or 282, a little past this line, so they stand on the
    // floor and not on its edge.
    l.floor_y = 272;
    l.light = 0.35;
    struct Placed {
        std::string_view piece;
        double x, y, w, h;
        platform::Stand stand;
    };
    const Placed placed[] = {
        {"wardrobe", 70, 110, 120, 170, platform::Stand::floor}, {"safe", 220, 170, 110, 110, platform::Stand::floor},
        {"window", 360, 70, 120, 130, platform::Stand::wall},    {"door", 580, 60, 160, 222, platform::Stand::floor},
        {"plaque", 370, 220, 100, 30, platform::Stand::wall},    {"chest", 470, 220, 90, 62, platform::Stand::floor},
    };
    // At the stage's own size and at a large window's.
    for (double px : {1.0, 2.4}) {
        // Gives 800 by 400, then 1920 by 960. Positions, sizes and shadows are multiplied by the
        // same scale, so both pictures show the same room.
        Canvas room(static_cast<int>(800 * px), static_cast<int>(400 * px));
        // Goes first, since the backdrop is opaque and would cover whatever was painted before it.
        app::paint_backdrop(room.cr, room.w, room.h, px, l);
        for (const Placed& p : placed) {
            cairo_save(room.cr);
            cairo_translate(room.cr, p.x * px, p.y * px);
            // The box is 10 units wider and higher than the piece, because a shadow stays inside
            // its box and needs that room to show on the right and below.
            app::paint_stand_shadow(room.cr, (p.w + 10) * px, (p.h + 10) * px, px, p.stand, 0, 0, p.w * px, p.h * px);
            app::paint_kit(room.cr, p.piece, p.w * px, p.h * px, px, look_of(p.piece));
            cairo_restore(room.cr);
        }
        // An exact comparison works here because the value comes unchanged from the list above.
        const std::string name = px == 1.0 ? "room.png" : "room-large.png";
        ASSERT_EQ(cairo_surface_write_to_png(room.surface, (kDir + name).c_str()), CAIRO_STATUS_SUCCESS);
    }

    // Keeps the room's shape and colours apart from the wall fill, and gets a dimmer light and no
    // floor.
    Look close = l;
    close.fill = 0x5A4A3C;
    close.floor_y = -1;
    close.light = 0.25;
    Canvas panel(800, 400);
    app::paint_backdrop(panel.cr, 800, 400, 1.0, close);
    cairo_save(panel.cr);
    cairo_translate(panel.cr, 110, 40);
    app::paint_kit(panel.cr, "panel_steel", 580, 250, 1.0, look_of("panel_steel"));
    cairo_restore(panel.cr);
    for (int d = 0; d < 8; ++d) {
        cairo_save(panel.cr);
        // The dials start at x 125 and the last ends at 615 + 60 = 675, inside the panel, which
        // spans 110 to 690.
        cairo_translate(panel.cr, 125 + d * 70, 126);
        app::paint_kit(panel.cr, "dial", 60, 80, 1.0, look_of("dial"));
        cairo_restore(panel.cr);
    }
    const char* parts[] = {"switch_off", "switch_on", "lamp_off", "lamp_on", "keycap", "button", "socket", "note"};
    for (int d = 0; d < 8; ++d) {
        cairo_save(panel.cr);
        // Starts at y 300, below the panel's lower edge at 290, so these parts show against the
        // bare backdrop.
        cairo_translate(panel.cr, 125 + d * 70, 300);
        app::paint_kit(panel.cr, parts[d], 60, 48, 1.0, look_of(parts[d]));
        cairo_restore(panel.cr);
    }
    ASSERT_EQ(cairo_surface_write_to_png(panel.surface, (kDir + "closeup.png").c_str()), CAIRO_STATUS_SUCCESS);
}

}  // namespace
#endif
