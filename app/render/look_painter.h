#pragma once
// Paints one platform::Look into a picture of a given pixel size: the shape,
// the item art of its family, its button symbol, glyph and caption. Pictures
// are painted once and cached by the renderer, so this may take its time.
#include <string>
#include <thread>
#include <vector>

#include <SDL2/SDL.h>

#include "app/render/font_book.h"
#include "platform/look.h"

namespace app {

// Where a look's caption or glyph was set: for checks of what a player can read.
struct TextMark {
    std::string text;
    int pixel_size = 0;     // the size the letters were set at, after any shrinking
    SDL_Rect ink{};         // the letters' extent in the picture, before cutting to its edges
    bool broken_word = false;  // a word too wide for its line was split
};

// The width in pixels of the widest word of a text (words split at spaces and line breaks).
int widest_word(TTF_Font* f, const std::string& text);

// The smallest rectangle holding every pixel of a picture with at least
// `min_alpha` opacity (0-255; by default leaving out the faint edges of
// letters), or {0,0,0,0} if none.
SDL_Rect ink_bounds(SDL_Surface* s, int min_alpha = 64);

// A new ARGB8888 surface (straight alpha) of w by h pixels; the caller owns it.
// text_scale converts the look's caption size from stage units to pixels.
// With `marks`, every caption and glyph set is listed there; with `opaque`,
// whether every pixel is known to be opaque (a backdrop).
SDL_Surface* paint_look(const platform::Look& look, int w, int h, double text_scale, FontBook& fonts,
                        std::vector<TextMark>* marks = nullptr, bool* opaque = nullptr);

// A text picture (straight alpha), or null for empty text or no font.
// wrap_px > 0 wraps lines to that width, aligned per `align` (0 left, 1 centre, 2 right).
SDL_Surface* paint_text(const std::string& text, int pixel_size, bool bold, std::uint32_t colour,
                        int wrap_px, int align, FontBook& fonts);

bool is_known_symbol(const std::string& name);

// A backdrop with nothing over it (no picture, symbol, glyph or caption).
bool backdrop_alone(const platform::Look& look);

// Paints such a look as paint_look would, on threads of its own while the
// caller goes on; its pixels may be read once finish() has returned.
class BackdropPaint {
public:
    BackdropPaint(const platform::Look& look, int w, int h, double text_scale);
    ~BackdropPaint();  // waits for the paint
    BackdropPaint(const BackdropPaint&) = delete;
    BackdropPaint& operator=(const BackdropPaint&) = delete;
    // The surface being painted (the caller owns it from the start); null if none could be made.
    SDL_Surface* surface() const { return surface_; }
    void finish();

private:
    platform::Look look_;  // the threads' own copy
    SDL_Surface* surface_ = nullptr;
    std::vector<std::thread> threads_;
};

}  // namespace app
