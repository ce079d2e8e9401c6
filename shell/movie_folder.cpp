#include <charconv>
#include <string_view>
#include <system_error>

#include "engine/game_mc.h"
#include "platform/scheduler.h"
#include "engine/level_data.h"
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
    ~EngineLevel() override { movie_->unload(); }
    platform::ClipPtr root() const override { return movie_->root(); }
    void unload() override { movie_->unload(); }
    void resume_music() override {
        engine::GameMc* g = movie_->game();
        if (!g || !movie_->loaded()) return;
        std::string label = g->current_label();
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

void MovieFolder::list_folder() const {
    listed_ = true;
    listed_here_ = {};
    missing_told_ = {};
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, ec);
    listing_failed_ = bool(ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        // Only the names file_of gives: "level-" and the number as written by to_string.
        std::string name = it->path().filename().string();
        constexpr std::string_view prefix = "level-";
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const char* first = name.data() + prefix.size();
        const char* last = name.data() + name.size();
        int n = 0;
        auto [end, err] = std::from_chars(first, last, n);
        if (err != std::errc() || end != last || n < 1 || n > 30 || *first == '0') continue;
        // Follows a link as a look at the file itself would.
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) listed_here_[static_cast<std::size_t>(n)] = true;
    }
    if (ec) listing_failed_ = true;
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
