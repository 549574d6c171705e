/*
 * Checks that the static Console calls end up at whichever writer is installed, and how
 * TextWriter's convenience overloads reduce to the few virtual calls. A recording writer turns
 * each virtual call into a text, so a test compares one list for both routing and order.
 */
#include "logging/Console.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace logging {
namespace {

// Records each call as text, so the routing of every overload is visible.
class RecordingWriter final : public TextWriter {
public:
    using TextWriter::Write;
    using TextWriter::WriteLine;

    // These overrides would hide the base class's other overloads of the same names; the using
    // declarations above keep them callable.
    void Write(std::string_view text) override { calls.push_back("text:" + std::string(text)); }
    void Write(char character) override { calls.push_back(std::string("char:") + character); }
    void WriteLine(std::string_view text) override { calls.push_back("line:" + std::string(text)); }
    void Flush() override { calls.push_back("flush"); }

    std::vector<std::string> calls;
};

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = Console::SetOut(m_writer); }
    // The installed writer outlives a test, so the earlier one is put back, even after a test has
    // installed another.
    void TearDown() override { Console::SetOut(m_previous); }

    std::shared_ptr<RecordingWriter> m_writer = std::make_shared<RecordingWriter>();
    std::shared_ptr<TextWriter> m_previous;
};

TEST_F(ConsoleTest, HandsEveryCallToTheInstalledWriter) {
    Console::Write("abc");
    Console::WriteLine("def");
    Console::WriteLine();
    // WriteLine without a text arrives as a single newline character, not as an empty line.
    EXPECT_EQ(m_writer->calls, (std::vector<std::string>{"text:abc", "line:def", "char:\n"}));
}

TEST_F(ConsoleTest, SetOutAnswersThePreviousWriterAndNullRestoresStandardOutput) {
    const std::shared_ptr<TextWriter> replaced = Console::SetOut(nullptr);
    EXPECT_EQ(replaced, m_writer);
    const std::shared_ptr<TextWriter> standard = Console::Out();
    ASSERT_NE(standard, nullptr);
    EXPECT_NE(standard, m_writer);
}

TEST_F(ConsoleTest, TextWriterRoutesNullTextsAndCharacterRunsToTextWrites) {
    const char run[] = {'x', 'a', 'b', 'y'};
    m_writer->Write(static_cast<const char*>(nullptr));
    m_writer->WriteLine(static_cast<const char*>(nullptr));
    m_writer->Write(std::span<const char>(run), 1, 2);
    // A start equal to the length is allowed when the count is 0.
    m_writer->Write(std::span<const char>(run), 4, 0);
    EXPECT_EQ(m_writer->calls, (std::vector<std::string>{"text:", "line:", "text:ab", "text:"}));

    // 3 + 2 runs past the 4 characters.
    EXPECT_THROW(m_writer->Write(std::span<const char>(run), 3, 2), std::out_of_range);
    EXPECT_THROW(m_writer->Write(std::span<const char>(run), 5, 0), std::out_of_range);
    // Still four calls: the range is checked before anything is written.
    EXPECT_EQ(m_writer->calls.size(), 4u);
}

}  // namespace
}  // namespace logging
