#pragma once
// The fonts the front end draws text with, opened once per pixel size, weight
// and outline width: DejaVu from the system's font folder, and a rounded
// display face (Quicksand Bold) for the bold texts of headings and buttons
// (see kDisplayTitle, kDisplayCaption): the menus and a level's own screens.
// Room texts, clues and glyphs stay in DejaVu, which the levels are laid
// out for. A text with a letter the display face lacks, or a system without
// that face, is set in DejaVu Bold.
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <SDL2/SDL_ttf.h>

namespace app {

inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
inline constexpr const char* kDisplayFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";

// Design sizes (stage units) from which bold texts take the display face:
// text fields (titles) and look captions (buttons).
inline constexpr double kDisplayTitle = 22;
inline constexpr double kDisplayCaption = 17;

class FontBook {
public:
    FontBook();
    ~FontBook();
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    // The font to set `text` in. Null when no font file can be opened
    // (logged once; text is then left out).
    TTF_Font* font(int pixel_size, bool bold, int outline = 0, std::string_view text = {});

    // Whether the display face was found (false: bold text is DejaVu Bold).
    bool has_display_face();

    // While a Display lives, bold fonts asked for are the display face.
    class Display {
    public:
        Display(FontBook& b, bool on) : b_(b), was_(b.display_) { b.display_ = on; }
        ~Display() { b_.display_ = was_; }
        Display(const Display&) = delete;
        Display& operator=(const Display&) = delete;

    private:
        FontBook& b_;
        bool was_;
    };

private:
    TTF_Font* open(const std::string& path, int pixel_size, int outline);
    bool display_covers(TTF_Font* f, std::string_view text) const;

    // Key: pixel size, face (0 regular, 1 bold, 2 display), outline.
    std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
    bool missing_logged_ = false;
    bool display_missing_ = false;
    bool display_ = false;
    bool ttf_ok_ = false;
};

}  // namespace app
