/*
 * Builds dialogs and raised buttons by layering plain display objects that ignore the mouse. Each
 * builder fills in a Look and hands it to one helper that makes the child, and the shades of a
 * button come from blending its face colour towards white or black. Children are added from back
 * to front, so the order of the add_child calls decides what covers what.
 */
#include "platform/dialog_look.h"

#include <algorithm>
#include <cmath>

namespace platform::dialog_look {

namespace {

// Blends each 8-bit channel separately and drops bits above the low 24. With k 0.35 towards black,
// a channel of 200 becomes 130.
std::uint32_t mix(std::uint32_t rgb, std::uint32_t to, double k) {
    k = std::clamp(k, 0.0, 1.0);
    auto ch = [&](int shift) {
        double a = (rgb >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return static_cast<std::uint32_t>(std::lround(a + (b - a) * k)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

DisplayPtr part(const std::string& name, const Rect& r, const Look& look) {
    auto p = std::make_shared<DisplayObject>(name);
    p->own_rect = r;
    p->look = look;
    p->mouse_enabled = false;
    return p;
}

}  // namespace

std::uint32_t lighter(std::uint32_t rgb, double k) { return mix(rgb, 0xFFFFFF, k); }
std::uint32_t darker(std::uint32_t rgb, double k) { return mix(rgb, 0x000000, k); }

DisplayPtr make_veil(const Rect& stage) {
    Look veil;
    veil.shape = Shape::rect;
    veil.fill = 0x000000;
    auto dim = part("dim", stage, veil);
    dim->alpha = kDimAlpha;
    return dim;
}

DisplayPtr make_card(const Rect& card) {
    Look face;
    face.shape = Shape::round_rect;
    face.fill = kCard;
    face.line = kCardRim;
    face.line_width = 3;
    return part("card", card, face);
}

void make_dialog(DisplayObject& d, const Rect& card, const Rect& stage) {
    d.own_rect = card;
    d.look = Look{};
    d.add_child(make_veil(stage));
    d.add_child(make_card(card));
}

// Needs b.own_rect set beforehand, since every part is measured from it. Children are added, not
// replaced, so a second call would stack another set.
void make_raised(DisplayObject& b, const Look& face) {
    const Rect r = b.own_rect;
    const bool round = face.shape == Shape::ellipse;
    const bool flat = face.shape != Shape::round_rect && face.shape != Shape::rect && !round;
    Look under = face;
    // Text and symbols are cleared here so that the underside, and the face and band copied from
    // it, do not repeat what the label draws.
    under.caption.clear();
    under.symbol.clear();
    under.glyph.clear();
    under.fill = darker(face.fill, 0.35);
    under.line = darker(face.fill, 0.6);
    under.line_width = face.line_width > 0 ? std::min(face.line_width, 2.0) : 0;
    b.look = under;
    b.mouse_children = false;
    if (flat) {
        // Arrows: the underside is the arrow shifted down; the face is the arrow.
        Look top = under;
        top.fill = face.fill;
        top.line_width = 0;
        b.add_child(part("face", {r.x, r.y, r.w, r.h - kRaise}, top));
    } else {
        Look top = under;
        top.fill = face.fill;
        top.line_width = 0;
        const double inset = under.line_width;
        b.add_child(part("face", {r.x + inset, r.y + inset, r.w - 2 * inset, r.h - kRaise - 2 * inset}, top));
        Look band = top;
        band.fill = lighter(face.fill, 0.35);
        // A 100 wide rectangle with inset 2 gets an 86 wide band, 5 in from each side of the face.
        double bw = round ? r.w * 0.56 : r.w - 2 * inset - 10;
        double bh = std::max(3.0, (r.h - kRaise) * (round ? 0.22 : 0.26));
        auto b2 = part("band", {r.x + (r.w - bw) / 2, r.y + inset + 3, bw, bh}, band);
        b2->alpha = 0.7;
        b.add_child(b2);
    }
    Look words = face;
    words.shape = Shape::none;
    words.line_width = 0;
    if (words.draws()) b.add_child(part("label", {r.x, r.y, r.w, r.h - kRaise}, words));
}

}  // namespace platform::dialog_look
