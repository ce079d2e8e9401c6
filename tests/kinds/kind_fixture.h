#pragma once
// The level frame the kind tests build on: a hub p1 whose hotspots mv1, mv2,
// ... lead into the closeup views p2, p3, ..., each backing onto p1 on its own
// shade of grey. A test adds its clips to the views and its drop rules.
#include <cstdio>
#include <string>

#include "tests/engine/harness.h"

namespace kindtest {

// The level's header and its hub: hotspot mvK leads to p(K+1), for K up to `views`.
inline std::string hub_level(int level, const std::string& name, const std::string& flags, int views = 2) {
    std::string s = "\nlevel: " + std::to_string(level) + "\nname: " + name + "\nvar: {flags: [" + flags +
                    "]}\nhubs: [p1]\nrooms:\n  p1:\n    type: hub\n    look: {shape: rect, fill: 0x404040}\n"
                    "    hotspots:\n";
    const int spacing = views <= 2 ? 300 : 200;
    for (int k = 1; k <= views; ++k)
        s += "      - {name: mv" + std::to_string(k) + ", to: p" + std::to_string(k + 1) + ", at: [" +
             std::to_string(100 + spacing * (k - 1)) + ", 100, 150, 150]}\n";
    return s;
}

// The closeup view pN backing onto the hub. `extra` lines (such as
// "    visited: check1\n") stand before its look; `clips`, when given, under
// its "clips:" line.
inline std::string closeup(int n, const std::string& clips = "", const std::string& extra = "") {
    char fill[16];
    std::snprintf(fill, sizeof fill, "0x%02x%02x%02x", 0x30 + 0x10 * n, 0x30 + 0x10 * n, 0x30 + 0x10 * n);
    std::string s = "  p" + std::to_string(n) + ":\n    type: closeup\n    back: p1\n" + extra +
                    "    look: {shape: rect, fill: " + fill + "}\n";
    if (!clips.empty()) s += "    clips:\n" + clips + (clips.back() == '\n' ? "" : "\n");
    return s;
}

// The current frame of the clip at `path`.
inline int frame(enginetest::Host& h, const std::string& path) { return h.find(path)->as_clip()->current_frame(); }

}  // namespace kindtest
