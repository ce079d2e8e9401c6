#pragma once
// The debug trace. One line per fault or status change, with what and where.
// Never put identifiers of the player or the device in it.
#include <functional>
#include <string>

namespace platform {

enum class LogLevel { debug, info, warn, error };

void log(LogLevel level, const std::string& message);
inline void log_info(const std::string& m) { log(LogLevel::info, m); }
inline void log_warn(const std::string& m) { log(LogLevel::warn, m); }
inline void log_error(const std::string& m) { log(LogLevel::error, m); }

// Replaces where lines go (default: stderr, debug lines dropped). Returns the old sink.
using LogSink = std::function<void(LogLevel, const std::string&)>;
LogSink set_log_sink(LogSink sink);

}  // namespace platform
