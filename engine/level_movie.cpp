/*
 * Loads a level into a movie that can go on the display, and takes it down again. Both load
 * functions hand a reading callback to one factory, which parses the data, builds the main clip
 * from it and hangs that clip under a one-frame root. A failure while reading or parsing comes
 * back as a LoadResult with a null movie and a message. Unloading ends the scope first, then the
 * sounds, then detaches the clips.
 */
#include "engine/level_movie.h"

#include "engine/data_file.h"
#include "engine/game_mc.h"
#include "engine/level_loader.h"
#include "platform/log.h"

namespace engine {

struct LevelMovie::Impl {
    explicit Impl(const EngineServices& s) : services(s) {}
    EngineServices services;  // a copy: the caller's may be a temporary
    // Declared before ctx, which refers to var and scope: members are destroyed in reverse order,
    // so both outlive it.
    Var var;
    platform::Scope scope;
    std::unique_ptr<LevelContext> ctx;
    std::shared_ptr<GameMc> game;
};

struct LevelMovieFactory {
    template <typename Read>
    static LoadResult make(const Read& read, const std::string& name, EngineServices& services) {
        std::shared_ptr<LevelMovie> movie(new LevelMovie);
        movie->impl_ = std::make_unique<LevelMovie::Impl>(services);
        auto& im = *movie->impl_;
        // Must exist before parsing, since parse_level declares fields in var and builds scripts
        // that capture this context.
        im.ctx.reset(new LevelContext{im.var, services.scheduler, services.sound, services.stage, im.scope, name});
        try {
            // The callback runs inside the try, so an unreadable file is reported like a faulty
            // one.
            movie->data_ = parse_level(read(), *im.ctx);
        } catch (const LevelError& e) {
            platform::log_error("level refused: " + std::string(e.what()));
            return {nullptr, e.what()};
        } catch (const std::exception& e) {
            // Unlike a LevelError, other exceptions don't name the file, so the name is put in
            // front.
            std::string msg = name + ": cannot read the level: " + e.what();
            platform::log_error("level refused: " + msg);
            return {nullptr, msg};
        }
        im.game = std::make_shared<GameMc>(*movie->data_, *im.ctx, services.opener, services.store_address);
        auto root = std::make_shared<platform::Clip>("level-" + std::to_string(movie->data_->number), 1);
        root->stop();
        // When the movie joins the display it hides the host's loading animation, once.
        std::weak_ptr<platform::DisplayObject> wr = root;
        // The listener is stored on the root, so capturing a shared pointer to it would form a
        // cycle that keeps it alive.
        root->add_listener(platform::EventType::added, "onAdded", [wr](platform::Event&) {
            auto r = wr.lock();
            if (!r) return;
            for (auto* p = r->parent(); p; p = p->parent()) {
                if (auto anim = p->child("LoaderAnim")) {
                    anim->visible = false;
                    break;
                }
            }
            r->remove_listener(platform::EventType::added, "onAdded");
        });
        root->add_child(im.game);
        movie->root_ = root;
        // Set only once everything is built; until then unload(), and so the destructor, does
        // nothing.
        movie->loaded_ = true;
        platform::log_info("level " + std::to_string(movie->data_->number) + " loaded from " + name);
        return {movie, ""};
    }
};

LevelMovie::~LevelMovie() { unload(); }

platform::ClipPtr LevelMovie::main_clip() const { return impl_ ? impl_->game : nullptr; }
GameMc* LevelMovie::game() const { return impl_ ? impl_->game.get() : nullptr; }
Var& LevelMovie::var() { return impl_->var; }

void LevelMovie::unload() {
    if (!loaded_) return;
    loaded_ = false;
    impl_->scope.end();
    impl_->services.sound.stop_all();
    if (root_) {
        // The stage is shared with the host, so a drag is stopped only when the dragged object
        // lies under this root.
        if (impl_->services.stage.dragged() && root_->contains(impl_->services.stage.dragged().get()))
            impl_->services.stage.stop_drag();
        root_->remove_from_parent();
    }
    if (impl_->game) {
        impl_->game->stop();
        impl_->game->remove_all_children();
    }
}

LoadResult load_level_movie_text(const std::string& text, const std::string& name, EngineServices& services) {
    return LevelMovieFactory::make([&] { return read_data(text, name); }, name, services);
}

LoadResult load_level_movie(const std::string& path, EngineServices& services) {
    return LevelMovieFactory::make([&] { return read_data_file(path); }, path, services);
}

// Does a full load against a throwaway stage and a recording sound output, then returns the error,
// which is empty when the level is good.
std::string check_level_file(const std::string& path) {
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    auto stage = std::make_shared<platform::Stage>(kStageWidth, kStageHeight);
    EngineServices services{scheduler, *stage, sound, nullptr, ""};
    auto r = load_level_movie(path, services);
    if (r.movie) r.movie->unload();
    return r.error;
}

std::string level_movie_path(const std::string& data_dir, int level_number) {
    return data_dir + "/movies/level-" + std::to_string(level_number);
}

}  // namespace engine
