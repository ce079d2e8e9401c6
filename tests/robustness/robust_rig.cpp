/*
 * Builds the throwaway files and process isolation that the robustness tests run on. make_data_dir
 * fills a folder, typically inside a TempDir, from the movies that built_levels finds under
 * ESCAPE_DATA_DIR. LogCatcher diverts the process-wide log sink into memory for as long as it
 * lives. in_child and run both report problems as text, so an empty string means success in
 * either.
 */
#include "robust_rig.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace robust {

TempDir::TempDir(const std::string& what, const fs::path& base) {
    std::error_code ec;
    fs::path root = base.empty() ? fs::temp_directory_path() : base;
    if (!fs::is_directory(root, ec)) return;
    std::string tmpl = (root / ("escape-" + what + "-XXXXXX")).string();
    // mkdtemp overwrites the X's in place, so tmpl then holds the real name; on failure path_
    // stays empty and the destructor removes nothing.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) {
        // A test may leave it read-only.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
}

std::vector<std::pair<int, fs::path>> built_levels() {
    std::vector<std::pair<int, fs::path>> out;
    for (int n = 1; n <= 30; ++n) {
        fs::path p = fs::path(ESCAPE_DATA_DIR) / "movies" / ("level-" + std::to_string(n));
        if (fs::exists(p)) out.emplace_back(n, p);
    }
    return out;
}

fs::path make_data_dir(const fs::path& where) {
    fs::path data = where / "data";
    fs::create_directories(data / "movies");
    for (const char* f : {"settings.data", "hints.data"})
        if (fs::exists(fs::path(ESCAPE_DATA_DIR) / f)) fs::copy_file(fs::path(ESCAPE_DATA_DIR) / f, data / f);
    auto built = built_levels();
    // Numbers with no movie of their own get the smallest one: quickest to load.
    fs::path smallest;
    for (const auto& [m, p] : built)
        if (smallest.empty() || fs::file_size(p) < fs::file_size(smallest)) smallest = p;
    // With only levels 3 and 7 built and 7 the smaller, level-3 gets its own movie and the other
    // 29 numbers get level 7's. With none built, the movies folder stays empty.
    for (int n = 1; n <= 30 && !built.empty(); ++n) {
        fs::path src = smallest;
        for (const auto& [m, p] : built)
            if (m == n) src = p;
        fs::copy_file(src, data / "movies" / ("level-" + std::to_string(n)));
    }
    return data;
}

LogCatcher::LogCatcher() {
    // The sink captures this, so the destructor must put the old one back; nested catchers have to
    // end in reverse order.
    old_ = platform::set_log_sink([this](platform::LogLevel l, const std::string& m) {
        lines_.push_back(m);
        levels_.push_back(l);
    });
}

LogCatcher::~LogCatcher() { platform::set_log_sink(old_); }

std::vector<std::string> LogCatcher::faults() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == platform::LogLevel::warn || levels_[i] == platform::LogLevel::error) out.push_back(lines_[i]);
    return out;
}

bool LogCatcher::has(const std::string& part) const {
    for (const auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string in_child(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return std::string("pipe: ") + std::strerror(errno);
    pid_t pid = fork();
    if (pid < 0) return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        close(fds[0]);
        std::string r = body();
        std::size_t off = 0;
        while (off < r.size()) {
            ssize_t n = write(fds[1], r.data() + off, r.size() - off);
            if (n <= 0) break;
            off += static_cast<std::size_t>(n);
        }
        close(fds[1]);
        // _exit skips the atexit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be flushed twice.
        _exit(0);
    }
    // While the parent holds this write end open, the read loop never sees end of file.
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after draining the pipe, since a child blocked on a full pipe could not exit.
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) return "child died: signal " + std::to_string(WTERMSIG(status)) + " " + out;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child died: exit " + std::to_string(WEXITSTATUS(status)) + " " + out;
    return out;
}

std::string run(app::HeadlessHost& host, const std::string& line) {
    std::string e = host.player().run_line(line);
    return e.empty() ? "" : line + ": " + e;
}

}  // namespace robust
