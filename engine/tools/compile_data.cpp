// Build steps: compiles a YAML data file into the form the game reads, or
// makes the pictures the data files name (engine/tools/picture_step.h).
//   escape-compile level|data IN.yaml OUT SOURCE_NAME
//   escape-compile rooms MOVIE     lists a level's rooms for scripts
//                                  (scripts/gallery.sh): "level N name", then
//                                  "room label title" in frame order, tab-separated
//   escape-compile pictures ART_SETS_DIR OUT_DIR ROOT FILE...
// A level is also loaded whole from its compiled form, so a file that fails
// the loader's checks fails the build with its "file:line: field: fault".
// SOURCE_NAME is what faults found later at run time are reported under.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_file.h"
#include "engine/level_data.h"
#include "engine/level_movie.h"
#include "engine/tools/picture_step.h"
#include "platform/log.h"

namespace {

int list_rooms(const std::string& movie) {
    platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    platform::Scheduler scheduler;
    platform::RecordingSound sound;
    auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
    engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
    auto r = engine::load_level_movie(movie, services);
    if (!r.ok()) {
        std::cerr << r.error << "\n";
        return 1;
    }
    const engine::LevelData& data = r.movie->data();
    std::vector<const engine::Room*> rooms;
    for (const auto& [label, room] : data.rooms) rooms.push_back(&room);
    std::sort(rooms.begin(), rooms.end(), [](auto* a, auto* b) { return a->frame < b->frame; });
    std::cout << "level\t" << data.number << "\t" << data.name << "\n";
    for (const engine::Room* room : rooms) {
        std::string title;
        for (const auto& c : data.clips_of(*room))
            if (c && c->is_text && c->name == "room_title") title = c->text;
        std::cout << "room\t" << room->label << "\t" << title << "\n";
    }
    r.movie->unload();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "rooms") return list_rooms(argv[2]);
    if (argc >= 5 && std::string(argv[1]) == "pictures")
        return escape_tools::run_picture_step(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc),
                                              std::cerr);
    if (argc != 5 || (std::string(argv[1]) != "level" && std::string(argv[1]) != "data")) {
        std::cerr << "usage: escape-compile level|data IN.yaml OUT SOURCE_NAME\n"
                     "       escape-compile rooms MOVIE\n"
                     "       escape-compile pictures ART_SETS_DIR OUT_DIR ROOT FILE...\n";
        return 2;
    }
    const std::string mode = argv[1], in_path = argv[2], out_path = argv[3], name = argv[4];
    std::string compiled;
    try {
        std::ifstream in(in_path, std::ios::binary);
        if (!in) throw engine::LevelError(name, 0, "", "cannot open " + in_path);
        std::ostringstream text;
        text << in.rdbuf();
        compiled = engine::compile_data(text.str(), name);
    } catch (const engine::LevelError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (mode == "level") {
        platform::set_log_sink([](platform::LogLevel, const std::string&) {});
        platform::Scheduler scheduler;
        platform::RecordingSound sound;
        auto stage = std::make_shared<platform::Stage>(engine::kStageWidth, engine::kStageHeight);
        engine::EngineServices services{scheduler, *stage, sound, nullptr, ""};
        auto r = engine::load_level_movie_text(compiled, name, services);
        if (!r.ok()) {
            std::cerr << r.error << "\n";
            return 1;
        }
        r.movie->unload();
        // The load above ran every check on this very content; the game's
        // loads of the written file may skip those that only depend on it.
        compiled = engine::mark_proven(std::move(compiled));
    }
    std::string tmp = out_path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(compiled.data(), static_cast<std::streamsize>(compiled.size()));
        if (!out) {
            std::cerr << out_path << ": cannot write\n";
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), out_path.c_str()) != 0) {
        std::cerr << out_path << ": cannot write\n";
        return 1;
    }
    return 0;
}
