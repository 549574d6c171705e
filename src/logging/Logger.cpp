/*
 * Log entries pass a level filter and go to a single sink, all under the logger's mutex. A scoped
 * capture swaps in a sink that stores copies in its own list, guarded by a second mutex, and puts
 * the earlier sink back on destruction. Nested captures must therefore end in reverse order.
 */
#include "logging/Logger.h"

#include <cstdio>

namespace logging {

Logger& Logger::Instance() {
    static Logger instance;
    return instance;
}

Logger::Logger() : m_sink(&Logger::WriteToStandardError) {}

void Logger::Write(LogLevel level, std::string text) {
    std::lock_guard lock(m_mutex);
    // With the minimum at Warning (2), Info (1) is dropped and Error (3) passes.
    if (level < m_minimumLevel || !m_sink) {
        return;
    }
    // The mutex is not recursive, so a sink must not call back into the logger's locking methods.
    m_sink(LogEntry{level, std::move(text)});
}

LogSink Logger::SetSink(LogSink sink) {
    std::lock_guard lock(m_mutex);
    std::swap(m_sink, sink);
    return sink;
}

void Logger::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(m_mutex);
    m_minimumLevel = level;
}

std::string_view Logger::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
        case LogLevel::Exception: return "exception";
    }
    return "info";
}

void Logger::WriteToStandardError(const LogEntry& entry) {
    const std::string_view name = LevelName(entry.level);
    // A string_view need not end in a null, hence the explicit length for the name.
    std::fprintf(stderr, "[%.*s] %s\n", static_cast<int>(name.size()), name.data(), entry.text.c_str());
}

ScopedLogCapture::ScopedLogCapture() {
    m_previous = Logger::Instance().SetSink([this](const LogEntry& entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    });
}

// SetSink waits for a running sink call, so none still uses `this` when the members are destroyed.
ScopedLogCapture::~ScopedLogCapture() { Logger::Instance().SetSink(std::move(m_previous)); }

std::vector<LogEntry> ScopedLogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<std::string> ScopedLogCapture::Texts() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    texts.reserve(m_entries.size());
    for (const LogEntry& entry : m_entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

bool ScopedLogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    for (const LogEntry& entry : m_entries) {
        // Matches the whole text, not a part of it.
        if (entry.text == text) {
            return true;
        }
    }
    return false;
}

void ScopedLogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace logging
