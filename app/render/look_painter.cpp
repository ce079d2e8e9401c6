/*
 * Turns a look (a shape, picture, symbol, glyph and caption) into an ARGB surface for SDL.
 * paint_look lets cairo draw straight into the surface's own pixels, blends SDL_ttf text over them
 * by hand, and at the end converts the premultiplied result to the straight alpha that SDL
 * blending expects. Since cairo and the hand-written loops share one block of memory, cairo is
 * flushed before a loop touches the pixels and told that they are dirty afterwards. Large
 * backdrops are split into rows of bands and painted on several threads, either within paint_look
 * or through BackdropPaint, which returns early and is completed by finish. Text helpers shrink
 * the font until the words fit and can report where the ink landed through TextMark.
 */
#include "app/render/look_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <cairo.h>

#include "app/render/picture_book.h"
#include "app/render/kit_painter.h"
#include "app/render/paint_colour.h"
#include "platform/log.h"

namespace app {
namespace {

using paint::kPi;
using paint::rgb;
using paint::Rgb;
using paint::shade;
using paint::source;
using paint::tint;

double luma(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
// An edge colour that stands out from the fill, dark on light and light on dark.
Rgb edge_of(Rgb c) { return luma(c) > 0.22 ? shade(c, 0.45) : tint(c, 0.55); }

// Fills the current path with `fill` over an outline of `edge`; the outline is
// stroked first at double width so the fill hides the inner half and any seams
// between overlapping sub-paths.
void outlined(cairo_t* cr, Rgb fill, Rgb edge, double edge_w) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    source(cr, edge);
    cairo_set_line_width(cr, edge_w * 2);
    // Preserve keeps the path for the fill below; that fill then clears it, so the caller is left
    // with an empty path.
    cairo_stroke_preserve(cr);
    source(cr, fill);
    cairo_fill(cr);
}

// Strokes the current path and clears it, with round joins and caps. The pen is measured in the
// matrix in force at the call, so undo any uneven scaling first.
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
    // The radius is held to half the shorter side, so asking for 14 on a box 20 wide gives 10, and
    // a negative size gives 0 rather than a negative radius.
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    // Without a new sub-path cairo would draw a line from the current point to the first arc.
    // Between the four arcs that same joining is wanted: it makes the straight sides.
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

// Walks round the centre through twice `points` corners, outer and inner in turn, starting
// straight up. Five points give ten corners 36 degrees apart.
void star_path(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5) {
    for (int i = 0; i < points * 2; ++i) {
        double a = -kPi / 2 + i * kPi / points;
        double r = (i % 2 == 0) ? outer : inner;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// ---- button symbols, in a 100 by 100 box, in one ink colour -------------

void arrow_symbol(cairo_t* cr, double angle) {
    // Angle 0 points right and, as y grows downwards, a quarter turn of kPi / 2 points down.
    cairo_save(cr);
    cairo_translate(cr, 50, 50);
    cairo_rotate(cr, angle);
    poly(cr, {{-36, -11}, {4, -11}, {4, -32}, {38, 0}, {4, 32}, {4, 11}, {-36, 11}});
    // Cairo transforms points as they are added, so the path stays turned after the matrix is put
    // back. The stroke and fill below work on that path, and the 6 wide stroke rounds the corners
    // and adds 3 units all round.
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

// The body shared by both sound symbols. It paints in the current source colour and leaves no path
// behind, so the caller can add waves or a cross straight away.
void sym_speaker(cairo_t* cr) {
    poly(cr, {{10, 38}, {28, 38}, {50, 16}, {50, 84}, {28, 62}, {10, 62}});
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
}

// Expects the caller to have set the colour and scaled the 100 by 100 box to its place. A name
// without a branch here draws nothing, so a symbol added to platform::is_symbol needs a branch
// here as well, or it passes the check in paint_look and leaves a gap.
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
        // The arc begins at (60, 34), where the line ended, and finishes at (60, 78), so line, arc
        // and lower line make one unbroken hook.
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
        // Each wave is stroked on its own. Stroking clears the path, so the second arc is not
        // joined to the end of the first by a line.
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
        // The half circle runs over the top from (32, 42) to (68, 42). Both legs go down to y 48,
        // past the body's top edge at 46, so the body painted last covers their ends.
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
        // The left leg stops at y 36, ten units above the body, while the right one still reaches
        // into it.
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
        // The door lies inside the wall rectangle and both run the same way round, so the usual
        // winding rule would fill it in. Even-odd leaves it as a hole; the rule is then put back
        // for later fills.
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
    // The text surface stays the caller's. When its format differs, a converted copy is blended
    // and freed here. Rows and columns that fall outside the picture are skipped, so x0 and y0 may
    // be negative.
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
            // The text colour is multiplied by its alpha here while the picture's colour already
            // is, hence sc * a against dc * inv. White at alpha 128 over a clear pixel gives 128
            // in each channel and 128 for alpha. No channel can pass 255, nor pass the new alpha
            // as long as the old pixel kept that rule.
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

// Takes colour as 0xRRGGBB; the top byte is ignored and the result is fully opaque.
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
        // The outline adds its width on both sides, so it is allowed for in each test here. A size
        // of 20 steps through 17, 14, 11 and 9 to 7, where the text is taken even when a word is
        // too wide.
        if (widest > box_w + 2 * outline && size > 7) {
            size = std::max(7, static_cast<int>(size * 0.85));
            continue;
        }
        TTF_SetFontWrappedAlign(f, TTF_WRAPPED_ALIGN_CENTER);
        s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), sdl_colour(colour), std::max(1, box_w));
        if (!s) return nullptr;
        if (mark) {
            mark->pixel_size = size;
            // True only at the smallest size: above 7 the test on the widest word has already sent
            // the loop round again.
            mark->broken_word = widest > std::max(1, box_w) + 2 * outline;
        }
        if ((s->w <= box_w + 2 * outline && s->h <= box_h + 2 * outline) || size <= 7) return s;
        // A line is taller than its letters (room for accents and descenders):
        // a short label fits when its letters do, centred as they are drawn.
        if (s->w <= box_w + 2 * outline) {
            // The whole surface gets centred later, so letters that sit off its middle need room
            // for that offset too. With a box 20 high, a surface 26 high and ink 14 high starting
            // at row 7, the ink centre is 1 off and 1 + 7 is within 10, so it fits.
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
    // Truncating 0.9 of the size takes off at least one pixel (12 goes to 10), so the loop ends at
    // min_size at the latest. There the text may still be wider than max_w, which is why
    // try_beside in paint_look checks the width again.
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

// Centres text on (cx, cy), shrunk by fitted_text to the box. The pixels must be premultiplied and
// cairo flushed, as blend_text writes to them directly. With `halo`, a thicker copy in the
// contrasting black or white goes down first on the same centre. Nothing is drawn when no text
// surface can be made.
void draw_text_centred(unsigned char* data, int stride, int w, int h, const std::string& text, int size, bool bold,
                       std::uint32_t colour, double cx, double cy, int box_w, int box_h, FontBook& fonts, bool halo,
                       std::vector<TextMark>* marks = nullptr) {
    if (halo) {
        // A ninth of the text size, and at least one pixel: size 40 gets an outline of 4.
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
        // The ink is measured within the text surface, then moved by the surface's place so that
        // the mark is in the coordinates of the whole picture. Only the text itself is recorded,
        // not its halo.
        mark.ink = ink_bounds(s);
        mark.ink.x += x0;
        mark.ink.y += y0;
        marks->push_back(mark);
    }
    SDL_FreeSurface(s);
}

// Logs each distinct message once per run, so a look that is repainted often does not flood the
// log. The set is shared and has no lock, so call this from one thread at a time.
void warn_once(const std::string& what) {
    static std::set<std::string> said;
    if (said.insert(what).second) platform::log_warn(what);
}

// Divides the alpha back out of each colour, with rounding: 64 at alpha 128 becomes 128. Clear and
// opaque pixels would not change and are skipped, which also avoids dividing by zero. The cap at
// 255 keeps a channel from spilling into its neighbour. Run it once, after all drawing, since
// every blend before it expects premultiplied pixels.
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
    // The input must be 32-bit ARGB and stays the caller's, while the returned image is the
    // caller's to destroy. On failure the image comes back in cairo's error state rather than as
    // null.
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s->w, s->h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
    // Cairo asks for a flush before its pixels are written directly and for mark_dirty after, or
    // it may go on using what it had cached.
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
            // Colour times alpha over 255, rounded: 200 at alpha 128 becomes 100. Opaque pixels
            // are copied as they are.
            out[x] = a == 255 ? p : (a << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    SDL_UnlockSurface(s);
    cairo_surface_mark_dirty(img);
    return img;
}

// A soft ellipse on the floor under a standing picture.
void floor_shadow(cairo_t* cr, double cx, double bottom, double width, double px) {
    // The height is 9% of the width up to a cap of 9 scaled pixels. At scale 1, a width of 200
    // gives radii of 96 and 9, and a width of 50 gives 24 and 4.5.
    const double rx = std::max(2.0, width * 0.48), ry = std::max(1.5, std::min(9.0 * px, width * 0.09));
    cairo_save(cr);
    cairo_translate(cr, cx, bottom - ry * 0.55);
    // The matrix is stretched before the gradient is set as the source, so a plain unit circle and
    // its radial fade both become the same ellipse.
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
        // The piece gets the box less the shadow's offset. At scale 1, a wall piece in a box of
        // 100 by 80 is drawn 93 by 73 at the top left.
        const double pw = std::max(1.0, w - off), ph = std::max(1.0, h - off);
        // The shadow goes first so that the piece covers it. It is also drawn before the piece is
        // known to exist, so it stays beneath the plain shape when paint_kit returns false.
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
    // A loose item in a box of 100 by 100 has a margin of 8 on each side and is fitted to 84 by
    // 84. Sizes are kept to at least 1 for tiny boxes.
    int fit_w = std::max(1, static_cast<int>(w - off - 2 * margin)), fit_h = std::max(1, static_cast<int>(h - off - 2 * margin));
    // A silhouette ignores margin and shadow and takes 80% of the box, centred on its solid body.
    if (silhouette) fit_w = std::max(1, w * 8 / 10), fit_h = std::max(1, h * 8 / 10);
    PictureBook::Raster r = book.raster(art, fit_w, fit_h, tint);
    // Nothing has been painted on this route yet, so the caller's plain shape starts on a clear
    // surface.
    if (!r.surface) return false;
    if (silhouette) {
        round_rect_path(cr, 0, 0, w, h, std::min(14.0 * px, std::min(w, h) * 0.2));
        source(cr, rgb(look.fill));
        cairo_fill(cr);
    }
    // The content rectangle says where the picture lies within its raster. Placement works on that
    // part, and subtracting content.x and content.y when drawing puts its corner, not the
    // raster's, at (cx, cy). A picture standing on the floor has its content's bottom edge on the
    // bottom of the box.
    const double cw = r.content.w, ch = r.content.h;
    const double cx = silhouette ? (w - cw) / 2 : margin + (fit_w - cw) / 2;
    const double cy = silhouette ? (h - ch) / 2
                      : look.stand == platform::Stand::floor ? h - ch
                                                             : margin + (fit_h - ch) / 2;
    cairo_surface_t* img = premultiplied(r.surface);
    // The raster is released here, as the premultiplied copy is all that the drawing below needs.
    SDL_FreeSurface(r.surface);
    if (look.stand == platform::Stand::floor) floor_shadow(cr, cx + cw / 2, h, cw, px);
    if (look.stand == platform::Stand::wall) {
        // The picture's own outline, dark and offset, two passes for a soft edge.
        for (double k : {1.0, 0.6}) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
            // The mask paints black through the picture's own alpha. Where both passes overlap the
            // shadow is about 0.29 dark (1 - 0.84 * 0.84), and 0.16 where one falls alone. The
            // picture is painted after them so that it lies on top.
            cairo_mask_surface(cr, img, cx - r.content.x + off * k, cy - r.content.y + off * k);
        }
    }
    cairo_set_source_surface(cr, img, cx - r.content.x, cy - r.content.y);
    cairo_paint(cr);
    // Cairo counts references and the context still holds the image as its source, so letting go
    // of this one is in order.
    cairo_surface_destroy(img);
    return true;
}

// A backdrop is the largest picture and its soft light the costliest part of
// it, so its rows are painted in bands at once. Cairo paints each row of a
// band as it paints that row of the whole picture, so the pixels are the same.
constexpr long kBandPixels = 64 * 1024;

int band_count(int w, int h) {
    // hardware_concurrency may report 0 when it cannot tell, so at least 1 is taken; the clamp
    // below also needs its upper bound to be no less than 1.
    const long cores = std::max(1u, std::thread::hardware_concurrency());
    // One band for each full 65536 pixels, up to 8 or the number of cores. 1920 by 1080 would make
    // 31, so it gets 8 on an eight-core machine, while 400 by 300 gets 1. The cast to long comes
    // before the product to keep it from overflowing an int.
    return static_cast<int>(std::clamp(static_cast<long>(w) * h / kBandPixels, 1L, std::min(8L, cores)));
}

void paint_band(unsigned char* data, int stride, int w, int h, double px, const platform::Look& look, int i, int bands) {
    // Each band ends where the next begins, so no row is missed or painted twice: 100 rows in 3
    // bands split at 33 and 66. As the rows are separate and each band has its own cairo surface
    // and context, the threads need no lock on the pixels.
    const int y0 = h * i / bands, y1 = h * (i + 1) / bands;
    cairo_surface_t* cs = cairo_image_surface_create_for_data(data + static_cast<std::ptrdiff_t>(y0) * stride,
                                                              CAIRO_FORMAT_ARGB32, w, y1 - y0, stride);
    cairo_t* cr = cairo_create(cs);
    cairo_translate(cr, 0, -y0);
    // The full height is passed, not the band's, so that the backdrop is laid out for the whole
    // picture; the shift by y0 brings this band's rows into view.
    paint_backdrop(cr, w, h, px, look);
    cairo_destroy(cr);
    cairo_surface_flush(cs);
    cairo_surface_destroy(cs);
}

// Starts bands from `first` on threads of their own; a band no thread can be
// had for is painted here and now.
void start_bands(std::vector<std::thread>& threads, unsigned char* data, int stride, int w, int h, double px,
                 const platform::Look& look, int first, int bands) {
    for (int i = first; i < bands; ++i) {
        try {
            // The threads hold a reference to the look and a bare pointer to the pixels, so both
            // must stay alive and in place until the threads are joined.
            threads.emplace_back(paint_band, data, stride, w, h, px, std::cref(look), i, bands);
        } catch (const std::system_error&) {
            paint_band(data, stride, w, h, px, look, i, bands);
        }
    }
}

void paint_backdrop_in_bands(unsigned char* data, int stride, int w, int h, double px, const platform::Look& look) {
    const int bands = band_count(w, h);
    std::vector<std::thread> others;
    // Bands from 1 on are started first and band 0 is painted on this thread meanwhile. All are
    // joined before returning, so the caller may use the pixels at once.
    start_bands(others, data, stride, w, h, px, look, 1, bands);
    paint_band(data, stride, w, h, px, look, 0, bands);
    for (auto& t : others) t.join();
}

}  // namespace

// Measures each run of characters between spaces and line breaks and returns the widest in pixels.
// Empty text gives 0, repeated spaces make no words, and a word that cannot be measured is passed
// over.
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

// The smallest rectangle holding every pixel of at least min_alpha, in the surface's own
// coordinates. A null surface, one that is not four bytes per pixel, or one with no such pixel
// gives an empty rectangle.
SDL_Rect ink_bounds(SDL_Surface* s, int min_alpha) {
    if (!s || s->format->BytesPerPixel != 4) return SDL_Rect{0, 0, 0, 0};
    // The bounds start inside out, so the first pixel found sets all four, and r still at -1 means
    // that none was. Both ends are included, hence the + 1 on return: columns 3 to 7 are 5 wide.
    int l = s->w, t = s->h, r = -1, b = -1;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // Fainter pixels (the edges of anti-aliasing) do not count.
            if (static_cast<int>((row[x] & s->format->Amask) >> s->format->Ashift) < min_alpha) continue;
            l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
        }
    }
    SDL_UnlockSurface(s);
    if (r < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{l, t, r - l + 1, b - t + 1};
}

bool is_known_symbol(const std::string& name) { return platform::is_symbol(name); }

// Tells whether BackdropPaint can stand in for paint_look. That class paints nothing but the
// backdrop, so a picture, caption, glyph or symbol would be lost there.
bool backdrop_alone(const platform::Look& look) {
    return look.shape == platform::Shape::backdrop && look.art.empty() && look.caption.empty() &&
           look.glyph.empty() && look.symbol.empty();
}

BackdropPaint::BackdropPaint(const platform::Look& look, int w, int h, double text_scale) : look_(look) {
    w = std::max(1, w);
    h = std::max(1, h);
    // As paint_look makes it: a new (clear) surface, every pixel then opaque.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // With no surface no thread is started, and finish then has nothing to do.
    if (!surface_) return;
    SDL_SetSurfaceBlendMode(surface_, SDL_BLENDMODE_BLEND);
    // Starting from band 0 puts every band on a thread where one can be had, so the constructor
    // need not wait for the painting. The pixels are complete only once finish has returned.
    start_bands(threads_, static_cast<unsigned char*>(surface_->pixels), surface_->pitch, w, h, text_scale, look_, 0,
                band_count(w, h));
}

// The threads read look_ and write into the surface's pixels, so they must end before the members
// go. Destroying a std::thread that was not joined would also end the program.
BackdropPaint::~BackdropPaint() { finish(); }

void BackdropPaint::finish() {
    for (auto& t : threads_) t.join();
    // A joined thread cannot be joined again; emptying the list lets finish be called by hand and
    // then once more by the destructor.
    threads_.clear();
}


// Renders text alone as a straight-alpha ARGB surface that the caller must free. It returns null
// for empty text, a missing font or a failed render. A wrap_px above 0 wraps at that width;
// otherwise the text is one line and `align` has no effect.
SDL_Surface* paint_text(const std::string& text, int pixel_size, bool bold, std::uint32_t colour, int wrap_px,
                        int align, FontBook& fonts) {
    if (text.empty()) return nullptr;
    TTF_Font* f = fonts.font(pixel_size, bold, 0, text);
    if (!f) return nullptr;
    SDL_Surface* s = nullptr;
    if (wrap_px > 0) {
        // The alignment stays set on the font, and fitted_text sets centring in the same way, so
        // it has to be set before each wrapped render.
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
        // If the conversion failed this is null, and null is what the caller gets; the first
        // surface is already freed.
        s = c;
    }
    if (s) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return s;
}

// Paints from back to front: the picture or shape, then the symbol, then the glyph and caption.
// The caller owns the surface, which is null only when it could not be created. `marks` gathers
// where each text landed and `opaque` tells whether the alpha can be ignored; either may be null.
SDL_Surface* paint_look(const platform::Look& look, int w, int h, double text_scale, FontBook& fonts,
                        std::vector<TextMark>* marks, bool* opaque) {
    using platform::Shape;
    w = std::max(1, w);
    h = std::max(1, h);
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surf) return nullptr;
    // Button-sized captions in the display face; glyphs (clue marks) never.
    FontBook::Display face(fonts, look.caption_size >= kDisplayCaption);
    // A new surface is all clear already.
    SDL_LockSurface(surf);
    auto* data = static_cast<unsigned char*>(surf->pixels);
    // Both formats are native 32-bit words with alpha in the top byte, so cairo can draw into
    // SDL's memory without a copy. They differ only in premultiplied colour, which is settled at
    // the end. The surface has to stay locked until cairo is done with it.
    cairo_surface_t* cs = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, surf->pitch);
    cairo_t* cr = cairo_create(cs);

    Rgb fill = rgb(look.fill);
    Rgb line = rgb(look.line);
    double lw = look.line_width * text_scale;
    bool has_line = look.line_width > 0;
    // A stroke lies half on each side of its path, so moving the path in by half the line keeps
    // the whole line in the box: a width of 3 at scale 2 is drawn 6 wide, 3 in.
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
            if (look.art.empty()) {
                // The bands write the same memory through cairo surfaces of their own, so this one
                // is flushed first and told of the change after.
                cairo_surface_flush(cs);
                paint_backdrop_in_bands(data, surf->pitch, w, h, text_scale, look);
                cairo_surface_mark_dirty(cs);
            } else {
                paint_backdrop(cr, w, h, text_scale, look);  // over what a failed picture left
            }
            break;
        case Shape::rect:
            cairo_rectangle(cr, inset, inset, w - 2 * inset, h - 2 * inset);
            source(cr, fill);
            cairo_fill_preserve(cr);
            if (has_line) {
                // A mitred join keeps the rectangle's corners square; the stroke helper would
                // round them.
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
                source(cr, line);
                cairo_set_line_width(cr, lw);
                cairo_stroke(cr);
            }
            // Without a line the preserved path is still there and would join whatever is drawn
            // next.
            cairo_new_path(cr);
            break;
        case Shape::round_rect:
            // On a small box the radius follows the box: 200 by 40 at scale 1 gets 10 rather than
            // 14.
            round_rect_path(cr, inset, inset, w - 2 * inset, h - 2 * inset, std::min(14.0 * text_scale, std::min(w, h) * 0.25));
            source(cr, fill);
            cairo_fill_preserve(cr);
            if (has_line) stroke(cr, line, lw);
            cairo_new_path(cr);
            break;
        case Shape::ellipse:
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, h / 2.0);
            // Cairo refuses a scale of zero and would stop drawing, so each half axis is at least
            // 0.5. The matrix is restored before stroking, or the line would be thicker along the
            // longer axis.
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
            // The edge reaches `e` outside the triangle, so the margin covers it and 6% more. A
            // box of 100 by 100 without a line has an edge of 5 and a margin of 11.
            double m = e + std::min(w, h) * 0.06;
            double l = m, t = m, r = w - m, b = h - m;
            if (look.shape == Shape::arrow_left) poly(cr, {{l, h / 2.0}, {r, t}, {r, b}});
            else if (look.shape == Shape::arrow_right) poly(cr, {{r, h / 2.0}, {l, t}, {l, b}});
            else if (look.shape == Shape::arrow_up) poly(cr, {{w / 2.0, t}, {r, b}, {l, b}});
            else poly(cr, {{w / 2.0, b}, {l, t}, {r, t}});
            outlined(cr, fill, has_line ? line : edge_of(fill), e);
            break;
        }
    }

    bool picture = drew_art;
    int caption_px = std::max(7, static_cast<int>(std::lround(look.caption_size * text_scale)));
    bool caption_done = false;
    // Under a button picture, a caption too wide for one line takes two when
    // the box is tall enough, rather than being set smaller.
    double band = caption_px * 1.35;
    // Two lines need a space to break at and enough height left for the symbol. A 20 px caption in
    // a box 100 high leaves 48, above the 40 required, so the band grows from 27 to 52 if the
    // caption is wider than w - 2.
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
            // The width left for the caption after the symbol, the gap and some padding. A framed
            // button of 200 by 50 has a symbol of 31 and a gap of 9.3, with 17.5 for padding,
            // which leaves 142.
            int room = std::max(1, static_cast<int>(w - side - gap - std::max(12.0, h * 0.35)));
            bool stack_room = h - band >= std::max(24.0, h * 0.45);
            int beside_size = caption_px;
            // On success `text` holds a surface to draw and free, and beside_size its font size.
            // On failure `text` is null again, so a second try or the stacked layout starts
            // afresh.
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
                    // blend_text writes the pixels directly, so cairo's pending work must be in
                    // place first. The mark_dirty below lets cairo draw the symbol afterwards.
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
                // Keeps the caption from being drawn again below and from having a band set aside
                // for it.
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
    // The symbol was cairo's last drawing. From here on, text goes straight into the pixels.
    cairo_surface_flush(cs);

    int caption_band = look.caption.empty() || caption_done ? 0 : static_cast<int>(band);
    if (!look.glyph.empty()) {
        picture = true;
        int avail_h = std::max(4, h - caption_band);
        // Sized to the space above the caption's band: a box of 100 by 100 with a band of 27
        // leaves 73, so the glyph starts at 54 and is shrunk from there if it does not fit.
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
            // With no picture behind it the caption sits on the plain fill, so it takes the middle
            // of the box and needs no halo.
            draw_text_centred(data, surf->pitch, w, h, look.caption, caption_px, true, look.caption_colour, w / 2.0,
                              h / 2.0, std::max(1, w - 4), h, fonts, false, marks);
        }
    }
    cairo_surface_mark_dirty(cs);

    cairo_destroy(cr);
    // The context is released before its surface, and the flush puts all of cairo's work into the
    // pixels before unpremultiply reads them.
    cairo_surface_flush(cs);
    cairo_surface_destroy(cs);
    // A backdrop's first coat is opaque and all else lies over it: no pixel
    // is part transparent, so none needs its colour divided out.
    const bool covered = shape == Shape::backdrop;
    if (!covered) unpremultiply(data, surf->pitch, w, h);
    if (opaque) *opaque = covered;
    SDL_UnlockSurface(surf);
    SDL_SetSurfaceBlendMode(surf, SDL_BLENDMODE_BLEND);
    return surf;
}

}  // namespace app
