// Fuzzes the compiled level form the game ships: any bytes either load or are
// refused with a message, never crash; seeded with the build's compiled movies.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/level_probe.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = fuzz::probe_compiled_bytes({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "compiled level probe: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
