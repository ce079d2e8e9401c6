#pragma once
// What the store fuzz target does with one input, shared with the tests that
// replay the inputs it once crashed on (tests/robustness/fixtures/).
// Returns "" when the game behaved, else what went wrong.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/store_rows.h"
#include "shell/saved_progress.h"
#include "shell/sqlite_store.h"

namespace fuzz {

inline bool same_progress(const shell::Progress& a, const shell::Progress& b) {
    return a.coinPoint == b.coinPoint && a.mycoinvar == b.mycoinvar && a.rating_check == b.rating_check &&
           a.hintarr == b.hintarr && a.giftDay == b.giftDay && a.lastFbShare == b.lastFbShare &&
           a.lastFbInvite == b.lastFbInvite && a.lastTwShare == b.lastTwShare && a.lastcommanShare == b.lastcommanShare &&
           a.Walkthrough == b.Walkthrough && a.levelCompletedPoints == b.levelCompletedPoints &&
           a.levelopen == b.levelopen && a.isFacebookAvaiable == b.isFacebookAvaiable &&
           a.isFacebookAvaiable1 == b.isFacebookAvaiable1 && a.isTwitterAvaiable == b.isTwitterAvaiable &&
           a.commanShare == b.commanShare;
}

// Puts the input in `dir` as the store file "room1" (the file itself, or
// rows in a valid file), starts the game's saving on it, reads the progress,
// saves it all and reads it once more as the next start would.
inline std::string probe_store_bytes(std::string_view input, const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::string file = (dir / "room1.sqlite").string();
    if (is_sqlite_file(input))
        std::ofstream(file, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
    else
        write_rows_file(file, input);

    shell::Progress first;
    {
        auto store = shell::SqliteStore::open(dir, "room1");
        first.read(*store);
        if (first.coinPoint < 0) return "a negative balance was read";
        if (first.giftDay < 1 || first.giftDay > 31) return "a spin day outside 1..31 was read";
        first.write_balance(*store);
        first.write_progress(*store);
        if (!store->flush()) return "";  // logged; nothing more to compare
    }
    shell::Progress again;
    {
        auto store = shell::SqliteStore::open(dir, "room1");
        if (!store->moved_aside().empty()) return "the store the game wrote was taken for a damaged one";
        again.read(*store);
    }
    if (!same_progress(first, again)) return "the saved progress reads back different";
    return "";
}

}  // namespace fuzz
