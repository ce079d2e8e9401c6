/*
 * Builds display objects in memory for tests, with no level file needed. The look helpers return
 * plain values, which a caller hands to a box, while the dial makes its own look for each frame.
 * Objects come back without a parent, so the test adds them to its tree.
 */
#pragma once
// Small display trees for the front end's tests.
#include <memory>
#include <string>

#include "platform/clip.h"
#include "platform/display_object.h"
#include "platform/stage.h"

namespace fixture {

using platform::Look;
using platform::Shape;

// The rectangle starts at the object's own origin, so x and y alone place it: a 20 by 10 box at
// (100, 50) reaches (120, 60) when unscaled.
inline std::shared_ptr<platform::DisplayObject> box(const std::string& name, double x, double y, double w, double h,
                                                    Look look) {
    auto o = std::make_shared<platform::DisplayObject>(name);
    o->x = x;
    o->y = y;
    o->own_rect = {0, 0, w, h};
    o->look = std::move(look);
    return o;
}

// Outline and caption keep the defaults of Look.
inline Look filled(Shape s, std::uint32_t fill) {
    Look l;
    l.shape = s;
    l.fill = fill;
    return l;
}

// An item drawn with its art-set picture ("key", "puzzle-piece"), tinted in `fill`.
inline Look item(const std::string& icon, std::uint32_t fill, const std::string& caption = "") {
    Look l;
    l.art = "fluent/" + icon;
    l.tint = fill;
    l.tinted = true;
    l.fill = fill;
    l.caption = caption;
    l.caption_colour = 0xFFFFFF;
    l.caption_size = 12;
    return l;
}

inline Look button(const std::string& symbol, std::uint32_t fill, const std::string& caption = "") {
    Look l;
    l.shape = Shape::round_rect;
    l.symbol = symbol;
    l.fill = fill;
    l.line = 0x101010;
    l.line_width = 2;
    l.caption = caption;
    l.caption_colour = 0xFFFFFF;
    l.caption_size = 11;
    return l;
}

// A dial clip: one frame per face, each with its own glyph and colour.
inline std::shared_ptr<platform::Clip> dial(const std::string& name, double x, double y, int frames) {
    static const std::uint32_t colours[] = {0xE53935, 0x43A047, 0x1E88E5, 0xFDD835, 0x8E24AA, 0xFB8C00, 0x00ACC1, 0x6D4C41, 0x546E7A};
    auto c = std::make_shared<platform::Clip>(name, frames);
    c->x = x;
    c->y = y;
    c->own_rect = {0, 0, 56, 56};
    for (int f = 1; f <= frames; ++f) {
        Look l;
        l.shape = Shape::round_rect;
        // Frames count from 1 and the table from 0. Face 1 takes the first colour, face 9 the
        // last, and face 10 starts over with the first, told apart by its glyph.
        l.fill = colours[(f - 1) % 9];
        l.line = 0x202020;
        l.line_width = 2;
        l.glyph = std::to_string(f);
        l.caption_colour = 0xFFFFFF;
        c->frame_looks[f] = l;
    }
    // Stopped so that the dial holds its face until a test moves it.
    c->stop();
    return c;
}

}  // namespace fixture
