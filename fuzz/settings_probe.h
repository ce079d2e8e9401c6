#pragma once
// What the settings fuzz target does with one input, shared with the tests
// that replay the inputs it once crashed on: the user's settings file and the
// hint book are text a player or a packager may damage. An input starting
// with "#hints" is read as a hint book, any other as a settings file.
// Returns "" when the game behaved, else what went wrong.
#include <string>
#include <string_view>

#include "shell/hint_book.h"
#include "shell/settings.h"

namespace fuzz {

inline bool usable_address(const std::string& a) {
    return a.empty() || a.rfind("http://", 0) == 0 || a.rfind("https://", 0) == 0;
}

inline std::string probe_settings_text(std::string_view input) {
    std::string text(input);
    if (text.rfind("#hints", 0) == 0) {
        shell::HintBook book = shell::parse_hint_book(text, "fuzz-hints.yaml");
        if (!book[0].empty()) return "hints were read for level 0";
        return "";
    }
    shell::Settings s;
    shell::apply_settings_text(s, text, "fuzz-settings.yaml");
    shell::validate_settings(s);
    for (const std::string* a : {&s.developer_page, &s.store_page, &s.reachability_address})
        if (!usable_address(*a)) return "an address that is not http(s) was kept: " + *a;
    for (const auto& a : s.product_pages)
        if (!usable_address(a)) return "a product page that is not http(s) was kept: " + a;
    for (const auto& a : s.walkthroughs)
        if (!usable_address(a)) return "a walkthrough page that is not http(s) was kept: " + a;
    return "";
}

}  // namespace fuzz
