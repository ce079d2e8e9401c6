// The `shot` script command.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <filesystem>

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "app/core/headless_host.h"
#include "app/render/shot_command.h"
#include "fixture.h"

namespace {

// Runs the shot script command on a host without a window, then checks the saved PNG and the
// errors for bad arguments. The command must be registered with the host's player before any
// script or line uses it.
TEST(ShotCommand, SavesWhatTheStageShowsAsPng) {
    app::HeadlessHost host;
    app::register_shot_command(host.player());
    host.stage().add_child(fixture::box("red", 0, 0, 400, 480, fixture::filled(platform::Shape::rect, 0xFF0000)));
    // Removes the result of an earlier run, so that a file left behind cannot make the test pass.
    std::filesystem::remove_all("screenshots/shot-test");
    auto failure = host.player().run_text("wait 100\nshot screenshots/shot-test/a.png\n", "shot.play");
    ASSERT_FALSE(failure) << failure->describe();
    SDL_Surface* s = IMG_Load("screenshots/shot-test/a.png");
    ASSERT_NE(s, nullptr) << IMG_GetError();
    EXPECT_EQ(s->w, 800);
    EXPECT_EQ(s->h, 480);
    // Converting gives a known layout of four bytes a pixel with red in bits 16 to 23, whatever
    // format the PNG was loaded in.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB888, 0);
    auto px = [&](int x, int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(rgb->pixels) + y * rgb->pitch)[x] & 0xFFFFFF;
    };
    EXPECT_EQ(px(100, 100), 0xFF0000u);
    EXPECT_NE(px(700, 100), 0xFF0000u);
    SDL_FreeSurface(rgb);
    SDL_FreeSurface(s);
}

TEST(ShotCommand, ReportsAMissingNameOrAPlaceItCannotWrite) {
    app::HeadlessHost host;
    app::register_shot_command(host.player());
    // An empty string from run_line means success, so each of these bad calls must return some
    // message.
    EXPECT_NE(host.player().run_line("shot"), "");
    EXPECT_NE(host.player().run_line("shot a.png b.png"), "");
    EXPECT_NE(host.player().run_line("shot /proc/no/such/place.png"), "");
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
