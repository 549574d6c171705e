#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace logging {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Exception = 4 };

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string text;

    bool operator==(const LogEntry&) const = default;
};

using LogSink = std::function<void(const LogEntry&)>;

// The engine log: one entry per call, handed to one sink. Safe to call from any
// thread; the sink runs under the logger's lock, so entries never interleave.
// The default sink writes each entry as one line to standard error.
class Logger {
public:
    static Logger& Instance();

    void Write(LogLevel level, std::string text);
    void Debug(std::string text) { Write(LogLevel::Debug, std::move(text)); }
    void Info(std::string text) { Write(LogLevel::Info, std::move(text)); }
    void Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
    void Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
    void Exception(std::string text) { Write(LogLevel::Exception, std::move(text)); }

    // Replaces the sink and answers the previous one; an empty sink drops entries.
    LogSink SetSink(LogSink sink);
    // Entries below this level are dropped before they reach the sink.
    void SetMinimumLevel(LogLevel level);

    static std::string_view LevelName(LogLevel level);
    static void WriteToStandardError(const LogEntry& entry);

private:
    Logger();

    std::mutex m_mutex;
    LogSink m_sink;
    LogLevel m_minimumLevel = LogLevel::Debug;
};

// Collects every entry written while it lives (tests); restores the previous
// sink when it goes out of scope.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    LogSink m_previous;
};

}  // namespace logging
