// The main loop in a real SDL window (SDL's offscreen driver, so no display
// is needed): input reaches the stage, real time drives the clock, and the
// app's exit request ends the loop.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <cstdlib>
#include <string>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "app/core/headless_host.h"
#include "app/window/game_window.h"
#include "fixture.h"
#include "platform/scheduler.h"
#include "platform/stage.h"

namespace {

struct Life : app::AppLifecycle {
    int backs = 0;
    void back_key() override { ++backs; }
};

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

TEST(GameWindow, TheLoopFeedsInputAndRealTimeUntilTheAppAsksToExit) {
#if defined(__SANITIZE_ADDRESS__)
    // Libraries SDL's video loads and unloads again leave allocations behind
    // that LeakSanitizer reports at exit; the plain build runs this test.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    const char* before = std::getenv("SDL_VIDEODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL driver needed to test the loop
    app::GameWindow window;
    std::string err = window.open("test", 400, 240);
    if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    if (!err.empty()) GTEST_SKIP() << "no offscreen video here: " << err;

    auto stage = std::make_shared<platform::Stage>(800, 480);
    platform::Scheduler scheduler;
    scheduler.set_stage(stage.get());
    // A button in the stage's bottom-right quarter: the window is half the
    // stage's size, so it sits at window (200..400, 120..240).
    auto b = fixture::box("b", 400, 240, 400, 240, fixture::filled(platform::Shape::rect, 0x00FF00));
    int clicks = 0;
    b->add_listener(platform::EventType::click, "t", [&](platform::Event&) { ++clicks; });
    stage->add_child(b);
    Life life;
    scheduler.delay(100, [] {
        for (SDL_Event e : {mouse(SDL_MOUSEMOTION, 300, 200), mouse(SDL_MOUSEBUTTONDOWN, 300, 200),
                            mouse(SDL_MOUSEBUTTONUP, 300, 200)})
            SDL_PushEvent(&e);
        SDL_Event k{};
        k.type = SDL_KEYDOWN;
        k.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&k);
    });
    scheduler.delay(400, [&] { life.exit_app(); });
    EXPECT_EQ(window.run(*stage, scheduler, &life), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(life.backs, 1);
    EXPECT_GE(scheduler.now_ms(), 400);
    EXPECT_LT(scheduler.now_ms(), 3000);
    EXPECT_GE(scheduler.frame_count(), 10u);
    scheduler.set_stage(nullptr);
}

// A script played in a window: shown after each command that lets time pass,
// input meanwhile dropped, and closing the window stops the script there.
TEST(GameWindow, AScriptShownInTheWindowStopsWhenTheWindowCloses) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under AddressSanitizer (see above)";
#endif
    const char* before = std::getenv("SDL_VIDEODRIVER");
    std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    app::GameWindow window;
    std::string err = window.open("test", 400, 240);
    if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    if (!err.empty()) GTEST_SKIP() << "no offscreen video here: " << err;

    app::HeadlessHost host;
    int shown = 0;
    host.player().after_each_command([&] {
        ++shown;
        return window.show(host.stage());
    });
    SDL_Event click = mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    SDL_PushEvent(&click);
    auto f = host.player().run_text("wait 100\n# a comment\nwait 100\n", "shown.play");
    EXPECT_FALSE(f) << f->describe();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(host.scheduler().now_ms(), 200);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    f = host.player().run_text("wait 100\nwait 100\n", "closed.play");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->line, 1);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(host.scheduler().now_ms(), 300);
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
