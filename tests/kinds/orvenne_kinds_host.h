#pragma once
// The engine tests' bare host, holding the engine services for as long as the
// loaded movie may use them (the movie keeps a reference to them until it is
// unloaded).
#include <memory>
#include <string>

#include "../engine/harness.h"

namespace kindtest {

struct KindHost : enginetest::Host {
    ~KindHost() {
        if (movie) movie->unload();
        movie.reset();
    }
    std::string load_text(const std::string& text, const std::string& name = "test.yaml") {
        services = std::make_unique<engine::EngineServices>(
            engine::EngineServices{scheduler, *stage, sound, &opener, "https://store.example/maker"});
        auto r = engine::load_level_movie_text(text, name, *services);
        if (!r.ok()) return r.error;
        movie = r.movie;
        stage->add_child(movie->root());
        return "";
    }
    std::unique_ptr<engine::EngineServices> services;
};

}  // namespace kindtest
