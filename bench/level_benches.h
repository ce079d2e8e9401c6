#pragma once
// The per-level benchmarks are registered at start, one set per level movie
// found in the data folder.
namespace bench {
void register_level_benches();
}
