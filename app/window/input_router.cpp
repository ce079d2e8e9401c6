/*
 * Feeds SDL events, one at a time through handle(), into the stage's pointer calls and the
 * lifecycle's callbacks. Positions pass through fit_ before the stage sees them, and fit_ follows
 * the window through size events, so the first real size has to be set before input is routed.
 * Focus, visibility and background events all meet in set_active, while finger_down_ and finger_
 * tie one touch together from press to lift.
 */
#include "app/window/input_router.h"

namespace app {

InputRouter::InputRouter(platform::Stage& stage, AppLifecycle* lifecycle) : stage_(stage), lifecycle_(lifecycle) {
    fit_.stage_w = stage.stage_width();
    fit_.stage_h = stage.stage_height();
    // Until set_window_size is called, the window counts as being the size of the stage.
    fit_.window_w = static_cast<int>(fit_.stage_w);
    fit_.window_h = static_cast<int>(fit_.stage_h);
}

void InputRouter::set_window_size(int w, int h) {
    // A zero or negative size becomes 1, so 0 by 600 is kept as 1 by 600 and fit_ never holds an
    // empty window.
    fit_.window_w = w > 0 ? w : 1;
    fit_.window_h = h > 0 ? h : 1;
}

void InputRouter::set_active(bool active) {
    // One change can arrive as several events, such as focus lost and then minimized; only the
    // first reaches the lifecycle. As active_ starts true, a focus event at opening calls nothing.
    if (active == active_) return;
    // Stored before the null check, so active() stays right without a lifecycle.
    active_ = active;
    if (!lifecycle_) return;
    if (active) lifecycle_->activated();
    else lifecycle_->deactivated();
}

bool InputRouter::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_MOUSEMOTION:
            // Touches arrive as finger events; SDL's mouse copies of them are skipped.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            stage_.pointer_move(fit_.to_stage(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            // The stage gets the position before the press, even if no motion event led there.
            stage_.pointer_move(fit_.to_stage(e.button.x, e.button.y));
            stage_.pointer_down(fit_.to_stage(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            stage_.pointer_up(fit_.to_stage(e.button.x, e.button.y), false);
            break;
        case SDL_FINGERDOWN:
            // One pointer: a second finger while one is down is ignored.
            if (finger_down_) break;
            finger_down_ = true;
            finger_ = e.tfinger.fingerId;
            stage_.pointer_move(fit_.touch_to_stage(e.tfinger.x, e.tfinger.y));
            stage_.pointer_down(fit_.touch_to_stage(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (!finger_down_ || e.tfinger.fingerId != finger_) break;
            stage_.pointer_move(fit_.touch_to_stage(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            // Only the finger that began the touch can end it; finger_ means nothing while
            // finger_down_ is false.
            if (!finger_down_ || e.tfinger.fingerId != finger_) break;
            finger_down_ = false;
            stage_.pointer_up(fit_.touch_to_stage(e.tfinger.x, e.tfinger.y), true);
            break;
        case SDL_KEYDOWN:
            // Holding the key down sends repeats; one press gives one back_key call.
            if (e.key.repeat) break;
            if ((e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) && lifecycle_)
                lifecycle_->back_key();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            set_active(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            set_active(true);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_LEAVE:
                    // The mouse leaving the window must not disturb a touch in progress.
                    if (!finger_down_) stage_.pointer_leave();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    set_active(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:  // shown again after being hidden: not every desktop sends focus too
                    set_active(true);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    set_window_size(e.window.data1, e.window.data2);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace app
