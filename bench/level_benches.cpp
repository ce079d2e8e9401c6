#include "bench/level_benches.h"

namespace bench {
void register_level_benches() {}
}  // namespace bench
