// Fuzzes the level file loader: any text either loads or is refused with a
// message, never crashes; a text that loads is shown and its views entered.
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
    std::string problem = fuzz::probe_level_text({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "level probe: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
