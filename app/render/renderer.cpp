/*
 * Draws a stage tree into one software frame and repaints only the rows that changed. draw() walks
 * the tree from back to front; looks and texts become cached pictures, and blit() and fill() list
 * steps for the frame instead of painting them. draw_list() then compares the list with the last
 * frame's and runs what is needed. A glow draws its object through the same walk into a surface of
 * its own, at once. Backdrops are painted on threads, which must finish before their pixels are
 * read or freed. While recording, owner_ notes which drawn object holds each output pixel, for the
 * cover checks.
 */
#include "app/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <SDL2/SDL_image.h>

#include "app/render/look_painter.h"
#include "platform/clip.h"
#include "platform/log.h"

namespace app {
namespace {

// Gives a zero rectangle when the two do not meet, so the result can go straight to empty() or
// into another intersect.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&a, &b, &r)) return SDL_Rect{0, 0, 0, 0};
    return r;
}

bool empty(const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; }

// Whole pixels covered by a local rectangle under a transform; edges are
// rounded so neighbouring objects meet without gaps.
SDL_Rect to_pixels(double tx, double ty, double sx, double sy, const platform::Rect& r) {
    // Both edges are rounded, not the width: a span from 10.4 to 30.8 becomes 10 to 31, and a
    // neighbour starting at 30.8 begins at 31 too.
    double x0 = tx + r.x * sx, x1 = tx + (r.x + r.w) * sx;
    double y0 = ty + r.y * sy, y1 = ty + (r.y + r.h) * sy;
    // A negative scale mirrors the object and puts its edges in reverse order; swapping them keeps
    // width and height from going negative.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    int l = static_cast<int>(std::lround(x0)), t = static_cast<int>(std::lround(y0));
    int rr = static_cast<int>(std::lround(x1)), b = static_cast<int>(std::lround(y1));
    return SDL_Rect{l, t, rr - l, b - t};
}

// One pass of a box blur along rows (step 1) or columns (step = row length).
void box_pass(std::vector<float>& v, int w, int h, int radius, bool rows) {
    if (radius <= 0) return;
    int n = rows ? w : h, lines = rows ? h : w;
    std::vector<float> line(n), out(n);
    float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < n; ++i) line[i] = rows ? v[l * w + i] : v[i * w + l];
        // A running sum: the window is added up once for the first pixel, then each step adds the
        // value entering on the right and drops the one leaving on the left, so the cost does not
        // grow with the radius. Values beyond the ends count as 0. Radius 1 turns 0 0 3 0 0 into 0
        // 1 1 1 0.
        float sum = 0;
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < n) ? line[i] : 0.0f;
        for (int i = 0; i < n; ++i) {
            out[i] = sum * norm;
            int add = i + radius + 1, sub = i - radius;
            if (add < n) sum += line[add];
            if (sub >= 0) sum -= line[sub];
        }
        for (int i = 0; i < n; ++i) (rows ? v[l * w + i] : v[i * w + l]) = out[i];
    }
}

}  // namespace

Renderer::Renderer(int width, int height) { resize(width, height); }

Renderer::~Renderer() {
    // The paint threads write into surfaces that pictures_ owns, so they must be done before those
    // are freed.
    finish_paints();
    for (auto& [key, p] : pictures_) SDL_FreeSurface(p.surface);
    if (frame_) SDL_FreeSurface(frame_);
}

void Renderer::resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Keeps the frame and its list of steps when nothing changes. A frame that could not be made
    // is tried again even at the same size.
    if (frame_ && width == width_ && height == height_) return;
    if (frame_) SDL_FreeSurface(frame_);
    // A new surface holds none of the old pixels, so the next draw_list must run every step and
    // not just the differences.
    shown_ok_ = false;
    width_ = width;
    height_ = height;
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGB888);
    if (!frame_) platform::log_error(std::string("render: cannot make a frame surface: ") + SDL_GetError());
}

void Renderer::draw(const platform::Stage& stage) {
    if (!frame_) return;
    ++frame_no_;
    ops_.clear();
    // The background is the first step of each list. It covers the whole frame, so redrawing a
    // band of rows from the first step up starts from clean pixels.
    fill(SDL_Rect{0, 0, width_, height_}, kBackground, Target{frame_, 0, 0});
    // Stage units to pixels, separately for each axis, so a window of another shape stretches the
    // stage.
    Xf base{0, 0, width_ / stage.stage_width(), height_ / stage.stage_height()};
    blur_pos_.clear();
    held_ = stage.held_control().get();
    if (recording_) {
        texts_.clear();
        text_layers_.clear();
        layer_objects_.clear();
        // -1 stands for the bare background; anything else is an index into layer_objects_.
        owner_.assign(static_cast<std::size_t>(width_) * height_, -1);
        for (auto& l : watched_layers_) l.clear();
        for (auto& px : watched_px_) px.clear();
        watching_ = -1;
    }
    drawing_frame_ = true;
    draw_object(stage, base, 1.0, SDL_Rect{0, 0, width_, height_}, Target{frame_, 0, 0}, true);
    drawing_frame_ = false;
    draw_list();
    // Keeps this frame's positions for the next one to compare with. The other map is emptied at
    // the start of a draw, so an object that was not drawn for a frame comes back without a trail.
    last_blur_pos_.swap(blur_pos_);
    if (recording_) {
        find_covers();
        find_part_covers();
    }
    SDL_SetClipRect(frame_, nullptr);
    // Has to follow draw_list: until then the listed steps still point at surfaces in the cache.
    sweep();
}

void Renderer::draw_object(const platform::DisplayObject& o, const Xf& parent, double alpha, SDL_Rect clip,
                           const Target& target, bool with_effects) {
    if (!o.visible) return;
    // The object's place is scaled by its parent's scale only; its own scale acts on what lies
    // inside it.
    Xf xf{parent.tx + o.x * parent.sx, parent.ty + o.y * parent.sy, parent.sx * o.scale_x, parent.sy * o.scale_y};
    double a = alpha * std::clamp(o.alpha, 0.0, 1.0);
    // At 1/512 or less the opacity rounds to 0 of 255, so the whole branch can be skipped.
    if (a <= 1.0 / 512) return;

    if (with_effects && o.motion_blur) {
        SDL_Point now{static_cast<int>(std::lround(xf.tx)), static_cast<int>(std::lround(xf.ty))};
        blur_pos_[&o] = now;
        auto it = last_blur_pos_.find(&o);
        if (it != last_blur_pos_.end() && (it->second.x != now.x || it->second.y != now.y)) {
            // Faint copies between where it was and where it is, oldest faintest.
            for (int k = 1; k <= 3; ++k) {
                // The shift goes on the parent's transform because the call works out the object's
                // own from it. A move from x = 100 to 140 puts copies at 110, 120 and 130 with
                // 0.12, 0.24 and 0.36 of the opacity. Effects are off in that call, or each copy
                // would leave a trail of its own.
                Xf ghost = parent;
                ghost.tx += (it->second.x - now.x) * (4 - k) / 4.0;
                ghost.ty += (it->second.y - now.y) * (4 - k) / 4.0;
                draw_object(o, ghost, alpha * 0.12 * k, clip, target, false);
            }
        }
    }

    if (o.mask) {
        // The mask is in the object's own units and narrows the clip for its glows, itself and its
        // children alike. The copies above are cut by it too, each at its shifted place.
        clip = intersect(clip, to_pixels(xf.tx, xf.ty, xf.sx, xf.sy, *o.mask));
        if (empty(clip)) return;
    }
    if (with_effects)
        for (const auto& g : o.filters)
            if (!g.inner) draw_glow(o, g, parent, xf, a, clip, target, false);

    // The order here is the stacking order: outer glows below the object, then its own look and
    // text, its children, the pressed shade, and inner glows on top.
    draw_self(o, xf, a, clip, target);
    for (const auto& c : o.children())
        if (c) draw_object(*c, xf, a, clip, target, with_effects);
    if (with_effects && &o == held_) draw_pressed(o, xf, clip, target);

    if (with_effects)
        for (const auto& g : o.filters)
            if (g.inner) draw_glow(o, g, parent, xf, a, clip, target, true);
}

void Renderer::draw_pressed(const platform::DisplayObject& o, const Xf& xf, const SDL_Rect& clip,
                            const Target& target) {
    // One look for every control held down: its area darkened, in the
    // control's own outline where it has one, so the player sees the press
    // land. Invisible hotspots show it too.
    SDL_Rect r = to_pixels(xf.tx, xf.ty, xf.sx, xf.sy, o.local_bounds());
    if (empty(r) || r.w > kMaxPicture || r.h > kMaxPicture) return;
    platform::Look shade;
    shade.shape = o.look.shape == platform::Shape::ellipse ? platform::Shape::ellipse : platform::Shape::round_rect;
    shade.fill = 0x000000;
        // The shade sets no caption, so a fixed text scale lets one picture serve at any zoom.
        Picture& pic = look_picture(shade, r.w, r.h, 1.0);
    // The last argument keeps the shade out of owner_, so pressing a control does not report its
    // texts as covered.
    if (pic.surface) blit(pic.surface, pic.serial, r.x, r.y, kPressedShade, clip, target, false);
}

void Renderer::draw_self(const platform::DisplayObject& o, const Xf& xf, double alpha, const SDL_Rect& clip,
                         const Target& target) {
    const platform::Look* look = &o.look;
    // A clip may show another look in its current frame; that one is drawn in place of the base
    // look.
    if (const platform::Clip* c = o.as_clip()) look = &c->effective_look();
    const platform::TextField* text = o.as_text();
    if (!look->draws() && !(text && !text->text.empty())) return;

    SDL_Rect r = to_pixels(xf.tx, xf.ty, xf.sx, xf.sy, o.own_rect);
    if (empty(r)) return;
    // Cull what lies outside the clip, allowing for text that overflows its box.
    SDL_Rect reach{r.x - 4, r.y - 4, r.w + (text ? width_ : 8), r.h + (text ? height_ : 8)};
    if (empty(intersect(reach, clip))) return;
    // The smaller scale, so that on an unevenly stretched stage the letters still fit in both
    // directions.
    double text_scale = std::min(std::fabs(xf.sx), std::fabs(xf.sy));
    // Faint copies and half-faded objects are not what a player reads.
    const bool record = recording_ && target.surface == frame_ && alpha >= 0.5;
    // Faint objects get a layer number too, though their texts are not recorded. Numbers rise in
    // drawing order, so a higher one lies on top; find_covers depends on this. An object drawn
    // more than once, as with a trail, has several.
    if (recording_ && target.surface == frame_) {
        layer_ = static_cast<int>(layer_objects_.size());
        layer_objects_.push_back(&o);
        auto w = watched_.find(&o);
        watching_ = w == watched_.end() ? -1 : w->second;
        if (watching_ >= 0) watched_layers_[watching_].push_back(layer_);
    }
    const SDL_Rect room = intersect(r, clip);

    // A look's picture covers its box only: one wholly outside the clip (a
    // panel parked off the stage) is neither painted nor copied, unless texts
    // are recorded, which lists it as it stands.
    if (look->draws() && (recording_ || !empty(room))) {
        // A flat opaque box needs no picture and no cache entry; a single colour fill does the
        // same. When see-through it still goes through a picture, because fill cannot blend.
        bool plain_rect = look->shape == platform::Shape::rect && look->line_width <= 0 && look->caption.empty() &&
                          look->glyph.empty() && look->symbol.empty() && look->art.empty();
        if (plain_rect && alpha >= 0.999) {
            // Moves from frame coordinates to the target's own: with a target starting at x = 50,
            // a box at 50 lands at 0. For the frame the offsets are 0 and the clip lies inside it,
            // which keeps the writes to owner_ in range.
            SDL_Rect dst = intersect(SDL_Rect{r.x - target.ox, r.y - target.oy, r.w, r.h},
                                     SDL_Rect{clip.x - target.ox, clip.y - target.oy, clip.w, clip.h});
            if (!empty(dst)) {
                if (recording_ && target.surface == frame_ && drawing_frame_)
                    for (int y = dst.y; y < dst.y + dst.h; ++y) {
                        std::fill_n(owner_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + dst.x, dst.w, layer_);
                        if (watching_ >= 0)
                            for (int x = dst.x; x < dst.x + dst.w; ++x) watched_px_[watching_].push_back(y * width_ + x);
                    }
                fill(dst, look->fill & 0xFFFFFF, target);
            }
        } else if (r.w > kMaxPicture || r.h > kMaxPicture) {
            // A picture this large would take hundreds of megabytes; such an
            // object is a data fault, so it is left out and named once.
            if (oversized_logged_.insert(o.name).second)
                platform::log_warn("render: \"" + o.name + "\" is too large to draw (" + std::to_string(r.w) + "x" +
                                   std::to_string(r.h) + " px); left out");
        } else {
            Picture& pic = look_picture(*look, r.w, r.h, text_scale);
            if (pic.surface) blit(pic.surface, pic.serial, r.x, r.y, alpha, clip, target);
            if (record) record_marks(o, pic.marks, r.x, r.y, r, room, 0);
            // A stopped clip can be stepped to its other frames (a dial's faces):
            // their texts must read in the same place.
            const platform::Clip* c = o.as_clip();
            if (record && c && !c->playing()) {
                // The entry just before this one is the look now showing, already recorded above.
                // With looks from frames 3 and 5 and the clip on 4, this points at 5: the base
                // look is recorded as frame 1, the look of 3 is skipped and that of 5 is recorded
                // as 5.
                auto shown = c->frame_looks.upper_bound(c->current_frame());
                if (!c->frame_looks.empty() && c->frame_looks.begin()->first > 1 && shown != c->frame_looks.begin())
                    record_marks(o, look_picture(c->look, r.w, r.h, text_scale).marks, r.x, r.y, r, room, 1);
                for (auto it = c->frame_looks.begin(); it != c->frame_looks.end(); ++it)
                    if (std::next(it) != shown)
                        record_marks(o, look_picture(it->second, r.w, r.h, text_scale).marks, r.x, r.y, r, room, it->first);
            }
        }
    }

    if (text && !text->text.empty()) {
        int size = std::max(4, static_cast<int>(std::lround(text->font_size * text_scale)));
        // A box of 8 pixels or less passes 0, which sets the text on unwrapped lines instead of
        // breaking it to a sliver.
        Picture& tp = text_picture(*text, size, r.w > 8 ? r.w : 0, r.h);
        SDL_Surface* pic = tp.surface;
        if (!pic) return;
        int x = r.x + 2;
        // When the picture is wider than its box the difference is negative and the text sticks
        // out evenly on both sides.
        if (text->align == platform::TextField::Align::centre) x = r.x + (r.w - pic->w) / 2;
        else if (text->align == platform::TextField::Align::right) x = r.x + r.w - pic->w - 2;
        blit(pic, tp.serial, x, r.y + 1, alpha, clip, target);
        if (record) record_marks(o, tp.marks, x, r.y + 1, r, room, 0);
    }
}

void Renderer::record_marks(const platform::DisplayObject& o, const std::vector<TextMark>& marks, int x, int y,
                            const SDL_Rect& rect, const SDL_Rect& box, int frame) {
    if (marks.empty()) return;
    std::string path = o.name;
    // The topmost object has no parent and is left out, so the path begins with its child, as in
    // room.desk.note.
    for (const platform::DisplayObject* p = o.parent(); p && p->parent(); p = p->parent()) path = p->name + "." + path;
    for (const auto& m : marks) {
        DrawnText t;
        t.object = path;
        t.text = m.text;
        t.pixel_size = m.pixel_size;
        // The marks are measured from the picture's corner; adding the place it was drawn at gives
        // frame coordinates.
        t.ink = SDL_Rect{m.ink.x + x, m.ink.y + y, m.ink.w, m.ink.h};
        t.rect = rect;
        t.box = box;
        t.broken_word = m.broken_word;
        t.frame = frame;
        texts_.push_back(std::move(t));
        // Kept in step with texts_, one layer for each text; find_covers uses the same index for
        // both.
        text_layers_.push_back(layer_);
    }
}

void Renderer::find_covers() {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        DrawnText& t = texts_[i];
        // Another frame's face stands with that frame's children, not these.
        if (t.frame) continue;
        const int layer = text_layers_[i];
        // Only the part of the letters' rectangle that can be seen, also cut to the frame so the
        // index into owner_ stays valid.
        SDL_Rect area = intersect(intersect(t.ink, t.box), SDL_Rect{0, 0, width_, height_});
        t.letter_px = area.w * area.h;
        std::unordered_map<int, int> by;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x) {
                int w = owner_[static_cast<std::size_t>(y) * width_ + x];
                // A higher layer was drawn later and so hides this spot. The text's own layer and
                // those beneath it do not count.
                if (w > layer) ++by[w];
            }
        // If layers 7 and 9 hold 30 and 50 of the pixels, covered_px is 80 and covered_by names
        // the object of layer 9 alone.
        int most = 0;
        for (const auto& [w, n] : by) {
            t.covered_px += n;
            if (n > most) {
                most = n;
                const platform::DisplayObject* o = layer_objects_[w];
                std::string path = o->name;
                for (const platform::DisplayObject* p = o->parent(); p && p->parent(); p = p->parent())
                    path = p->name + "." + path;
                t.covered_by = path;
            }
        }
    }
}

void Renderer::watch(const std::vector<const platform::DisplayObject*>& objects) {
    watched_.clear();
    // The size is read before the insert and a repeated object adds nothing, so the indexes run
    // from 0 without gaps and fit the vectors below. The pointers are kept and followed again in
    // find_part_covers, so the objects must outlive the recorded draws.
    for (const auto* o : objects) watched_.emplace(o, static_cast<int>(watched_.size()));
    watched_layers_.assign(watched_.size(), {});
    watched_px_.assign(watched_.size(), {});
    parts_.clear();
}

void Renderer::find_part_covers() {
    parts_.assign(watched_.size(), {});
    for (const auto& [o, i] : watched_) {
        DrawnPart& part = parts_[static_cast<std::size_t>(i)];
        part.object = o;
        auto& px = watched_px_[static_cast<std::size_t>(i)];
        // An object drawn twice notes the same pixel twice; sorting and dropping repeats makes
        // drawn_px a count of distinct pixels.
        std::sort(px.begin(), px.end());
        px.erase(std::unique(px.begin(), px.end()), px.end());
        part.drawn_px = static_cast<int>(px.size());
        const auto& own = watched_layers_[static_cast<std::size_t>(i)];
        std::unordered_map<const platform::DisplayObject*, int> by;
        for (int p : px) {
            const int w = owner_[static_cast<std::size_t>(p)];
            // Only what other objects hold at the end counts. The object's own layers are passed
            // over here, and the contains test next leaves out whatever is inside it, so its
            // children do not count as covers.
            if (w < 0 || std::find(own.begin(), own.end(), w) != own.end()) continue;
            const platform::DisplayObject* over = layer_objects_[static_cast<std::size_t>(w)];
            if (!o->contains(over)) ++by[over];
        }
        part.covered_by.assign(by.begin(), by.end());
        std::sort(part.covered_by.begin(), part.covered_by.end(),
                  [](const auto& a, const auto& b) { return a.second > b.second; });
    }
}

void Renderer::draw_glow(const platform::DisplayObject& o, const platform::GlowFilter& g, const Xf& parent,
                         const Xf& xf, double alpha, const SDL_Rect& clip, const Target& target, bool inner) {
    if (g.alpha <= 0 || g.strength <= 0) return;
    double scale = std::max(std::fabs(xf.sx), std::fabs(xf.sy));
    // Half the blur size, scaled to pixels, is the reach to each side: blur_x 10 at scale 2 gives
    // a radius of 10. At least 1, or box_pass would do nothing.
    int rx = std::max(1, static_cast<int>(std::lround(g.blur_x * scale / 2)));
    int ry = std::max(1, static_cast<int>(std::lround(g.blur_y * scale / 2)));
    int passes = std::clamp(g.quality, 1, 3);
    // Each pass spreads the shape by one more radius, so radii of 4 and 6 in two passes need 6 * 2
    // + 2 = 14 pixels around it; less would cut the glow off at a straight edge.
    int margin = std::max(rx, ry) * passes + 2;
    SDL_Rect body = to_pixels(xf.tx, xf.ty, xf.sx, xf.sy, o.local_bounds());
    if (empty(body)) return;
    // The clip is widened by the same margin because parts of the object just outside it still
    // glow into it. What lies farther off is not worth a surface.
    SDL_Rect area = intersect(SDL_Rect{body.x - margin, body.y - margin, body.w + 2 * margin, body.h + 2 * margin},
                              SDL_Rect{clip.x - margin, clip.y - margin, clip.w + 2 * margin, clip.h + 2 * margin});
    if (empty(area)) return;

    // The object's silhouette, drawn on its own.
    SDL_Surface* off = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!off) return;
    SDL_FillRect(off, nullptr, 0);
    // Takes the parent's transform, as draw_object applies the object's own. Effects are off,
    // otherwise the glow would call itself. The target is not the frame, so the pixels are in
    // place when this returns and can be read below.
    draw_object(o, parent, 1.0, area, Target{off, area.x, area.y}, false);

    const int n = area.w * area.h;
    std::vector<float> sil(n), v(n);
    SDL_LockSurface(off);
    for (int y = 0; y < area.h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<unsigned char*>(off->pixels) + y * off->pitch);
        for (int x = 0; x < area.w; ++x) sil[y * area.w + x] = (row[x] >> 24) / 255.0f;
    }
    // An inner glow blurs what is outside the shape, so it is strongest along the edge and fades
    // inwards; the later product with sil keeps it within the shape.
    for (int i = 0; i < n; ++i) v[i] = inner ? 1.0f - sil[i] : sil[i];
    for (int p = 0; p < passes; ++p) {
        box_pass(v, area.w, area.h, rx, true);
        box_pass(v, area.w, area.h, ry, false);
    }
    float strength = static_cast<float>(g.strength), ga = static_cast<float>(std::clamp(g.alpha, 0.0, 1.0));
    std::uint32_t rgb = g.colour & 0xFFFFFF;
    for (int y = 0; y < area.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(off->pixels) + y * off->pitch);
        for (int x = 0; x < area.w; ++x) {
            int i = y * area.w + x;
            // Strength is capped before the glow's own opacity applies: a blurred 0.3 at strength
            // 4 reaches 1, and with opacity 0.5 ends at 0.5. The result overwrites the silhouette,
            // so one surface serves both.
            float a = std::min(1.0f, v[i] * strength) * ga;
            if (inner) a *= sil[i];
            row[x] = (static_cast<std::uint32_t>(a * 255.0f + 0.5f) << 24) | rgb;
        }
    }
    SDL_UnlockSurface(off);
    SDL_SetSurfaceBlendMode(off, SDL_BLENDMODE_BLEND);
    // A fresh serial each time, so this step does not match last frame's and its rows are redrawn
    // whenever the glow is shown. Steps after it count as changed as well.
    blit(off, ++serials_, area.x, area.y, alpha, clip, target, false);
    // The listed step still needs the surface, so it is freed at the end of draw_list. On another
    // target it has been copied already.
    if (target.surface == frame_) frame_only_.push_back(off);
    else SDL_FreeSurface(off);
}

void Renderer::blit(SDL_Surface* pic, std::uint64_t serial, int x, int y, double alpha, const SDL_Rect& clip,
                    const Target& target, bool owned) {
    Op op;
    op.pic = pic;
    op.serial = serial;
    op.clip = SDL_Rect{clip.x - target.ox, clip.y - target.oy, clip.w, clip.h};
    op.alpha = static_cast<Uint8>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    // The mark is compared by address. A picture known to be opaque is copied without blending,
    // which is cheaper and looks the same at full opacity.
    op.blend = pic->userdata == kOpaqueMark && alpha >= 0.999 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    op.dst = SDL_Rect{x - target.ox, y - target.oy, pic->w, pic->h};
    const bool to_frame = target.surface == frame_ && drawing_frame_;
    // Drawing at once and recording both read pixels here. Otherwise the wait is left to
    // draw_list, so backdrop threads can work while the rest of the tree is listed.
    if (!to_frame || recording_) finish_paints();  // its pixels are read now
    if (owned && recording_ && to_frame) own_pixels(pic, op.dst, op.clip, alpha);
    if (!to_frame) {
        SDL_SetClipRect(target.surface, &op.clip);
        SDL_SetSurfaceAlphaMod(pic, op.alpha);
        SDL_SetSurfaceBlendMode(pic, op.blend);
        SDL_BlitSurface(pic, nullptr, target.surface, &op.dst);
        return;
    }
    // Steps that touch no pixel of the frame are dropped, so something moving out of sight causes
    // no repaint.
    op.area = intersect(intersect(op.dst, op.clip), SDL_Rect{0, 0, width_, height_});
    if (!empty(op.area)) ops_.push_back(op);
}

void Renderer::fill(const SDL_Rect& dst, std::uint32_t rgb, const Target& target) {
    const std::uint32_t c = SDL_MapRGBA(target.surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    if (target.surface != frame_) {
        // SDL_FillRect obeys the clip, and an earlier blit may have left a narrower one on this
        // surface; dst has been cut to size by the caller.
        SDL_SetClipRect(target.surface, nullptr);
        SDL_FillRect(target.surface, &dst, c);
        return;
    }
    // The serial is left at its default, and run() takes a serial of 0 to mean a plain fill.
    Op op;
    op.dst = dst;
    op.clip = SDL_Rect{0, 0, width_, height_};
    op.area = intersect(dst, op.clip);
    op.colour = c;
    if (!empty(op.area)) ops_.push_back(op);
}

// Compares serials and not surface pointers: the pointers are cleared after a frame and an address
// can be used again, while a new painting gets a new serial. The area is left out because it
// follows from dst and clip.
bool Renderer::Op::operator==(const Op& o) const {
    auto same = [](const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; };
    return serial == o.serial && colour == o.colour && alpha == o.alpha &&
           blend == o.blend && same(dst, o.dst) && same(clip, o.clip);
}

// One step into the frame, only within `rows` (whole output rows) when given:
// every row is drawn as a whole frame would draw it.
void Renderer::run(const Op& op, const SDL_Rect* rows) {
    if (op.serial == 0) {
        SDL_Rect r = rows ? intersect(op.area, *rows) : op.area;
        if (empty(r)) return;
        SDL_SetClipRect(frame_, nullptr);
        SDL_FillRect(frame_, &r, op.colour);
        return;
    }
    // Only the clip is narrowed; dst stays put, so a band takes the very pixels a full draw would
    // put there.
    SDL_Rect c = rows ? intersect(op.clip, *rows) : op.clip;
    if (empty(c) || empty(intersect(c, op.area))) return;
    SDL_SetClipRect(frame_, &c);
    // Opacity and blend mode belong to the surface, and one cached picture may serve several steps
    // with different values, so they are set before each copy.
    SDL_SetSurfaceAlphaMod(op.pic, op.alpha);
    SDL_SetSurfaceBlendMode(op.pic, op.blend);
    // SDL writes the clipped rectangle back into its argument. A copy keeps the step intact for
    // the next band and for the comparison with the next frame.
    SDL_Rect dst = op.dst;
    SDL_BlitSurface(op.pic, nullptr, frame_, &dst);
}

void Renderer::finish_paints() {
    for (auto& p : painting_) p->finish();
    // Ends only the paint jobs; the surfaces they filled stay with the picture cache.
    painting_.clear();
}

void Renderer::draw_list() {
    // Steps may hold backdrops whose threads are still writing, and all of them are about to be
    // read.
    finish_paints();
    // The steps both lists share from the start leave the same pixels; the
    // rows any later step of either touches are drawn again, whole, from the
    // first step (the background) up.
    std::size_t same = 0;
    if (shown_ok_)
        while (same < ops_.size() && same < shown_.size() && ops_[same] == shown_[same]) ++same;
    // With no usable last list, or a different first step, everything is run. Two equal lists fall
    // through both branches and leave the frame as it is.
    if (!shown_ok_ || same == 0) {
        for (const Op& op : ops_) run(op, nullptr);
    } else if (same < ops_.size() || same < shown_.size()) {
        std::vector<std::pair<int, int>> bands;
        // Both lists count: the new one for what appears, the old one for what has to be wiped
        // away. An item moving from rows 100-140 to 110-150 gives two bands that merge into
        // 100-150.
        for (const auto* list : {&ops_, &shown_})
            for (std::size_t i = same; i < list->size(); ++i) {
                const SDL_Rect& a = (*list)[i].area;
                bands.emplace_back(a.y, a.y + a.h);
            }
        std::sort(bands.begin(), bands.end());
        std::vector<std::pair<int, int>> merged;
        for (const auto& b : bands) {
            // Sorted by first row, so only the last merged band can meet the next. Joining them
            // also matters for the picture: a row run twice would blend see-through steps over
            // themselves.
            if (!merged.empty() && b.first <= merged.back().second) merged.back().second = std::max(merged.back().second, b.second);
            else merged.push_back(b);
        }
        for (const auto& [y0, y1] : merged) {
            const SDL_Rect rows{0, y0, width_, y1 - y0};
            for (const Op& op : ops_) run(op, &rows);
        }
    }
    SDL_SetClipRect(frame_, nullptr);
    // Glow surfaces last until here because several bands may have copied from the same one.
    for (SDL_Surface* s : frame_only_) SDL_FreeSurface(s);
    frame_only_.clear();
    for (Op& op : ops_) op.pic = nullptr;  // may be dropped from the cache before the next frame
    // This list becomes the one to compare with; the old one goes to ops_ and is emptied at the
    // next draw.
    shown_.swap(ops_);
    shown_ok_ = true;
}

// Marks the output pixels a picture mostly hides as drawn by the current object.
void Renderer::own_pixels(SDL_Surface* pic, const SDL_Rect& dst, const SDL_Rect& clip, double alpha) {
    SDL_Rect a = intersect(intersect(dst, clip), SDL_Rect{0, 0, width_, height_});
    if (empty(a) || pic->format->BytesPerPixel != 4) return;
    const std::uint32_t amask = pic->format->Amask;
    const int ashift = pic->format->Ashift;
    // A pixel counts when its opacity times the object's exceeds 128 of 255. At object opacity 0.5
    // the need is 256, more than any pixel has, so a half-faded object owns nothing. The floor of
    // 0.001 avoids dividing by zero.
    const double need = 128.0 / std::max(alpha, 1e-3);
    SDL_LockSurface(pic);
    for (int y = a.y; y < a.y + a.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(pic->pixels) +
                                                                 (y - dst.y) * pic->pitch);
        int* out = owner_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = a.x; x < a.x + a.w; ++x) {
            // A format without an alpha channel counts as solid throughout.
            double src = amask ? static_cast<double>((row[x - dst.x] & amask) >> ashift) : 255.0;
            if (src > need) {
                out[x] = layer_;
                if (watching_ >= 0) watched_px_[watching_].push_back(y * width_ + x);
            }
        }
    }
    SDL_UnlockSurface(pic);
}

namespace {

// Answers false for formats it cannot judge; the picture is then blended, which is slower but
// gives the same result.
bool fully_opaque(SDL_Surface* s) {
    if (s->format->BytesPerPixel != 4 || !s->format->Amask) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & s->format->Amask) != s->format->Amask) return false;
    }
    return true;
}

// Picture-cache keys are the fields' bytes (sizes rounded as drawn), built in
// a reused buffer: no formatted printing per object per frame.
template <typename T>
void put_raw(std::string& key, T v) {
    // Takes the value's bytes as they lie in memory, so it suits plain numbers without padding,
    // and the keys mean something only within this process.
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void put_text(std::string& key, const std::string& s) {
    // The length goes first so neighbouring fields cannot run together: symbol ab with glyph c
    // would otherwise match symbol a with glyph bc.
    put_raw(key, static_cast<std::uint32_t>(s.size()));
    key += s;
}
// Values that differ by less than can be seen share a picture: text scales 1 and 1.0004 both
// become 1000.
long long rounded(double v, double scale) { return std::llround(v * scale); }

}  // namespace

Renderer::Picture& Renderer::look_picture(const platform::Look& look, int w, int h, double text_scale) {
    std::string& key = key_;
    key.clear();
    // Looks and texts share one map; the first letter keeps their keys apart.
    key += 'L';
    put_raw(key, static_cast<int>(look.shape));
    put_raw(key, look.fill);
    put_raw(key, look.line);
    put_raw(key, rounded(look.line_width, 100));
    put_raw(key, rounded(look.caption_size, 10));
    put_raw(key, look.caption_colour);
    put_raw(key, w);
    put_raw(key, h);
    put_raw(key, rounded(text_scale, 1000));
    put_text(key, look.symbol);
    put_text(key, look.glyph);
    put_text(key, look.caption);
    // These fields join the key only for looks with art or a backdrop, so that a change in them
    // does not make a second copy of a look that has neither.
    if (!look.art.empty() || look.shape == platform::Shape::backdrop) {
        put_text(key, look.art);
        // No tint needs a value of its own; one with the top byte set cannot be mistaken for a
        // 24-bit black.
        put_raw(key, look.tinted ? look.tint : 0xFF000000u);
        put_raw(key, static_cast<int>(look.stand));
        put_raw(key, look.floor);
        put_raw(key, look.skirting);
        put_raw(key, rounded(look.floor_y, 100));
        put_raw(key, rounded(look.light, 1000));
    }
    auto& pic = pictures_[key];
    // A new entry starts without a surface and so is painted here. One whose painting failed looks
    // the same and is tried again when next asked for.
    if (!pic.surface) {
        pic.marks.clear();
        bool opaque = false;
        if (backdrop_alone(look)) {
            // The costliest picture is painted while the rest of the frame is listed.
            painting_.push_back(std::make_unique<BackdropPaint>(look, w, h, text_scale));
            pic.surface = painting_.back()->surface();
            // Set without looking, since the threads may still be writing. It also makes the test
            // below stop before fully_opaque, which would read the unfinished pixels.
            opaque = true;
        } else {
            pic.surface = paint_look(look, w, h, text_scale, fonts_, &pic.marks, &opaque);
        }
        // A new number for each painting, by which draw_list sees that the pixels changed even
        // where place and size did not.
        pic.serial = ++serials_;
        // A backdrop covers its whole box: drawn as a plain copy, not blended.
        if (pic.surface && look.shape == platform::Shape::backdrop && (opaque || fully_opaque(pic.surface)))
            pic.surface->userdata = const_cast<char*>(kOpaqueMark);
        if (pic.surface) cached_bytes_ += static_cast<std::size_t>(pic.surface->pitch) * pic.surface->h;
    }
    pic.used = frame_no_;
    return pic;
}

Renderer::Picture& Renderer::text_picture(const platform::TextField& t, int size, int wrap, int box_h) {
    std::string& key = key_;
    key.clear();
    key += 'T';
    put_raw(key, size);
    put_raw(key, t.bold);
    put_raw(key, t.colour);
    put_raw(key, static_cast<int>(t.align));
    put_raw(key, wrap);
    put_raw(key, box_h);
    // Judged by the size in stage units, not in pixels, so resizing the window does not switch a
    // title's face. It is part of the key because two fields can reach the same pixel size from
    // different font sizes.
    const bool display = t.bold && t.font_size >= kDisplayTitle;
    put_raw(key, display);
    put_text(key, t.text);
    auto& pic = pictures_[key];
    if (!pic.surface) {
        // Lives to the end of this block, so it spans both the painting and the measuring with
        // fonts_ below.
        FontBook::Display face(fonts_, display);
        // Text that wraps to more lines than its box holds is set smaller
        // (down to 60 %) rather than spilling over what lies below it.
        int s = size;
        pic.surface = paint_text(t.text, s, t.bold, t.colour, wrap, static_cast<int>(t.align), fonts_);
        // A box 40 high allows 40 * 1.2 + 2 = 50 pixels. From size 20 the steps are 18, 16, 14 and
        // 12, where the floor of 20 * 6 / 10 ends the loop; text still too tall at that size is
        // kept. Each step is smaller than the last while s is above 8, so the loop ends.
        while (pic.surface && wrap > 0 && box_h > 0 && pic.surface->h > box_h * 1.2 + 2 && s > std::max(8, size * 6 / 10)) {
            SDL_FreeSurface(pic.surface);
            s = std::max(8, s * 9 / 10);
            pic.surface = paint_text(t.text, s, t.bold, t.colour, wrap, static_cast<int>(t.align), fonts_);
        }
        pic.serial = ++serials_;
        // Measured at s, the size after shrinking, so broken_word tells of the text as it was
        // really set.
        TTF_Font* f = fonts_.font(s, t.bold, 0, t.text);
        pic.marks = {TextMark{t.text, s, ink_bounds(pic.surface), wrap > 0 && f && widest_word(f, t.text) > wrap}};
        if (pic.surface) cached_bytes_ += static_cast<std::size_t>(pic.surface->pitch) * pic.surface->h;
    }
    pic.used = frame_no_;
    return pic;
}

void Renderer::sweep() {
    // Pictures unseen for four seconds go; a flying item or a ticking clock
    // makes a new picture each frame, so the cache must not keep them all.
    // Past its byte budget (a large window's room pictures are big), what
    // this frame did not draw goes at once: a room left is painted again
    // when it is entered again.
    const bool over = cached_bytes_ > kCacheBytes;
    // Within budget the walk over the whole cache is made only every 30 frames, or once 4096
    // pictures have piled up.
    if (!over && frame_no_ % 30 != 0 && pictures_.size() < 4096) return;
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        const std::uint64_t age = frame_no_ - it->second.used;
        // Age 0 means drawn this frame. Those pictures stay even if they alone exceed the budget,
        // or they would be painted anew each frame. Entries without a surface go as well, so
        // failures do not pile up.
        if (age > 120 || !it->second.surface || (over && age > 0)) {
            if (it->second.surface)
                cached_bytes_ -= std::min(cached_bytes_, static_cast<std::size_t>(it->second.surface->pitch) *
                                                             it->second.surface->h);
            SDL_FreeSurface(it->second.surface);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Gives 0 outside the frame, which is also the value of black, so a caller who must tell them
// apart has to check the range first. The frame has no alpha, so the top byte is masked off.
std::uint32_t Renderer::pixel(int x, int y) const {
    if (!frame_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(frame_->pixels) + y * frame_->pitch);
    return row[x] & 0xFFFFFF;
}

// Writes the frame as the last draw left it; nothing is drawn here.
bool Renderer::save_png(const std::string& path) const {
    if (!frame_) return false;
    if (IMG_SavePNG(frame_, path.c_str()) != 0) {
        platform::log_error("screenshot: cannot write " + path + ": " + IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace app
