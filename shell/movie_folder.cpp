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
    auto& seen = seen_[static_cast<std::size_t>(n)];
    std::error_code ec;
    if (!seen) seen = std::filesystem::is_regular_file(file_of(n), ec);
    return seen;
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
