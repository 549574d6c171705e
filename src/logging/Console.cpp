/*
 * Console output is routed through one replaceable writer held in process-wide state. Each write
 * fetches the current writer under the state's lock, then calls it after that lock is released, so
 * a slow writer doesn't block a swap. The shared pointer keeps a writer alive until calls already
 * using it finish.
 */
#include "logging/Console.h"

#include <cstdio>
#include <mutex>

namespace logging {
namespace {

class StandardOutputWriter final : public TextWriter {
public:
    using TextWriter::Write;
    using TextWriter::WriteLine;

    void Write(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    void Write(char character) override {
        std::lock_guard lock(m_mutex);
        std::fputc(character, stdout);
    }
    void WriteLine(std::string_view text) override {
        // One lock spans text and newline, so another thread using this writer can't slip output
        // between them.
        std::lock_guard lock(m_mutex);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    void Flush() override {
        std::lock_guard lock(m_mutex);
        std::fflush(stdout);
    }

private:
    std::mutex m_mutex;
};

struct ConsoleState {
    std::mutex mutex;
    std::shared_ptr<TextWriter> out = std::make_shared<StandardOutputWriter>();
};

ConsoleState& State() {
    static ConsoleState state;
    return state;
}

}  // namespace

void Console::Write(std::string_view text) { Out()->Write(text); }

void Console::WriteLine(std::string_view text) { Out()->WriteLine(text); }

void Console::WriteLine() { Out()->WriteLine(); }

std::shared_ptr<TextWriter> Console::SetOut(std::shared_ptr<TextWriter> writer) {
    if (!writer) {
        writer = std::make_shared<StandardOutputWriter>();
    }
    ConsoleState& state = State();
    std::lock_guard lock(state.mutex);
    // After the swap `writer` holds the previous writer, which the caller now owns.
    std::swap(state.out, writer);
    return writer;
}

std::shared_ptr<TextWriter> Console::Out() {
    ConsoleState& state = State();
    std::lock_guard lock(state.mutex);
    return state.out;
}

}  // namespace logging
