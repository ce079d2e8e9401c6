#pragma once
// The per-level benchmarks are registered at start, one set per level movie
// found in the data folder.
#include <filesystem>

namespace bench {
void register_level_benches();

// levels/NN-name/ of level number n in the sources, or "" when there is none.
std::filesystem::path level_source_folder(int n);
}
