#include "shell/hint_book.h"

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <sstream>

#include "platform/log.h"
#include "shell/settings.h"

namespace shell {

HintBook parse_hint_book(const std::string& text, const std::string& origin) {
    HintBook book;
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        platform::log_error("hints: " + origin + ":" + std::to_string(e.mark.line + 1) + ": " + e.msg +
                            "; no hints are offered");
        return book;
    }
    if (root.IsNull()) return book;
    if (!root.IsMap()) {
        platform::log_error("hints: " + origin + ": expected level numbers as keys; no hints are offered");
        return book;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        // Copies: the iterator's pair is a temporary.
        YAML::Node key = it->first;
        YAML::Node list = it->second;
        int n = 0;
        try {
            n = key.as<int>();
        } catch (const YAML::Exception&) {
        }
        std::string at = origin + ":" + std::to_string(key.Mark().line + 1);
        if (n < 1 || n > 30) {
            platform::log_warn("hints: " + at + ": key must be a level number 1 to 30; ignored");
            continue;
        }
        if (!list.IsSequence()) {
            platform::log_warn("hints: " + at + ": level " + std::to_string(n) + " must list [room, text] pairs");
            continue;
        }
        for (const auto& e : list) {
            if (!e.IsSequence() || e.size() != 2 || !e[0].IsScalar() || !e[1].IsScalar()) {
                platform::log_warn("hints: " + origin + ":" + std::to_string(e.Mark().line + 1) +
                                   ": a hint is [room, text]; ignored");
                continue;
            }
            book[static_cast<std::size_t>(n)].push_back({e[0].as<std::string>(), e[1].as<std::string>()});
        }
    }
    return book;
}

HintBook load_hint_book(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        platform::log_warn("hints: cannot read " + path_for_log(file) + "; no hints are offered");
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse_hint_book(text.str(), path_for_log(file));
}

}  // namespace shell
