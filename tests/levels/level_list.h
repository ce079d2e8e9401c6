#pragma once
// The level folders the level tests run over, and the test names made of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace leveltest {

// Folders under levels/ that hold `file` ("level.yaml", "playthrough.play"), sorted.
inline std::vector<std::string> level_dirs_with(const std::string& file) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (const auto& dir : fs::directory_iterator(fs::path(ESCAPE_SOURCE_DIR) / "levels"))
        if (dir.is_directory() && fs::exists(dir.path() / file)) out.push_back(dir.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// "level_01_tessavel" for the folder "01-tessavel".
inline std::string level_test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return "level_" + n;
}

}  // namespace leveltest
