// Replays every input the fuzz targets ever crashed on (kept under
// fixtures/level-files, fixtures/compiled-levels, fixtures/stores,
// fixtures/settings and fixtures/pictures), plus the real
// files they start from, through the same probes the fuzz targets run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/level_probe.h"
#include "fuzz/picture_probe.h"
#include "fuzz/settings_probe.h"
#include "fuzz/store_probe.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

// Binary mode hands the probe the exact bytes on disk, NUL bytes included. A file that cannot be
// opened comes back as an empty string.
std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A missing folder gives an empty list rather than an error, so a caller that needs input asserts
// on the list itself. Subfolders are not entered and names starting with a dot are skipped.
std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') out.push_back(e.path());
    // Directory order is unspecified; sorting makes failures appear in the same order on each run.
    std::sort(out.begin(), out.end());
    return out;
}

class QuietLog : public ::testing::Test {
protected:
    // Setting a sink returns the previous one; TearDown puts it back, so tests that run later in
    // this process log as before.
    void SetUp() override { old_ = platform::set_log_sink([](platform::LogLevel, const std::string&) {}); }
    void TearDown() override { platform::set_log_sink(old_); }
    platform::LogSink old_;
};

using FuzzFixtures = QuietLog;

TEST_F(FuzzFixtures, LevelFilesThatOnceCrashedAreLoadedOrRefused) {
    std::vector<fs::path> inputs = files_in(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "level-files");
    // Looks one folder deep: levels/x/level.yaml is taken, and a folder without that file is
    // passed over.
    for (const auto& e : fs::directory_iterator(fs::path(ESCAPE_SOURCE_DIR) / "levels"))
        if (fs::exists(e.path() / "level.yaml")) inputs.push_back(e.path() / "level.yaml");
    ASSERT_FALSE(inputs.empty());
    // An empty answer means the probe has nothing to report; other text is the failure. EXPECT
    // keeps the loop going, so one bad file does not hide the next.
    for (const auto& p : inputs) EXPECT_EQ(fuzz::probe_level_text(read_all(p)), "") << p;
}

TEST_F(FuzzFixtures, CompiledLevelsThatOnceCrashedAreLoadedOrRefused) {
    std::vector<fs::path> inputs = files_in(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "compiled-levels");
    for (const auto& p : files_in(fs::path(ESCAPE_DATA_DIR) / "movies")) inputs.push_back(p);
    ASSERT_FALSE(inputs.empty());
    for (const auto& p : inputs) EXPECT_EQ(fuzz::probe_compiled_bytes(read_all(p)), "") << p;
}

TEST_F(FuzzFixtures, StoresThatOnceCrashedOpenAndSaveAgain) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    fs::path dir = fs::temp_directory_path() / ("escape-store-fixture-" + std::to_string(::getpid()));
    for (const auto& p : files_in(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "stores"))
        EXPECT_EQ(fuzz::probe_store_bytes(read_all(p), dir), "") << p;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST_F(FuzzFixtures, SettingsAndHintsThatOnceCrashedAreReadOrRefused) {
    // Settings and hints share one probe. The hint book gets a first line of its own, which YAML
    // reads as a comment.
    std::vector<std::string> inputs = {read_all(fs::path(ESCAPE_SOURCE_DIR) / "data" / "settings.yaml"),
                                       "#hints\n" + read_all(fs::path(ESCAPE_SOURCE_DIR) / "data" / "hints.yaml")};
    for (const auto& p : files_in(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "settings")) inputs.push_back(read_all(p));
    // The inputs are held as text without their paths, so a failure is identified by its first 80
    // characters.
    for (const auto& text : inputs) EXPECT_EQ(fuzz::probe_settings_text(text), "") << text.substr(0, 80);
}

TEST_F(FuzzFixtures, PicturesThatOnceCrashedAreCheckedWithAReason) {
    std::vector<fs::path> inputs = files_in(fs::path(ESCAPE_TEST_DIR) / "fixtures" / "pictures");
    for (const auto& p : files_in(fs::path(ESCAPE_DATA_DIR) / "pictures" / "fluent")) inputs.push_back(p);
    ASSERT_FALSE(inputs.empty());
    for (const auto& p : inputs) EXPECT_EQ(fuzz::probe_picture_text(read_all(p)), "") << p;
}

}  // namespace
