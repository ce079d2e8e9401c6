#pragma once
// Shared pieces of the robustness tests: a data folder in which every level
// number has a movie installed, the whole headless game on it, a child
// process that reports back, and a log catcher.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/headless_host.h"
#include "platform/log.h"

namespace robust {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    // Under `base` (default: the system's temporary folder); empty path() when it cannot be made.
    explicit TempDir(const std::string& what, const fs::path& base = {});
    ~TempDir();
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The shipped settings and hints with a movie for each of the thirty level
// numbers: the built one where it exists, else a copy of the smallest built
// one, so the shell can sell and enter every locked level.
fs::path make_data_dir(const fs::path& where);

// The built level movies, by level number.
std::vector<std::pair<int, fs::path>> built_levels();

// Catches log lines while it lives.
class LogCatcher {
public:
    LogCatcher();
    ~LogCatcher();
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines at warn or error level.
    std::vector<std::string> faults() const;
    bool has(const std::string& part) const;
    void clear() { lines_.clear(); levels_.clear(); }

private:
    std::vector<std::string> lines_;
    std::vector<platform::LogLevel> levels_;
    platform::LogSink old_;
};

// Runs `body` in a forked child; its returned text comes back (empty: it went
// well). A child that dies returns "child died: ...".
std::string in_child(const std::function<std::string()>& body);

// Runs one script line; on failure returns "LINE: message".
std::string run(app::HeadlessHost& host, const std::string& line);

}  // namespace robust
