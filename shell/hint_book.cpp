#include "shell/hint_book.h"

#include "engine/data_file.h"
#include "platform/log.h"
#include "shell/settings.h"

namespace shell {

namespace {

HintBook read_hint_book(const engine::DataNode& root) {
    HintBook book;
    const std::string& origin = root.file();
    if (!root.present()) return book;
    if (!root.is_map()) {
        platform::log_error("hints: " + origin + ": expected level numbers as keys; no hints are offered");
        return book;
    }
    for (const auto& [key, list] : root.entries()) {
        int n = 0;
        try {
            n = engine::whole_number(key, list);
        } catch (const engine::LevelError&) {
        }
        std::string at = origin + ":" + std::to_string(list.line());
        if (n < 1 || n > 30) {
            platform::log_warn("hints: " + at + ": key must be a level number 1 to 30; ignored");
            continue;
        }
        if (!list.is_list()) {
            platform::log_warn("hints: " + at + ": level " + std::to_string(n) + " must list [room, text] pairs");
            continue;
        }
        for (const auto& e : list.list()) {
            bool pair = e.is_list() && e.size() == 2;
            auto room = pair ? e.at(0) : engine::DataNode();
            auto text = pair ? e.at(1) : engine::DataNode();
            if (!room.is_scalar() || !text.is_scalar()) {
                platform::log_warn("hints: " + origin + ":" + std::to_string(e.line()) + ": a hint is [room, text]; ignored");
                continue;
            }
            book[static_cast<std::size_t>(n)].push_back({room.as_string(), text.as_string()});
        }
    }
    return book;
}

template <typename Read>
HintBook read_or_log(const Read& read) {
    try {
        return read_hint_book(read());
    } catch (const engine::LevelError& e) {
        platform::log_error("hints: " + std::string(e.what()) + "; no hints are offered");
        return {};
    }
}

}  // namespace

HintBook parse_hint_book(const std::string& text, const std::string& origin) {
    return read_or_log([&] { return engine::read_data(text, origin); });
}

HintBook load_hint_book(const std::filesystem::path& file) {
    return read_or_log([&] { return engine::read_data_file(file.string(), path_for_log(file)); });
}

}  // namespace shell
