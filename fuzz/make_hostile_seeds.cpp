// make_hostile_seeds DIR...: writes the small hostile compiled trees (shared,
// self-holding, too many nodes; fuzz/hostile_trees.h) into each folder, so
// the fuzzers start from them as well as from real files.
#include <filesystem>
#include <fstream>

#include "fuzz/hostile_trees.h"

int main(int argc, char** argv) {
    const auto trees = fuzz::hostile_trees(true);
    for (int i = 1; i < argc; ++i) {
        std::filesystem::create_directories(argv[i]);
        for (const auto& t : trees) {
            std::ofstream out(std::filesystem::path(argv[i]) / ("hostile-" + t.name), std::ios::binary);
            out.write(t.bytes.data(), static_cast<std::streamsize>(t.bytes.size()));
            if (!out) return 1;
        }
    }
    return 0;
}
