// Fuzzes reading the saved store "room1": any file, or any rows in a valid
// file, opens without crashing, reads within range, and what the game then
// saves reads back the same.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/store_probe.h"
#include "platform/log.h"

namespace {
std::filesystem::path g_dir;
void remove_dir() {
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::set_log_sink([](platform::LogLevel, const std::string&) {});
    // A memory-backed folder where there is one: the store syncs every write.
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                : std::filesystem::temp_directory_path();
    g_dir = base / ("escape-fuzz-store-" + std::to_string(getpid()));
    std::atexit(remove_dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = fuzz::probe_store_bytes({reinterpret_cast<const char*>(data), size}, g_dir);
    if (!problem.empty()) {
        std::fprintf(stderr, "store probe: %s\n", problem.c_str());
        __builtin_trap();
    }
    return 0;
}
