// The look vocabulary on screen: art-set pictures fitted and tinted, every
// button symbol a picture of its own, and missing or unknown pictures and
// names still drawing something readable.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/render/font_book.h"
#include "app/render/look_painter.h"
#include "app/render/picture_book.h"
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

// A picture folder of its own for these tests, with the cases they draw.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("escape-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "fluent");
        // A red body with a blue knob: red is the main hue, blue must stay.
        write("fluent/knob.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
              R"(<rect x="4" y="4" width="24" height="24" fill="#d03030"/><circle cx="16" cy="16" r="3" fill="#2050e0"/></svg>)");
        // Content in the middle third of a padded view box.
        write("fluent/small.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
              R"(<rect x="12" y="12" width="8" height="8" fill="#30a050"/></svg>)");
        write("fluent/clipped.svg",
              R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)"
              R"(<clipPath id="c"><rect width="8" height="8"/></clipPath><rect width="32" height="32" fill="#30a050"/></svg>)");
        app::PictureBook::set_folder(dir_.string());
    }
    void TearDown() override {
        app::PictureBook::set_folder(ESCAPE_DATA_DIR "/pictures");
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    static int count(SDL_Surface* s, std::uint32_t rgb) {
        int n = 0;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                std::uint32_t p = static_cast<const std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x];
                if ((p >> 24) == 255 && (p & 0xFFFFFF) == rgb) ++n;
            }
        return n;
    }
    std::filesystem::path dir_;
    app::FontBook fonts_;
};

TEST_F(Pictures, ATintMakesTheMainToneTheLevelsColourAndKeepsTheOtherHues) {
    Look l;
    l.art = "fluent/knob";
    SDL_Surface* plain = app::paint_look(l, 100, 100, 1.0, fonts_);
    l.tint = 0x2e8b57;
    l.tinted = true;
    SDL_Surface* tinted = app::paint_look(l, 100, 100, 1.0, fonts_);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(tinted, nullptr);
    EXPECT_GT(count(plain, 0xd03030), 4000);
    EXPECT_EQ(count(tinted, 0xd03030), 0);
    EXPECT_GT(count(tinted, 0x2e8b57), 4000);  // the level's colour exactly
    EXPECT_GT(count(tinted, 0x2050e0), 100);   // the knob keeps its blue
    SDL_FreeSurface(plain);
    SDL_FreeSurface(tinted);
}

TEST_F(Pictures, TheContentNotThePaddedViewBoxFillsTheBox) {
    Look l;
    l.art = "fluent/small";
    l.stand = platform::Stand::floor;
    SDL_Surface* s = app::paint_look(l, 100, 100, 1.0, fonts_);
    ASSERT_NE(s, nullptr);
    SDL_Rect ink = app::ink_bounds(s);
    EXPECT_GE(ink.w, 95);             // a third of its view box, drawn across the whole box
    EXPECT_GE(ink.y + ink.h, 99);     // standing on the box's floor
    EXPECT_GT(count(s, 0x30a050), 8000);
    SDL_FreeSurface(s);
}

TEST_F(Pictures, AMissingOrRefusedPictureDrawsAPlainShapeInItsColourAndIsLoggedOnce) {
    std::vector<std::string> warnings;
    auto old = platform::set_log_sink([&](platform::LogLevel level, const std::string& m) {
        if (level >= platform::LogLevel::warn) warnings.push_back(m);
    });
    for (const char* name : {"fluent/absent", "fluent/clipped"}) {
        Look l;
        l.art = name;
        l.fill = 0x8040c0;
        for (int i = 0; i < 3; ++i) {
            SDL_Surface* s = app::paint_look(l, 60, 60, 1.0, fonts_);
            ASSERT_NE(s, nullptr);
            EXPECT_GT(count(s, 0x8040c0), 2000) << name;
            SDL_FreeSurface(s);
        }
    }
    platform::set_log_sink(old);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("absent"), std::string::npos);
    EXPECT_NE(warnings[1].find("clipped"), std::string::npos);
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
    item.art = "kit/teapot";
    Look button;
    button.shape = Shape::round_rect;
    button.symbol = "teleport";
    button.caption = "Go";
    for (int i = 0; i < 3; ++i) {
        SDL_Surface* a = app::paint_look(item, 60, 60, 1.0, fonts);
        SDL_Surface* b = app::paint_look(button, 60, 60, 1.0, fonts);
        EXPECT_GT(covered(silhouette(a)), 1000);  // a plain shape in its place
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
