#pragma once
// What the picture fuzz target does with one input, shared with the tests that
// replay the inputs it once crashed on: a picture file is text from an art set
// or a data folder someone changed. Returns "" when the check behaved, else
// what went wrong.
#include <string>
#include <string_view>

#include "engine/picture_check.h"

namespace fuzz {

inline std::string probe_picture_text(std::string_view svg) {
    std::string why = "unset";
    const bool ok = engine::check_picture(svg, &why);
    if (ok && !why.empty()) return "accepted with a reason: " + why;
    if (!ok && why.empty()) return "refused without a reason";
    if (ok && svg.size() > engine::kMaxPictureBytes) return "accepted a picture over the size cap";
    if (engine::check_picture(svg, nullptr) != ok) return "a different answer without a reason asked";
    return "";
}

}  // namespace fuzz
