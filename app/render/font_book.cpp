#include "app/render/font_book.h"

#include <algorithm>

#include "platform/log.h"

namespace app {

FontBook::FontBook() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        platform::log_error(std::string("text: cannot start the font library: ") + TTF_GetError());
        return;
    }
    ttf_ok_ = true;
}

FontBook::~FontBook() {
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    // TTF_Quit is left to process exit: other font books may still be open.
}

TTF_Font* FontBook::font(int pixel_size, bool bold, int outline) {
    if (!ttf_ok_) return nullptr;
    pixel_size = std::clamp(pixel_size, 4, 400);
    auto key = std::make_tuple(pixel_size, bold, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string path = std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixel_size);
    if (!f) {
        if (!missing_logged_)
            platform::log_error("text: cannot open font " + path + ": " + TTF_GetError() +
                                " (install fonts-dejavu-core); text is left out");
        missing_logged_ = true;
    } else {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    fonts_[key] = f;
    return f;
}

}  // namespace app
