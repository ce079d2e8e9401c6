#pragma once
// The fonts the front end draws text with (DejaVu from the system's font
// folder), opened once per pixel size, weight and outline width.
#include <map>
#include <string>
#include <tuple>

#include <SDL2/SDL_ttf.h>

namespace app {

inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";

class FontBook {
public:
    FontBook();
    ~FontBook();
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    // Null when the font file cannot be opened (logged once; text is then left out).
    TTF_Font* font(int pixel_size, bool bold, int outline = 0);

private:
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    bool missing_logged_ = false;
    bool ttf_ok_ = false;
};

}  // namespace app
