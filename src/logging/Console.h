#pragma once

#include <memory>
#include <string_view>

#include "logging/TextWriter.h"

namespace logging {

// The process console: every diagnostic line of the game goes here. Its writer
// can be replaced (the shell sends console lines to the engine log); until
// then it writes to standard output. The console takes no lock of its own
// around a write: a writer shared by several threads locks itself.
class Console {
public:
    static void Write(std::string_view text);
    static void WriteLine(std::string_view text);
    static void WriteLine();

    // Installs `writer` and answers the previous one; a null writer puts the
    // standard-output writer back.
    static std::shared_ptr<TextWriter> SetOut(std::shared_ptr<TextWriter> writer);
    static std::shared_ptr<TextWriter> Out();
};

}  // namespace logging
