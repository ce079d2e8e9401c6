#pragma once
// The window: one SDL window showing the stage with exact fit, and the one
// main loop (read input, feed real elapsed time to the clock, draw).
#include <memory>
#include <string>

#include "app/core/lifecycle.h"
#include "platform/scheduler.h"
#include "platform/stage.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;

namespace app {

class Renderer;

// Why a window cannot open here, or "" when a display seems available.
// Looks at --headless-style environment: CI=true, ESCAPE_HEADLESS=1, and no
// DISPLAY / WAYLAND_DISPLAY (unless SDL_VIDEODRIVER names a driver).
std::string no_display_reason();

class GameWindow {
public:
    GameWindow();
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens a window of w by h pixels; "" on success, else what failed.
    std::string open(const std::string& title, int w, int h);

    // Runs until the window is closed or the app asks to exit; returns the exit code.
    int run(platform::Stage& stage, platform::Scheduler& scheduler, AppLifecycle* lifecycle);

    // Shows the stage once, for a caller that drives the clock itself (a
    // script): pending input is read and dropped. False once the window is closed.
    bool show(platform::Stage& stage);

private:
    void present(platform::Stage& stage);
    void fit_output();
    void update_cursor(platform::Stage& stage);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int texture_w_ = 0;
    int texture_h_ = 0;
    std::unique_ptr<Renderer> renderer_;
    SDL_Cursor* hand_cursor_ = nullptr;
    SDL_Cursor* arrow_cursor_ = nullptr;
    bool hand_shown_ = false;
};

}  // namespace app
