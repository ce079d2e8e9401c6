#include "app/render/font_book.h"

#include <algorithm>
#include <fstream>
#include <map>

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

namespace {

// A font file's bytes, read once for the process: every size of a face is
// opened from memory instead of reading the file again, piece by piece.
// Empty when the file cannot be read whole (it is then opened as a file).
const std::string& font_bytes(const std::string& path) {
    static std::map<std::string, std::string> files;
    auto [it, added] = files.try_emplace(path);
    if (added) {
        constexpr std::streamoff kMaxFontBytes = 32 << 20;
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
        if (size > 0 && size <= kMaxFontBytes) {
            it->second.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            if (!in.read(it->second.data(), size)) it->second.clear();
        }
    }
    return it->second;
}

}  // namespace

TTF_Font* FontBook::open(const std::string& path, int pixel_size, int outline) {
    const std::string& bytes = font_bytes(path);
    TTF_Font* f = nullptr;
    if (bytes.empty()) {
        f = TTF_OpenFont(path.c_str(), pixel_size);
    } else if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))) {
        f = TTF_OpenFontRW(rw, 1, pixel_size);
    }
    if (f) {
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        if (outline > 0) TTF_SetFontOutline(f, outline);
    }
    return f;
}

bool FontBook::display_covers(TTF_Font* f, std::string_view text) const {
    // UTF-8 decoded by hand for the check only; a malformed byte counts as
    // not covered, and DejaVu (which SDL_ttf reads the same way) sets it.
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0;
        int n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        i += n;
        if (cp == '\n' || cp == '\r' || cp == '\t') continue;
        if (!TTF_GlyphIsProvided32(f, cp)) return false;
    }
    return true;
}

bool FontBook::has_display_face() {
    Display on(*this, true);
    font(16, true);
    return ttf_ok_ && !display_missing_;
}

TTF_Font* FontBook::font(int pixel_size, bool bold, int outline, std::string_view text) {
    if (!ttf_ok_) return nullptr;
    pixel_size = std::clamp(pixel_size, 4, 400);
    if (bold && display_ && !display_missing_) {
        auto key = std::make_tuple(pixel_size, 2, outline);
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            TTF_Font* f = open(kDisplayFont, pixel_size, outline);
            if (!f) {
                platform::log_info(std::string("text: no display font ") + kDisplayFont +
                                   " (install fonts-quicksand); bold text is set in DejaVu Bold");
                display_missing_ = true;
            }
            it = fonts_.emplace(key, f).first;
        }
        if (it->second && display_covers(it->second, text)) return it->second;
    }
    auto key = std::make_tuple(pixel_size, bold ? 1 : 0, outline);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    std::string path = std::string(kFontDir) + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    TTF_Font* f = open(path, pixel_size, outline);
    if (!f && !missing_logged_) {
        platform::log_error("text: cannot open font " + path + ": " + TTF_GetError() +
                            " (install fonts-dejavu-core); text is left out");
        missing_logged_ = true;
    }
    fonts_[key] = f;
    return f;
}

}  // namespace app
