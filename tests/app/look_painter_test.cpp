// The look vocabulary on screen: every item family and button symbol has a
// picture of its own, and unknown names still draw something readable.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/render/font_book.h"
#include "app/render/look_painter.h"
#include "platform/log.h"
#include "platform/look.h"

namespace {

using platform::Look;
using platform::Shape;

// Alpha of every pixel: the silhouette, which is what tells pictures apart.
std::vector<int> silhouette(SDL_Surface* s) {
    std::vector<int> out;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) out.push_back(static_cast<int>(row[x] >> 24));
    }
    SDL_UnlockSurface(s);
    return out;
}

int differing(const std::vector<int>& a, const std::vector<int>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += std::abs(a[i] - b[i]) > 64;
    return n;
}

int covered(const std::vector<int>& a) {
    int n = 0;
    for (int v : a) n += v > 64;
    return n;
}

void expect_all_distinct(const std::map<std::string, std::vector<int>>& pics, int min_diff) {
    for (auto a = pics.begin(); a != pics.end(); ++a) {
        EXPECT_GT(covered(a->second), 300) << a->first << " draws almost nothing";
        for (auto b = std::next(a); b != pics.end(); ++b)
            EXPECT_GT(differing(a->second, b->second), min_diff) << a->first << " looks like " << b->first;
    }
}

TEST(LookPainter, EveryItemFamilyHasAPictureOfItsOwn) {
    app::FontBook fonts;
    std::map<std::string, std::vector<int>> pics;
    for (const char* f : platform::kIconFamilies) {
        EXPECT_TRUE(app::is_known_family(f)) << f;
        Look l;
        l.shape = Shape::icon;
        l.family = f;
        l.fill = 0xC08040;
        SDL_Surface* s = app::paint_look(l, 80, 80, 1.0, fonts);
        ASSERT_NE(s, nullptr);
        pics[f] = silhouette(s);
        SDL_FreeSurface(s);
    }
    expect_all_distinct(pics, 150);
}

TEST(LookPainter, EveryButtonSymbolHasAPictureOfItsOwn) {
    app::FontBook fonts;
    std::map<std::string, std::vector<int>> pics;
    for (const char* name : platform::kSymbols) {
        Look l;
        l.symbol = name;  // no shape: the symbol alone makes the silhouette
        SDL_Surface* s = app::paint_look(l, 80, 80, 1.0, fonts);
        ASSERT_NE(s, nullptr);
        pics[name] = silhouette(s);
        SDL_FreeSurface(s);
    }
    expect_all_distinct(pics, 150);
}

TEST(LookPainter, UnknownNamesDrawAFallbackAndAreLoggedOnce) {
    std::vector<std::string> warnings;
    auto old = platform::set_log_sink([&](platform::LogLevel level, const std::string& m) {
        if (level >= platform::LogLevel::warn) warnings.push_back(m);
    });
    app::FontBook fonts;
    Look item;
    item.shape = Shape::icon;
    item.family = "teapot";
    Look button;
    button.shape = Shape::round_rect;
    button.symbol = "teleport";
    button.caption = "Go";
    for (int i = 0; i < 3; ++i) {
        SDL_Surface* a = app::paint_look(item, 60, 60, 1.0, fonts);
        SDL_Surface* b = app::paint_look(button, 60, 60, 1.0, fonts);
        EXPECT_GT(covered(silhouette(a)), 1000);  // a lettered tile
        EXPECT_GT(covered(silhouette(b)), 1000);  // the button without its symbol
        SDL_FreeSurface(a);
        SDL_FreeSurface(b);
    }
    platform::set_log_sink(old);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("teapot"), std::string::npos);
    EXPECT_NE(warnings[1].find("teleport"), std::string::npos);
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
