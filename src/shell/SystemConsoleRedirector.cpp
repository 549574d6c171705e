/*
 * Collects console output into log entries and keeps the recent log texts for crash reports.
 * Redirect installs a ConsoleLineWriter, which buffers text and passes it to the Logger; the queue
 * is filled separately through enqueueNewLog and read by CaptureException as JSON. The installed
 * writer and the queue sit in one process-wide state behind a mutex, while the line writer guards
 * its buffer with its own.
 */
#include "shell/SystemConsoleRedirector.h"

#include <deque>
#include <memory>
#include <utility>

#include "json/Json.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "platform/CrashReporter.h"

namespace shell {
namespace {

struct RedirectorState {
    std::mutex mutex;
    std::shared_ptr<SystemConsoleRedirector::ConsoleLineWriter> writer;
    // The console's writer before the first Redirect, for ResetForTests.
    std::shared_ptr<logging::TextWriter> replacedOut;
    // Empty until Redirect, which lets LogsJson tell "null" (no queue yet) from "[]" (a queue
    // without texts).
    std::optional<std::deque<std::string>> logs;
};

// A function-local static is created on first use, and the language makes that creation
// thread-safe.
RedirectorState& State() {
    static RedirectorState state;
    return state;
}

}  // namespace

void SystemConsoleRedirector::ConsoleLineWriter::Write(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_buffer.append(text);
    // Only the last character is checked: "a\nb" stays buffered whole, and "a\nb\n" becomes a
    // single entry with both line feeds in it.
    if (!text.empty() && text.back() == '\n') {
        FlushLocked();
    }
}

void SystemConsoleRedirector::ConsoleLineWriter::Write(char character) {
    std::lock_guard lock(m_mutex);
    m_buffer.push_back(character);
    if (character == '\n') {
        FlushLocked();
    }
}

void SystemConsoleRedirector::ConsoleLineWriter::WriteLine(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_buffer.append(text);
    FlushLocked();
}

void SystemConsoleRedirector::ConsoleLineWriter::Flush() {
    std::lock_guard lock(m_mutex);
    FlushLocked();
}

// The caller must already hold m_mutex, which is not recursive. The swap empties the buffer before
// the entry is logged.
void SystemConsoleRedirector::ConsoleLineWriter::FlushLocked() {
    if (m_buffer.empty()) {
        return;
    }
    std::string line;
    line.swap(m_buffer);
    logging::Logger::Instance().Info(std::move(line));
}

SystemConsoleRedirector::KarvoException::KarvoException(std::string header, std::string message,
                                                        std::string stackTrace)
    : std::runtime_error(message),
      m_header(std::move(header)),
      m_message(std::move(message)),
      m_stackTrace(std::move(stackTrace)) {}

std::string SystemConsoleRedirector::KarvoException::ToString() const {
    return "[KARVO EXCEPTION] " + m_header + ": " + m_message + " \n " + "[STACK TRACE]: " + m_stackTrace;
}

void SystemConsoleRedirector::Quirvel::CaptureException(const std::exception& ex) {
    // Attached before the exception is logged, so the metadata is in place when that entry is
    // written.
    platform::CrashReporter::Current()->SetUserMetadata("logs", LogsJson());
    const auto* karvo = dynamic_cast<const KarvoException*>(&ex);
    logging::Logger::Instance().Exception(karvo != nullptr ? karvo->ToString() : std::string(ex.what()));
}

void SystemConsoleRedirector::Redirect() {
    RedirectorState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.writer) {
        state.writer = std::make_shared<ConsoleLineWriter>();
        // Stored only on the first call, so reinstalling the writer below cannot overwrite the
        // console's earlier output.
        state.replacedOut = logging::Console::SetOut(state.writer);
    } else if (logging::Console::Out() != state.writer) {
        logging::Console::SetOut(state.writer);
    }
    if (!state.logs) {
        state.logs.emplace();
    }
}

void SystemConsoleRedirector::enqueueNewLog(std::string log) {
    RedirectorState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.logs) {
        return;
    }
    // The test runs before the append: with 20 texts nothing is dropped and the queue grows to 21;
    // from then on each append drops one first.
    if (state.logs->size() > static_cast<std::size_t>(MAX_LOGS)) {
        state.logs->pop_front();
    }
    state.logs->push_back(std::move(log));
}

std::optional<std::vector<std::string>> SystemConsoleRedirector::logs() {
    RedirectorState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.logs) {
        return std::nullopt;
    }
    // A copy, so the caller can use it after the lock is released.
    return std::vector<std::string>(state.logs->begin(), state.logs->end());
}

std::string SystemConsoleRedirector::LogsJson() { return json::Write(logs()); }

void SystemConsoleRedirector::ResetForTests() {
    RedirectorState& state = State();
    std::lock_guard lock(state.mutex);
    // Without a writer there was no Redirect, hence no earlier output to put back.
    if (state.writer) {
        logging::Console::SetOut(std::move(state.replacedOut));
    }
    state.writer.reset();
    state.replacedOut.reset();
    state.logs.reset();
}

}  // namespace shell
