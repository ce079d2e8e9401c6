/*
 * Passes messages to one replaceable sink, at first a stderr printer that drops debug messages.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
LogSink& sink() {
    static LogSink s = [](LogLevel level, const std::string& m) {
        if (level == LogLevel::debug) return;
        static const char* names[] = {"debug", "info", "warn", "error"};
        std::fprintf(stderr, "[%s] %s\n", names[static_cast<int>(level)], m.c_str());
    };
    return s;
}
}  // namespace

void log(LogLevel level, const std::string& message) {
    // An empty sink silences logging.
    if (sink()) sink()(level, message);
}

LogSink set_log_sink(LogSink s) {
    // Returned so the caller can put it back later.
    LogSink old = sink();
    sink() = std::move(s);
    return old;
}

}  // namespace platform
