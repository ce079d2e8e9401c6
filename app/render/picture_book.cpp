/*
 * Finds SVG pictures by name, checks them and rasterises them at the size a caller needs. raster()
 * asks entry() for a picture's record; the first request reads the file under a size cap, has it
 * checked, then paints it once at 128 pixels to learn where its content lies and what its main hue
 * is. Later requests reuse that record, failed ones included, and only rasterise and recolour.
 * Records are keyed by name alone and kept in one process-wide book, so a change of folder has to
 * clear them.
 */
#include "app/render/picture_book.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include <SDL2/SDL_image.h>
#include <sys/stat.h>

#include "app/render/look_painter.h"
#include "engine/picture_check.h"
#include "platform/log.h"

namespace app {
namespace {

// Made on first use and handed out by reference, so set_folder writes straight into it and
// folder() reads the same string.
std::string& folder_slot() {
    static std::string f = ESCAPE_DATA_DIR "/pictures";
    return f;
}

struct Hsl {
    double h = 0, s = 0, l = 0;
};

// Takes channels from 0 to 1 and gives the hue in degrees, saturation and lightness from 0 to 1.
// Orange (1, 0.5, 0) has d = 1 and l = 0.5, so s = 1 and h = 0.5 * 60 = 30. Greys return early
// with hue and saturation 0, which also avoids dividing by d = 0.
Hsl to_hsl(double r, double g, double b) {
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl o;
    o.l = (mx + mn) / 2;
    double d = mx - mn;
    if (d < 1e-6) return o;
    o.s = o.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // With red largest and more blue than green the quotient is negative; adding 6 turns it into
    // the last sixth of the circle, so (1, 0, 0.5) gives 5.5 * 60 = 330.
    if (mx == r) o.h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) o.h = (b - r) / d + 2;
    else o.h = (r - g) / d + 4;
    o.h *= 60;
    return o;
}

// One channel of a colour, with t as a part of a full turn: it climbs from p to q in the first
// sixth, stays at q up to a half, falls back to p by two thirds and rests there. One wrap either
// way is enough, because callers shift a hue of 0 to 1 by a third at most.
double hue_part(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// The reverse of to_hsl. Hue 30, s = 1, l = 0.5 gives q = 1 and p = 0; red is read at 5/12 (1),
// green at 1/12 (0.5) and blue at 3/4 after the wrap (0), which is the orange again.
void from_hsl(const Hsl& c, double& r, double& g, double& b) {
    if (c.s <= 1e-6) {
        r = g = b = c.l;
        return;
    }
    double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    double p = 2 * c.l - q;
    double h = c.h / 360;
    r = hue_part(p, q, h + 1.0 / 3);
    g = hue_part(p, q, h);
    b = hue_part(p, q, h - 1.0 / 3);
}

// The shorter way round the circle: 350 and 10 differ by 340, so the answer is 20. Both hues must
// lie between 0 and 360.
double hue_distance(double a, double b) {
    double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

// Reads a whole file of at most `cap` bytes; false when missing, not a
// regular file, too large or unreadable (`why` says which).
bool read_capped(const std::string& path, std::size_t cap, std::string& out, std::string& why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        why = "missing";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    // Checked before the buffer is sized, so a huge file costs no memory.
    if (static_cast<std::size_t>(st.st_size) > cap) {
        why = "larger than " + std::to_string(cap / 1024) + " KB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be read";
        return false;
    }
    out.assign(static_cast<std::size_t>(st.st_size), '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    // The size came from stat, before the file was opened. A short read means it shrank since, and
    // a byte left over means it grew. Here out already holds what was read, so callers must go by
    // the result.
    if (in.gcount() != static_cast<std::streamsize>(out.size()) || in.peek() != EOF) {
        why = "changed while read";
        return false;
    }
    return true;
}

// An ARGB8888 copy of what SDL_image made (it may give any 32-bit layout).
SDL_Surface* as_argb(SDL_Surface* s) {
    // Takes over s and frees it even when the conversion fails; the caller owns only what is
    // returned.
    if (!s) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return out;
}

}  // namespace

// The records do not say which folder they came from, so without the clear a picture already read
// would go on being drawn from the old one.
void PictureBook::set_folder(std::string folder) {
    folder_slot() = std::move(folder);
    shared().clear();
}
const std::string& PictureBook::folder() { return folder_slot(); }

PictureBook& PictureBook::shared() {
    static PictureBook book;
    return book;
}

bool PictureBook::available(const std::string& name) { return entry(name).ok; }

SDL_Surface* PictureBook::rasterise(const std::string& svg, int w, int h) {
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    // The stream reads svg's own bytes without copying them, so svg must stay alive until the
    // close below. The SVG loader leaves the stream open, hence the explicit close.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return as_argb(s);
}

PictureBook::Entry& PictureBook::entry(const std::string& name) {
    auto it = entries_.find(name);
    if (it != entries_.end()) return it->second;
    // A level names a few dozen pictures; a runaway caller must not grow this without end.
    if (entries_.size() >= 2048) entries_.clear();
    // The record goes into the map before any check, with ok still false, so each early return
    // below leaves a remembered failure and the file is not tried again. The reference holds until
    // the map is cleared, which a later call for a new name may do.
    Entry& e = entries_[name];
    const auto slash = name.find('/');
    if (slash == std::string::npos) return e;
    const std::string path = folder() + "/" + name + ".svg";
    std::string why;
    if (!read_capped(path, kMaxFileBytes, e.svg, why)) {
        platform::log_warn("picture " + name + ": " + path + " " + why + "; drawn as a plain shape");
        return e;
    }
    // Must come before the first rasterise, so that the SVG renderer is given only text that
    // passed. A refused picture's text is dropped to free its memory.
    if (!engine::check_picture(e.svg, &why)) {
        platform::log_warn("picture " + name + ": refused (" + why + "); drawn as a plain shape");
        e.svg.clear();
        return e;
    }
    e.silhouette = e.svg.find("currentColor") != std::string::npos;
    // Measure once at a modest size: the view box's aspect, where the content
    // lies in it, and the picture's main colour.
    constexpr int kProbe = 128;
    SDL_Surface* probe = rasterise(e.svg, kProbe, kProbe);
    if (!probe || probe->w < 1 || probe->h < 1) {
        if (probe) SDL_FreeSurface(probe);
        platform::log_warn("picture " + name + ": the renderer draws nothing of it (" + IMG_GetError() +
                           "); drawn as a plain shape");
        e.svg.clear();
        return e;
    }
    // Taken from the surface that was made, not from the 128 by 128 asked for, since the picture's
    // own shape decides its sides.
    e.vw = probe->w;
    e.vh = probe->h;
    // A pixel counts as content from this opacity up (0.08 of full).
    constexpr int kContentAlpha = 21;
    const SDL_Rect ink = ink_bounds(probe, kContentAlpha);
    if (ink.w <= 0) {
        SDL_FreeSurface(probe);
        platform::log_warn("picture " + name + ": nothing visible in it; drawn as a plain shape");
        e.svg.clear();
        return e;
    }
    // Kept as fractions so they hold at any raster size: ink from x = 32, 64 wide, on a 128 wide
    // probe gives fx = 0.25 and fw = 0.5.
    e.fx = ink.x / e.vw, e.fy = ink.y / e.vh, e.fw = ink.w / e.vw, e.fh = ink.h / e.vh;
    // The main colour: the busiest hue of the saturated pixels, then the mean
    // of those near it. Each content pixel is decoded once.
    struct Seen {
        double a;
        Hsl c;
    };
    std::vector<Seen> seen;
    seen.reserve(static_cast<std::size_t>(ink.w) * ink.h);
    std::array<double, 36> bins{};
    SDL_LockSurface(probe);
    for (int y = 0; y < probe->h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(probe->pixels) +
                                                                 y * probe->pitch);
        for (int x = 0; x < probe->w; ++x) {
            std::uint32_t p = row[x];
            double a = (p >> 24) / 255.0;
            // The same cut as kContentAlpha: 20/255 is just under 0.08 and 21/255 just over.
            if (a < 0.08) continue;
            Hsl c = to_hsl(((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0);
            // Ten degrees to a bin, weighted by opacity so soft edges count less; the remainder
            // folds a hue of 360 into bin 0. Very dark and very light pixels have no vote here,
            // but if saturated they still join the means below.
            if (c.s > 0.2 && c.l > 0.1 && c.l < 0.92) bins[static_cast<std::size_t>(c.h / 10) % 36] += a;
            if (c.s > 0.2) seen.push_back({a, c});
        }
    }
    SDL_UnlockSurface(probe);
    SDL_FreeSurface(probe);
    const auto main_bin = static_cast<std::size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    if (bins[main_bin] > 0) {
        double sx = 0, sy = 0, ss = 0, sl = 0, n = 0;
        const double centre = main_bin * 10.0 + 5;
        for (const auto& [a, c] : seen) {
            // Reaches 10 degrees past each side of the bin, so a hue that straddles two bins is
            // averaged whole. Bin 0 has its centre at 5 and takes hues from 350 through 0 to 20.
            if (hue_distance(c.h, centre) > 15) continue;
            // Hues are averaged as directions, since a plain mean of 350 and 10 would give 180
            // instead of 0. atan2 may answer below zero, so a turn is added and the result
            // wrapped.
            sx += a * std::cos(c.h * M_PI / 180), sy += a * std::sin(c.h * M_PI / 180);
            ss += a * c.s, sl += a * c.l, n += a;
        }
        if (n > 0) {
            e.hue = std::fmod(std::atan2(sy, sx) * 180 / M_PI + 360, 360);
            e.sat = ss / n;
            e.light = sl / n;
            e.has_main = true;
        }
    }
    e.ok = true;
    return e;
}

PictureBook::Raster PictureBook::raster(const std::string& name, int w, int h, std::optional<std::uint32_t> tint) {
    Raster out;
    Entry& e = entry(name);
    if (!e.ok || w < 1 || h < 1) return out;
    // Scale so that the content, not the padded view box, fills w x h.
    const double k = std::min(w / (e.fw * e.vw), h / (e.fh * e.vh));
    int full_w = std::max(1, static_cast<int>(std::lround(e.vw * k)));
    int full_h = std::max(1, static_cast<int>(std::lround(e.vh * k)));
    // Refused here because rasterise would quietly clamp the sides and give content smaller than
    // asked. Small content in a wide margin can reach this limit even for a modest box.
    if (full_w > kMaxSide || full_h > kMaxSide) return out;
    std::string svg_tinted;
    const std::string* svg = &e.svg;
    if (e.silhouette) {
        char hex[8];
        // The mask keeps the number to six digits, so with the hash and the closing zero it fills
        // hex exactly.
        std::snprintf(hex, sizeof hex, "#%06x", tint.value_or(0x202020) & 0xFFFFFFu);
        svg_tinted = e.svg;
        for (std::size_t at = 0; (at = svg_tinted.find("currentColor", at)) != std::string::npos;)
            svg_tinted.replace(at, 12, hex);
        svg = &svg_tinted;
    }
    SDL_Surface* s = rasterise(*svg, full_w, full_h);
    if (!s) return out;
    if (tint && !e.silhouette && e.has_main) {
        const double tr = ((*tint >> 16) & 255) / 255.0, tg = ((*tint >> 8) & 255) / 255.0, tb = (*tint & 255) / 255.0;
        const Hsl t = to_hsl(tr, tg, tb);
        auto tinted = [&](std::uint32_t rgb) {
            Hsl c = to_hsl(((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
            // Greys and hues more than 28 degrees from the main one stay as they are. For the
            // rest, with a main tone of s 0.8, l 0.5 and a tint of s 0.6, l 0.4, a pixel of s 0.4,
            // l 0.7 becomes s 0.3, l 0.6 in the tint's hue.
            if (c.s < 0.12 || hue_distance(c.h, e.hue) > 28) return rgb;
            // The main tone becomes the tint exactly; lighter and darker
            // tones of it keep their distance from it.
            Hsl n{t.h, std::clamp(e.sat > 0 ? t.s * c.s / e.sat : t.s, 0.0, 1.0),
                  std::clamp(t.l + (c.l - e.light), 0.0, 1.0)};
            double r, g, b;
            from_hsl(n, r, g, b);
            return (static_cast<std::uint32_t>(std::lround(r * 255)) << 16) |
                   (static_cast<std::uint32_t>(std::lround(g * 255)) << 8) |
                   static_cast<std::uint32_t>(std::lround(b * 255));
        };
        // A flat picture repeats few colours: each is converted once (a
        // small table by colour; a clash converts again).
        struct Seen {
            // No 24-bit colour equals this start value, so an unused slot cannot pass for a match.
            std::uint32_t from = 0xFFFFFFFFu, to = 0;
        };
        std::vector<Seen> seen(4096);
        SDL_LockSurface(s);
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x) {
                const std::uint32_t p = row[x];
                if ((p >> 24) == 0) continue;
                const std::uint32_t rgb = p & 0xFFFFFFu;
                // The product wraps at 32 bits and its top 12 bits pick the slot, so the index
                // stays within the 4096 entries.
                Seen& slot = seen[(rgb * 2654435761u) >> 20];
                if (slot.from != rgb) slot = {rgb, tinted(rgb)};
                row[x] = (p & 0xFF000000u) | slot.to;
            }
        }
        SDL_UnlockSurface(s);
    }
    out.surface = s;
    // Measured on the surface actually made. The corner rounds down and the size rounds up so
    // faint edges are kept; the two lines after this pull the box back inside the surface.
    out.content = {static_cast<int>(std::floor(e.fx * s->w)), static_cast<int>(std::floor(e.fy * s->h)),
                   std::max(1, static_cast<int>(std::ceil(e.fw * s->w))),
                   std::max(1, static_cast<int>(std::ceil(e.fh * s->h)))};
    out.content.w = std::min(out.content.w, s->w - out.content.x);
    out.content.h = std::min(out.content.h, s->h - out.content.y);
    return out;
}

}  // namespace app
