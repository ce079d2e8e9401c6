// The hint pictures shipped in data/hints.yaml: each names a room its level has.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>

#include "platform/log.h"
#include "shell/hint_book.h"

namespace {

namespace fs = std::filesystem;

// Each level.yaml is matched to its hints by the `level` number inside it, not by its folder's
// name, and a folder without the file is skipped. The range check comes first because the number
// then indexes the book.
TEST(HintBook, EveryShippedHintNamesARoomOfItsLevel) {
    auto book = shell::load_hint_book(fs::path(ESCAPE_SOURCE_DIR) / "data/hints.yaml");
    int checked = 0;
    for (const auto& dir : fs::directory_iterator(fs::path(ESCAPE_SOURCE_DIR) / "levels")) {
        fs::path file = dir.path() / "level.yaml";
        if (!fs::exists(file)) continue;
        YAML::Node level = YAML::LoadFile(file.string());
        int n = level["level"].as<int>();
        ASSERT_TRUE(n >= 1 && n <= 30) << file;
        for (const auto& h : book[static_cast<std::size_t>(n)]) {
            EXPECT_TRUE(level["rooms"][h.room].IsDefined()) << "level " << n << " has no room " << h.room;
            EXPECT_FALSE(h.text.empty());
            ++checked;
        }
    }
    // Without this the test would pass having compared nothing, for instance with no level found
    // or an empty book.
    EXPECT_GT(checked, 0);
}

// The text holds one good entry and four faults. Two are logged while parsing, and two only when
// `book[1]` is first read, so the order of the checks matters.
TEST(HintBook, FaultsAreLoggedAndWhatReadsIsKept) {
    std::vector<std::string> lines;
    auto old = platform::set_log_sink([&](platform::LogLevel, const std::string& m) { lines.push_back(m); });
    auto book = shell::parse_hint_book("1:\n  - [p1, \"ok\"]\n  - [p2]\n  - just text\n31:\n  - [p1, x]\n2: nope\n", "t");
    EXPECT_EQ(lines.size(), 2u);  // the outline's faults at once: level 31, level 2 not a list
    ASSERT_EQ(book[1].size(), 1u);  // level 1's own faults when it is read, once
    EXPECT_EQ(book[1][0].room, "p1");
    EXPECT_EQ(book[1].size(), 1u);
    EXPECT_TRUE(book[2].empty());
    // The sink writes into the local `lines`, so the old one goes back before that vector dies.
    platform::set_log_sink(old);
    EXPECT_EQ(lines.size(), 4u);
    // `lines[2]` is the first of level 1's own faults: `[p2]`, on the third line of the text, has
    // no hint text.
    EXPECT_NE(lines[2].find("t:3"), std::string::npos) << lines[2];
    auto broken = shell::parse_hint_book("1: [unclosed\n", "t");
    for (std::size_t n = 0; n < shell::HintBook::kSlots; ++n) EXPECT_TRUE(broken[n].empty());
}

}  // namespace
