#pragma once
// Turns SDL's input and window events into the game's: mouse and touch as the
// one pointer (mapped back through exact fit), the pointer leaving the window
// as leaving the stage, Escape and the phone's back key as the back key, and
// focus lost / minimised / backgrounded as deactivation (restored: activation).
#include <SDL2/SDL.h>

#include "app/core/exact_fit.h"
#include "app/core/lifecycle.h"
#include "platform/stage.h"

namespace app {

class InputRouter {
public:
    InputRouter(platform::Stage& stage, AppLifecycle* lifecycle);

    void set_window_size(int w, int h);
    const ExactFit& fit() const { return fit_; }

    // Handles one event; false when it asks the program to quit.
    bool handle(const SDL_Event& e);
    bool active() const { return active_; }

private:
    void set_active(bool active);

    platform::Stage& stage_;
    AppLifecycle* lifecycle_;
    ExactFit fit_;
    bool finger_down_ = false;
    SDL_FingerID finger_ = 0;
    bool active_ = true;
};

}  // namespace app
