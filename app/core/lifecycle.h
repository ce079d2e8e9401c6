#pragma once
// The app's life cycle as the front end reports it. The front end knows only
// this interface; the app (the shell, or a bare level host) implements it.
//
// - back_key: the phone's back key (Escape on a desktop). The app decides what
//   it means; the front end never closes on it.
// - deactivated: the app lost focus or was minimised / sent to the background;
//   activated: it is back. Each is reported once per change.
// - The app asks to end through exit_app, which the front end sets before the
//   first event (the window then closes after the current frame).
#include <functional>

namespace app {

class AppLifecycle {
public:
    virtual ~AppLifecycle() = default;
    virtual void back_key() {}
    virtual void deactivated() {}
    virtual void activated() {}

    std::function<void()> exit_app = [] {};
};

}  // namespace app
