#pragma once
// The art-set pictures the build ships (<data dir>/pictures/<set>/<icon>.svg),
// read on first use, checked, and rasterised on demand at any pixel size.
//
// - A picture is read and checked once; a missing or refused one is logged
//   once and answers null from then on, so the caller draws its fallback.
// - raster() fits the picture's content (its visible pixels, not its padded
//   view box) into a box, keeping its aspect; the caller places it.
// - A tint moves the picture's main hue to the tint's colour, keeping its
//   light and shade and every other hue (knobs, glints); a silhouette
//   ("game/") takes the tint as its one colour.
// The renderer caches what it composes from these rasters, so a picture is
// rasterised once per size it is drawn at.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <SDL2/SDL.h>

namespace app {

class PictureBook {
public:
    // Largest picture file read, and largest raster side made.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;
    static constexpr int kMaxSide = 4096;

    // The folder of the shipped pictures (the build's data folder by default).
    static void set_folder(std::string folder);
    static const std::string& folder();

    // One book for the process: pictures are shared by every renderer.
    static PictureBook& shared();

    struct Raster {
        SDL_Surface* surface = nullptr;  // ARGB8888, straight alpha; the caller owns it
        // Where the content lies in the surface (the part to fit in the box).
        SDL_Rect content{};
    };
    // The picture `name` ("fluent/key") with its content about `w` by `h`
    // pixels at most (aspect kept); null surface when the picture cannot be drawn.
    Raster raster(const std::string& name, int w, int h, std::optional<std::uint32_t> tint);

    // Whether the picture is present and passed its checks (reads it if needed).
    bool available(const std::string& name);

    // Forgets every picture read (a level left); they are read again when drawn.
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        bool ok = false;
        std::string svg;
        bool silhouette = false;       // drawn in one colour (currentColor)
        double fx = 0, fy = 0, fw = 1, fh = 1;  // content box as a part of the view box
        double vw = 1, vh = 1;         // the view box's aspect (width, height)
        double hue = 0, sat = 0, light = 0;  // main colour of the picture (HSL)
        bool has_main = false;
    };
    Entry& entry(const std::string& name);
    static SDL_Surface* rasterise(const std::string& svg, int w, int h);

    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace app
