/*
 * Serves level movies 1 to 30 from one folder: tells whether a level's file is there, reads its
 * name and picture for a card, and loads it for play. Both card and load_now go through has_level,
 * which normally answers from a cached directory listing. A loaded movie is handed out wrapped in
 * an EngineLevel, which unloads it when destroyed. The caches are filled inside const methods
 * without a lock, so calls must stay on one thread.
 */
#include <dirent.h>

#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>

#include "engine/game_mc.h"
#include "platform/scheduler.h"
#include "engine/data_file.h"
#include "engine/level_data.h"
#include "engine/level_loader.h"
#include "engine/level_movie.h"
#include "engine/var.h"
#include "platform/log.h"
#include "shell/level_source.h"
#include "shell/settings.h"

namespace shell {

namespace {

class EngineLevel : public LoadedLevel {
public:
    EngineLevel(std::shared_ptr<engine::LevelMovie> m, platform::SoundOutput& sound) : movie_(std::move(m)), sound_(sound) {}
    // Runs even after an explicit unload, so the movie's unload has to accept a second call.
    ~EngineLevel() override { movie_->unload(); }
    platform::ClipPtr root() const override { return movie_->root(); }
    void unload() override { movie_->unload(); }
    void resume_music() override {
        engine::GameMc* g = movie_->game();
        if (!g || !movie_->loaded()) return;
        std::string label = g->current_label();
        // "p3" and "p12" count as playing; "p" alone fails the size test, and "play" fails at its
        // "l", which is not a digit.
        bool playing = label.size() > 1 && label[0] == 'p' && label.find_first_not_of("0123456789", 1) == std::string::npos;
        if (playing && g->soundStatus() == 1 && !g->var().get(engine::Var::kPause) && !g->gameEnd())
            sound_.start_music(movie_->data().music);
    }

private:
    std::shared_ptr<engine::LevelMovie> movie_;
    platform::SoundOutput& sound_;
};

}  // namespace

MovieFolder::MovieFolder(std::filesystem::path folder, engine::EngineServices& services)
    : folder_(std::move(folder)), services_(services) {}

std::filesystem::path MovieFolder::file_of(int n) const {
    if (n < 1 || n > 30) return {};
    return folder_ / ("level-" + std::to_string(n));
}

bool MovieFolder::has_level(int n) const {
    if (n < 1 || n > 30) return false;
    auto i = static_cast<std::size_t>(n);
    auto& seen = seen_[i];
    if (seen) return true;
    // Lists on the first question, and again when a level already reported missing is asked for,
    // so a file added meanwhile is found. Asking for 1 to 30 in turn costs one listing; asking
    // again for a missing 7 costs another. A level once seen returns above and is not checked
    // again.
    if (!listed_ || missing_told_[i]) list_folder();
    if (listing_failed_) {
        // A folder that can be searched but not listed: each file on its own.
        std::error_code ec;
        seen = std::filesystem::is_regular_file(file_of(n), ec);
    } else {
        seen = listed_here_[i];
    }
    missing_told_[i] = !seen;
    return seen;
}

namespace {

// The level number of a name file_of gives ("level-" and the number as
// to_string writes it), or 0.
int level_of_name(std::string_view name) {
    constexpr std::string_view prefix = "level-";
    // A leading zero is refused because from_chars would read "level-07" as 7, while file_of(7)
    // names "level-7".
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix || name[prefix.size()] == '0') return 0;
    int n = 0;
    auto [end, err] = std::from_chars(name.data() + prefix.size(), name.data() + name.size(), n);
    if (err != std::errc() || end != name.data() + name.size() || n < 1 || n > 30) return 0;
    return n;
}

}  // namespace

void MovieFolder::list_folder() const {
    listed_ = true;
    listed_here_ = {};
    missing_told_ = {};
    DIR* dir = ::opendir(folder_.c_str());
    listing_failed_ = dir == nullptr;
    if (!dir) return;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno, cleared before each
        // call, tells them apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            if (errno) listing_failed_ = true;
            break;
        }
        int n = level_of_name(e->d_name);
        if (!n) continue;
        bool file = e->d_type == DT_REG;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            // Followed, as a look at the file itself would.
            std::error_code ec;
            file = std::filesystem::is_regular_file(file_of(n), ec);
        }
        listed_here_[static_cast<std::size_t>(n)] = file;
    }
    ::closedir(dir);
}

LevelCard MovieFolder::card(int n) const {
    if (n < 1 || n > 30 || !has_level(n)) return {};
    auto& c = cards_[static_cast<std::size_t>(n)];
    if (!c) {
        // Stored before the read, so a file that fails to parse keeps an empty card and is neither
        // read nor logged again.
        c = LevelCard{};
        try {
            auto f = file_of(n);
            auto card = engine::read_level_card(engine::read_data_file(f.string(), path_for_log(f)));
            c->name = card.name;
            c->picture = card.picture;
        } catch (const engine::LevelError& e) {
            platform::log_error("level select: no name for level " + std::to_string(n) + ": " + e.what());
        }
    }
    return *c;
}

void MovieFolder::load(int n, Done done) {
    // Level files are small: read on the game's thread, answered after this frame.
    services_.scheduler.delay(0, [this, n, done] {
        std::string error;
        auto m = load_now(n, error);
        done(std::move(m), error);
    });
}

std::unique_ptr<LoadedLevel> MovieFolder::load_now(int n, std::string& error) {
    auto f = file_of(n);
    if (f.empty()) {
        error = "level number " + std::to_string(n) + " is outside 1 to 30";
        return nullptr;
    }
    if (!has_level(n)) {
        error = path_for_log(f) + ": no such level movie";
        return nullptr;
    }
    auto r = engine::load_level_movie(f.string(), services_);
    if (!r.ok()) {
        error = r.error;
        return nullptr;
    }
    return std::make_unique<EngineLevel>(r.movie, services_.sound);
}

}  // namespace shell
