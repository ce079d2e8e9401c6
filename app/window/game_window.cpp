#include "app/window/game_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <SDL2/SDL.h>

#include "app/render/renderer.h"
#include "app/window/input_router.h"
#include "platform/log.h"

namespace app {

std::string no_display_reason() {
    auto env = [](const char* name) -> std::string {
        const char* v = std::getenv(name);
        return v ? v : "";
    };
    if (env("ESCAPE_HEADLESS") == "1") return "ESCAPE_HEADLESS=1 is set";
    if (env("CI") == "true" || env("CI") == "1") return "CI is set";
    std::string driver = env("SDL_VIDEODRIVER");
    if (driver == "dummy" || driver == "offscreen") return "SDL_VIDEODRIVER=" + driver + " has no screen";
    if (driver.empty() && env("DISPLAY").empty() && env("WAYLAND_DISPLAY").empty())
        return "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    return "";
}

GameWindow::GameWindow() = default;

GameWindow::~GameWindow() {
    renderer_.reset();
    if (hand_cursor_) SDL_FreeCursor(hand_cursor_);
    if (arrow_cursor_) SDL_FreeCursor(arrow_cursor_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string GameWindow::open(const std::string& title, int w, int h) {
    // Touches come as finger events only; the phone's back key reaches us as AC Back.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Every frame is drawn in software at the window's size; showing it is a
    // copy. A GL context would add nothing but, on a machine without a GPU,
    // some 80 MB of software-GL libraries.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return std::string("cannot start video: ") + SDL_GetError();
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl_renderer_) return std::string("cannot draw into the window: ") + SDL_GetError();
    return "";
}

void GameWindow::fit_output() {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(sdl_renderer_, &ow, &oh);
    ow = std::max(1, ow);
    oh = std::max(1, oh);
    if (!renderer_) renderer_ = std::make_unique<Renderer>(ow, oh);
    else renderer_->resize(ow, oh);
    if (!texture_ || texture_w_ != ow || texture_h_ != oh) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(sdl_renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
        texture_w_ = ow;
        texture_h_ = oh;
    }
}

void GameWindow::present(platform::Stage& stage) {
    // Drawn at the window's own resolution so text and edges stay sharp; the
    // stage is stretched to it in both directions (exact fit).
    renderer_->draw(stage);
    if (texture_) {
        SDL_Surface* s = renderer_->surface();
        SDL_UpdateTexture(texture_, nullptr, s->pixels, s->pitch);
        SDL_RenderClear(sdl_renderer_);
        SDL_RenderCopy(sdl_renderer_, texture_, nullptr, nullptr);
    }
    SDL_RenderPresent(sdl_renderer_);
}

void GameWindow::update_cursor(platform::Stage& stage) {
    // The hand over what can be pressed, as the objects ask for it.
    bool hand = false;
    for (auto o = stage.hit(stage.pointer()); o && !hand; o = o->parent() ? o->parent()->self() : nullptr)
        hand = o->hand_cursor;
    if (hand == hand_shown_) return;
    hand_shown_ = hand;
    if (!hand_cursor_) hand_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (!arrow_cursor_) arrow_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    SDL_SetCursor(hand ? hand_cursor_ : arrow_cursor_);
}

bool GameWindow::show(platform::Stage& stage) {
    if (!window_) return false;
    bool resized = !renderer_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) return false;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
    }
    if (resized) fit_output();
    present(stage);
    return true;
}

int GameWindow::run(platform::Stage& stage, platform::Scheduler& scheduler, AppLifecycle* lifecycle) {
    if (!window_) return 1;
    bool quit = false;
    if (lifecycle) lifecycle->exit_app = [&quit] { quit = true; };
    InputRouter router(stage, lifecycle);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    router.set_window_size(ww, wh);
    fit_output();

    Uint64 last = SDL_GetTicks64();
    std::uint64_t drawn = ~std::uint64_t{0};
    while (!quit) {
        // Sleep until the next frame tick is due, waking early for input.
        std::int64_t next_tick = static_cast<std::int64_t>((scheduler.frame_count() + 1) * 1000 / platform::Scheduler::kFrameRate);
        int wait = static_cast<int>(std::clamp<std::int64_t>(next_tick - scheduler.now_ms(), 0, 34));
        SDL_Event e;
        bool resized = false;
        if (SDL_WaitEventTimeout(&e, wait)) {
            do {
                if (!router.handle(e)) quit = true;
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
            } while (SDL_PollEvent(&e));
        }
        Uint64 now = SDL_GetTicks64();
        // Real time drives the clock; a long stall (a dragged window, a
        // debugger) is not replayed beyond one second at once.
        std::int64_t elapsed = std::min<std::int64_t>(static_cast<std::int64_t>(now - last), 1000);
        last = now;
        if (elapsed > 0) scheduler.advance(elapsed);
        if (resized) fit_output();
        if (scheduler.frame_count() != drawn || resized) {
            drawn = scheduler.frame_count();
            update_cursor(stage);
            present(stage);
        }
    }
    if (lifecycle) lifecycle->exit_app = [] {};
    return 0;
}

}  // namespace app
