/*
 * Collects console output in memory, joining pieces from Write until WriteLine completes the line,
 * so tests can compare whole lines.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logging/TextWriter.h"

namespace data::testing {

// Records the console's lines while it is installed (logging::Console::SetOut).
class ConsoleLines final : public logging::TextWriter {
public:
    using TextWriter::Write;
    using TextWriter::WriteLine;
    void Write(std::string_view text) override { partial += text; }
    void Write(char character) override { partial += character; }
    void WriteLine(std::string_view text) override {
        // Write("a") followed by WriteLine("b") stores "ab"; text without a closing WriteLine
        // stays in partial.
        lines.push_back(partial + std::string(text));
        partial.clear();
    }
    void Flush() override {}

    std::vector<std::string> lines;
    std::string partial;
};

}  // namespace data::testing
