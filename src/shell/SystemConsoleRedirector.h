#pragma once

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "logging/TextWriter.h"

namespace shell {

// Sends the process console into the engine log, so that the game's
// diagnostic lines show up in the device log, and keeps a short queue of log
// texts that a crash report carries along.
class SystemConsoleRedirector {
public:
    static constexpr std::int32_t MAX_LOGS = 20;

    // Gathers console text and hands it to the engine log one line at a time:
    // a piece ending in a line feed, or a WriteLine, passes the gathered text
    // on as one information entry. Shared by every thread that writes to the
    // console, so each call holds the writer's lock for its whole run.
    class ConsoleLineWriter final : public logging::TextWriter {
    public:
        using logging::TextWriter::Write;
        using logging::TextWriter::WriteLine;

        void Write(std::string_view text) override;
        void Write(char character) override;
        // Adds no line feed: the entry is exactly the gathered text.
        void WriteLine(std::string_view text) override;
        // An empty buffer makes no entry.
        void Flush() override;

    private:
        void FlushLocked();

        std::mutex m_mutex;
        std::string m_buffer;
    };

    // The game's own failure: a short header, the message (also what()) and a
    // stack trace supplied by the thrower.
    class KarvoException : public std::runtime_error {
    public:
        KarvoException(std::string header, std::string message, std::string stackTrace);

        const std::string& Header() const { return m_header; }
        const std::string& Message() const { return m_message; }
        const std::string& stackTrace() const { return m_stackTrace; }
        // "[KARVO EXCEPTION] header: message \n [STACK TRACE]: trace"
        std::string ToString() const;

    private:
        std::string m_header;
        std::string m_message;
        std::string m_stackTrace;
    };

    struct Quirvel {
        // Attaches the log queue to the crash reporter as the metadata "logs"
        // (JSON null before the first Redirect), then writes `ex` to the engine
        // log as an exception entry.
        static void CaptureException(const std::exception& ex);
    };

    SystemConsoleRedirector() = delete;

    // Installs the line writer as the console's output and creates the log
    // queue. Start-up calls it more than once; later calls keep the installed
    // writer (with its unfinished line) and the queue.
    static void Redirect();
    // Keeps at most MAX_LOGS + 1 texts: the oldest goes when the queue holds
    // more than MAX_LOGS before the append. Dropped before the first Redirect,
    // when there is no queue yet.
    static void enqueueNewLog(std::string log);
    // The queue, oldest first; no value before the first Redirect.
    static std::optional<std::vector<std::string>> logs();
    // The queue as a JSON array of its texts, or "null" before the first Redirect.
    static std::string LogsJson();

    // Tests: puts back the console writer that the first Redirect replaced and
    // forgets the line writer and the queue.
    static void ResetForTests();
};

}  // namespace shell
