// Window events to the game's pointer, back key and life cycle.
// Built with the window front end only (ESCAPE_WINDOW).
#ifdef ESCAPE_HAVE_RENDER
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "app/core/exact_fit.h"
#include "app/window/input_router.h"
#include "fixture.h"
#include "platform/stage.h"

namespace {

using platform::EventType;

TEST(ExactFit, WindowCornersMapToStageCornersForAnyWindowShape) {
    struct Case {
        int w, h;
    };
    // The stage's own size, an exact double, a squarer window, an upright one and a wider one; the
    // two axes have to scale independently to pass them all.
    for (Case c : {Case{800, 480}, Case{1600, 960}, Case{1280, 1024}, Case{400, 600}, Case{2400, 1080}}) {
        app::ExactFit fit{800, 480, c.w, c.h};
        auto top_left = fit.to_stage(0, 0);
        EXPECT_EQ(top_left.x, 0);
        EXPECT_EQ(top_left.y, 0);
        // In a window 400 wide one pixel covers two stage units, so x 399 maps to 798, above the
        // bound of 799 - 2 = 797.
        auto bottom_right = fit.to_stage(c.w - 1, c.h - 1);
        // The last window pixel lands on the last stage pixel: inside the stage, within one pixel of its edge.
        EXPECT_GT(bottom_right.x, 799 - 800.0 / c.w) << c.w << "x" << c.h;
        EXPECT_LT(bottom_right.x, 800);
        EXPECT_GT(bottom_right.y, 479 - 480.0 / c.h) << c.w << "x" << c.h;
        EXPECT_LT(bottom_right.y, 480);
        auto middle = fit.to_stage(c.w / 2.0, c.h / 2.0);
        EXPECT_DOUBLE_EQ(middle.x, 400);
        EXPECT_DOUBLE_EQ(middle.y, 240);
        // Beyond the window (a drag that left it) stays on the stage.
        auto outside = fit.to_stage(c.w + 50, -20);
        EXPECT_LT(outside.x, 800);
        EXPECT_EQ(outside.y, 0);
    }
    app::ExactFit fit{800, 480, 1000, 1000};
    // Touch positions are fractions of the window, and 1.0 is a legal value. Scaled plainly it
    // would give 800, one past the stage, so the result must be held just under that.
    auto t = fit.touch_to_stage(1.0, 1.0);
    EXPECT_LT(t.x, 800);
    EXPECT_LT(t.y, 480);
    EXPECT_GT(t.x, 799);
}

// All three calls go into one list, so their order relative to each other can be checked.
struct Life : app::AppLifecycle {
    std::vector<std::string> calls;
    void back_key() override { calls.push_back("back"); }
    void deactivated() override { calls.push_back("off"); }
    void activated() override { calls.push_back("on"); }
};

struct InputTest : ::testing::Test {
    std::shared_ptr<platform::Stage> stage = std::make_shared<platform::Stage>(800, 480);
    Life life;
    // Declared after the stage and the life cycle because it is built from both and is destroyed
    // before them.
    app::InputRouter router{*stage, &life};
    std::vector<std::string> seen;

    void SetUp() override {
        // Twice the stage on each axis, so a window position is halved: 1599 becomes 799.5.
        router.set_window_size(1600, 960);
        // A button in the stage's bottom-right corner.
        auto b = fixture::box("corner", 700, 400, 100, 80, fixture::filled(platform::Shape::rect, 0xFF0000));
        for (auto [type, name] : {std::pair{EventType::press, "press"}, {EventType::release, "release"},
                                  {EventType::click, "click"}, {EventType::roll_over, "over"},
                                  {EventType::roll_out, "out"}})
            b->add_listener(type, "t", [this, n = std::string(name)](platform::Event&) { seen.push_back(n); });
        stage->add_child(b);
        stage->add_listener(EventType::stage_leave, "t", [this](platform::Event&) { seen.push_back("leave"); });
    }

    // A true result means carry on, and it is expected even for events the router ignores. Quit
    // returns false, so it can't go through here.
    void send(SDL_Event e) { EXPECT_TRUE(router.handle(e)); }
    static SDL_Event motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // Any id other than SDL_TOUCH_MOUSEID stands for a real mouse.
        e.motion.which = 0;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event button(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    // Positions are fractions from 0 to 1, as SDL reports touches, not pixels like the mouse's.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }
    static SDL_Event key(SDL_Keycode k, int repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }
};

TEST_F(InputTest, MouseAtTheWindowCornerPressesTheStageCorner) {
    // The move comes first, so the roll over is seen before the press.
    send(motion(1599, 959));
    EXPECT_GT(stage->pointer().x, 799);
    EXPECT_GT(stage->pointer().y, 479);
    send(button(SDL_MOUSEBUTTONDOWN, 1599, 959));
    send(button(SDL_MOUSEBUTTONUP, 1599, 959));
    EXPECT_EQ(seen, (std::vector<std::string>{"over", "press", "release", "click"}));
    seen.clear();
    // Lands on stage position (5, 5), away from the button.
    send(motion(10, 10));
    EXPECT_EQ(seen, (std::vector<std::string>{"out"}));
}

TEST_F(InputTest, PointerLeavingTheWindowLeavesTheStage) {
    send(motion(1500, 900));
    send(window(SDL_WINDOWEVENT_LEAVE));
    EXPECT_EQ(seen, (std::vector<std::string>{"over", "out", "leave"}));
}

TEST_F(InputTest, ATouchIsThePointerAndItsReleaseRollsOut) {
    // Maps to (760, 456), on the button. A finger has no hover before it lands, so the touch
    // itself has to bring the roll over.
    send(finger(SDL_FINGERDOWN, 7, 0.95f, 0.95f));
    // Its position is off the button, so if it were followed, an extra "out" would show up in the
    // list.
    send(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));  // a second finger is not a second pointer
    send(finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    send(finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    EXPECT_EQ(seen, (std::vector<std::string>{"over", "press"}));
    send(finger(SDL_FINGERUP, 7, 0.95f, 0.95f));
    EXPECT_EQ(seen, (std::vector<std::string>{"over", "press", "release", "click", "out"}));
    // SDL's mouse copies of touches are not counted twice.
    SDL_Event copy = button(SDL_MOUSEBUTTONDOWN, 1500, 900);
    copy.button.which = SDL_TOUCH_MOUSEID;
    send(copy);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(InputTest, BackKeyAndFocusChangesReachTheLifecycleOncePerChange) {
    send(key(SDLK_ESCAPE));
    send(key(SDLK_AC_BACK));
    send(key(SDLK_ESCAPE, 1));  // a held key repeating is one press
    send(key(SDLK_a));
    // Losing focus gives "off" and the minimise that follows adds nothing. Restoring gives "on"
    // and the focus gain adds nothing. So four events make two calls.
    send(window(SDL_WINDOWEVENT_FOCUS_LOST));
    send(window(SDL_WINDOWEVENT_MINIMIZED));
    send(window(SDL_WINDOWEVENT_RESTORED));
    send(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Hidden, then shown again without a focus event: the app comes back (music and all).
    send(window(SDL_WINDOWEVENT_HIDDEN));
    send(window(SDL_WINDOWEVENT_SHOWN));
    SDL_Event bg{};
    // The app is active again at this point, so going to the background is a real change and gives
    // the last "off".
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    send(bg);
    EXPECT_EQ(life.calls, (std::vector<std::string>{"back", "back", "off", "on", "off", "on", "off"}));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(router.handle(quit));
}

}  // namespace
#endif  // ESCAPE_HAVE_RENDER
