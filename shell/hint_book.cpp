/*
 * Turns a data document of per-level hint lists into pictures, in two stages. The outline stage
 * checks the keys and stores each level's list node unread; the first lookup of a level converts
 * its list and keeps the result in the Source that copies of the book share. A LevelError at
 * either stage is logged and leaves fewer hints or none, so callers get an empty list instead.
 */
#include "shell/hint_book.h"

#include <optional>

#include "engine/data_file.h"
#include "platform/log.h"
#include "shell/settings.h"

namespace shell {

struct HintBook::Source {
    engine::DataNode root;  // owns the document the level lists point into
    std::array<engine::DataNode, kSlots> lists;
    // An unset slot means not read yet; a set but empty one means read without hints, so its
    // faults are not logged again.
    mutable std::array<std::optional<std::vector<HintPicture>>, kSlots> read;
};

namespace {

std::vector<HintPicture> read_level(const engine::DataNode& list) {
    std::vector<HintPicture> out;
    if (!list.present()) return out;
    const std::string& origin = list.file();
    try {
        out.reserve(list.size());
        for (const auto& e : list.list()) {
            bool pair = e.is_list() && e.size() == 2;
            auto room = pair ? e.at(0) : engine::DataNode();
            auto text = pair ? e.at(1) : engine::DataNode();
            if (!room.is_scalar() || !text.is_scalar()) {
                platform::log_warn("hints: " + origin + ":" + std::to_string(e.line()) + ": a hint is [room, text]; ignored");
                continue;
            }
            out.push_back({room.as_string(), text.as_string()});
        }
    } catch (const engine::LevelError& e) {
        platform::log_error("hints: " + std::string(e.what()) + "; no hints are offered for this level");
        // Drops pictures gathered before the error too: a level whose third entry throws offers
        // none, not two.
        out.clear();
    }
    return out;
}

// The outline only: which list belongs to which level. The lists are read
// when asked for.
std::shared_ptr<HintBook::Source> outline(engine::DataNode root) {
    auto src = std::make_shared<HintBook::Source>();
    const std::string& origin = root.file();
    if (!root.present()) return src;
    if (!root.is_map()) {
        platform::log_error("hints: " + origin + ": expected level numbers as keys; no hints are offered");
        return src;
    }
    root.each([&](std::string_view key, const engine::DataNode& list) {
        // Stays 0 when the key is no number, so the range check below reports that case as well.
        int n = 0;
        try {
            n = engine::whole_number(std::string(key), list);
        } catch (const engine::LevelError&) {
        }
        auto at = [&] { return origin + ":" + std::to_string(list.line()); };
        if (n < 1 || n > 30) {
            platform::log_warn("hints: " + at() + ": key must be a level number 1 to 30; ignored");
            return;
        }
        if (!list.is_list()) {
            platform::log_warn("hints: " + at() + ": level " + std::to_string(n) + " must list [room, text] pairs");
            return;
        }
        src->lists[static_cast<std::size_t>(n)] = list;
    });
    // Moved only after the walk, since `origin` may refer into `root` and the warnings use it.
    src->root = std::move(root);
    return src;
}

template <typename Read>
HintBook read_or_log(const Read& read) {
    try {
        return HintBook(outline(read()));
    } catch (const engine::LevelError& e) {
        platform::log_error("hints: " + std::string(e.what()) + "; no hints are offered");
        return {};
    }
}

}  // namespace

HintBook HintBook::of(const std::array<std::vector<HintPicture>, kSlots>& lists) {
    auto src = std::make_shared<Source>();
    // Every slot is set, even with an empty list, so a lookup never goes to `lists`.
    for (std::size_t n = 0; n < kSlots; ++n) src->read[n] = lists[n];
    return HintBook(std::move(src));
}

// The reference points into the shared Source, so it holds only while some copy of the book lives.
const std::vector<HintPicture>& HintBook::operator[](std::size_t n) const {
    static const std::vector<HintPicture> none;
    if (!source_ || n >= kSlots) return none;
    auto& slot = source_->read[n];
    if (!slot) slot = read_level(source_->lists[n]);
    return *slot;
}

HintBook parse_hint_book(const std::string& text, const std::string& origin) {
    // Passed as a callable so that the read itself runs inside the try of read_or_log.
    return read_or_log([&] { return engine::read_data(text, origin); });
}

HintBook load_hint_book(const std::filesystem::path& file) {
    return read_or_log([&] { return engine::read_data_file(file.string(), path_for_log(file)); });
}

}  // namespace shell
