#pragma once
// Exact-fit scaling: the design area is stretched to fill the window in width
// and height independently (no letterbox, no crop), so a window point maps
// back to the stage by one scale per axis.
#include <algorithm>

#include "platform/geometry.h"

namespace app {

struct ExactFit {
    double stage_w = 800;
    double stage_h = 480;
    int window_w = 800;
    int window_h = 480;

    double scale_x() const { return window_w / stage_w; }
    double scale_y() const { return window_h / stage_h; }

    // A window pixel to the stage, kept inside the stage so the window's edge
    // pixels are the stage's edges.
    platform::Point to_stage(double wx, double wy) const {
        double x = window_w > 0 ? wx * stage_w / window_w : 0;
        double y = window_h > 0 ? wy * stage_h / window_h : 0;
        return {std::clamp(x, 0.0, stage_w - 1e-6), std::clamp(y, 0.0, stage_h - 1e-6)};
    }
    // A touch given as a fraction of the window (0..1 on each axis).
    platform::Point touch_to_stage(double fx, double fy) const {
        return {std::clamp(fx, 0.0, 1.0 - 1e-9) * stage_w, std::clamp(fy, 0.0, 1.0 - 1e-9) * stage_h};
    }
};

}  // namespace app
