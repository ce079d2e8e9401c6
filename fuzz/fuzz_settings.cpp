// Fuzzes reading the settings file (shipped or the user's) and the hint book:
// any text is read or refused with log lines, and no address that would not
// work is kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "fuzz/settings_probe.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = fuzz::probe_settings_text({reinterpret_cast<const char*>(data), size});
    if (!problem.empty()) {
        std::fprintf(stderr, "settings probe: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
