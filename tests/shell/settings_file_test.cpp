// The user's settings file is the player's to edit, or to damage: whatever
// stands where it should be and whatever it holds, the game starts with the
// shipped values for what it cannot use and says once what is wrong.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log.h"
#include "shell/desktop_services.h"
#include "shell/settings.h"

namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "settings-XXXXXX").string();
        dir = mkdtemp(t.data());
        old_ = platform::set_log_sink([this](platform::LogLevel, const std::string& m) { lines.push_back(m); });
    }
    void TearDown() override {
        platform::set_log_sink(old_);
        fs::remove_all(dir);
    }
    std::size_t lines_with(const std::string& part) const {
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    shell::Settings load_user(const std::string& yaml) {
        std::ofstream(dir / "settings.yaml") << yaml;
        lines.clear();
        return shell::load_settings(shipped, dir / "settings.yaml");
    }
    const fs::path shipped = fs::path(ESCAPE_DATA_DIR) / "settings.data";
    fs::path dir;
    std::vector<std::string> lines;

private:
    platform::LogSink old_;
};

// A pipe would hold the start for ever in open(); none of these is read.
TEST_F(SettingsFile, WhatIsNotARegularFileIsRefusedWithoutWaitingAndTheShippedValuesStay) {
    const shell::Settings shipped_only = shell::load_settings(shipped, {});
    const fs::path user = dir / "settings.yaml";
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
        const char* says;
    };
    const Case cases[] = {
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a pipe, not a data file"},
        {"socket",
         [](const fs::path& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             const std::string path = p.string();
             ASSERT_LT(path.size(), sizeof a.sun_path);
             std::copy(path.begin(), path.end(), a.sun_path);
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
             ::close(fd);
         },
         "is a socket, not a data file"},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is a device, not a data file"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder, not a data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(user);
        c.make(user);
        lines.clear();
        const shell::Settings s = shell::load_settings(shipped, user);
        EXPECT_EQ(s.store_page, shipped_only.store_page);
        EXPECT_EQ(s.walkthroughs, shipped_only.walkthroughs);
        EXPECT_EQ(lines_with("settings.yaml"), 1u);
        EXPECT_EQ(lines_with("settings: " + user.string() + ": " + c.says + "; the file is ignored"), 1u)
            << (lines.empty() ? "" : lines.front());
    }
}

TEST_F(SettingsFile, UnknownKeysAreNamedInOneLine) {
    struct Case {
        const char* what;
        std::string yaml;
        std::string says;  // "": no line about keys
    };
    std::string many = "rating_app_id: mine\n";
    for (int i = 1; i <= 7; ++i) many += "extra" + std::to_string(i) + ": x\n";
    const Case cases[] = {
        {"known keys only", "rating_app_id: mine\nstore: {store_page: \"https://a.example/s\"}\n", ""},
        {"a typo", "rating_app_id: mine\nstore_pgae: x\n", "settings.yaml: unknown key \"store_pgae\" (line 2); it is ignored"},
        {"in a group", "ad_units:\n  banner: b\n  baner: c\n",
         "settings.yaml: unknown key \"ad_units.baner\" (line 3); it is ignored"},
        {"many", many,
         "settings.yaml: 7 unknown keys: \"extra1\" (line 2), \"extra2\" (line 3), \"extra3\" (line 4), \"extra4\" "
         "(line 5), \"extra5\" (line 6) and 2 more; they are ignored"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const shell::Settings s = load_user(c.yaml);
        EXPECT_EQ(s.rating_app_id == "mine", c.yaml.rfind("rating_app_id: mine", 0) == 0);
        EXPECT_EQ(lines_with("unknown key"), c.says.empty() ? 0u : 1u);
        if (!c.says.empty()) {
            EXPECT_EQ(lines_with(c.says), 1u) << ::testing::PrintToString(lines);
        }
    }
    // The shipped file uses only keys the game reads.
    lines.clear();
    shell::load_settings(shipped, {});
    EXPECT_EQ(lines_with("unknown key"), 0u);
}

// An address longer than any page's is refused for its size, in one line,
// by the settings and by the opener (which would otherwise fail to start
// the desktop's opener with an argument too long).
TEST_F(SettingsFile, AnOversizedAddressIsRefusedForItsSizeOnce) {
    const std::string huge = "https://store.example.com/" + std::string(200 * 1024, 'a');
    const shell::Settings s = load_user("store: {store_page: \"" + huge + "\"}\n");
    EXPECT_TRUE(s.store_page.empty());
    EXPECT_EQ(lines_with("store page address"), 1u);
    EXPECT_EQ(lines_with("the store page address is " + std::to_string(huge.size()) +
                         " bytes long; an address is at most 8192 bytes; it is switched off"),
              1u)
        << ::testing::PrintToString(lines);

    lines.clear();
    shell::DesktopOpener opener("true");  // a harmless program in place of the desktop's opener
    opener.open(huge);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "opener: refused an address of " + std::to_string(huge.size()) +
                            " bytes; an address is at most 8192 bytes");
    lines.clear();
    opener.open("https://store.example.com/" + std::string(8000, 'a'));
    EXPECT_TRUE(lines.empty()) << lines[0];
}

}  // namespace
