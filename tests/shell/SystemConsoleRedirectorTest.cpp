/*
 * Checks that text written to the process console turns into log entries, that a bounded queue of
 * recent texts can be read back as JSON, and that a captured exception takes that queue along to
 * the crash reporter. Each test acts through the console or the redirector's static functions,
 * then compares what the captured log and the recording reporter hold. The line writer is also
 * driven on its own, without a redirect, to settle when gathered text is passed on. Console
 * writer, queue and current reporter are process-wide, so tests depend on the teardown to put them
 * back before the next one starts.
 */
#include "shell/SystemConsoleRedirector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "logging/Console.h"
#include "logging/Logger.h"
#include "platform/testing/RecordingCrashReporter.h"

namespace shell {
namespace {

using ConsoleLineWriter = SystemConsoleRedirector::ConsoleLineWriter;
using KarvoException = SystemConsoleRedirector::KarvoException;
using logging::LogEntry;
using logging::LogLevel;

// Captures the engine log, stands in for the crash reporter and leaves the
// console and the redirector as it found them.
class RedirectorTest : public ::testing::Test {
protected:
    void SetUp() override { m_previousReporter = platform::CrashReporter::SetCurrent(m_reporter); }
    // GoogleTest calls this even after a failed ASSERT, so a test that stops halfway still gives
    // back the console writer and the reporter.
    void TearDown() override {
        SystemConsoleRedirector::ResetForTests();
        platform::CrashReporter::SetCurrent(m_previousReporter);
    }

    logging::ScopedLogCapture m_log;
    // Built with the fixture, so it exists before SetUp installs it. It is kept as the recording
    // type because the tests read the stored metadata from it.
    std::shared_ptr<platform::RecordingCrashReporter> m_reporter =
        std::make_shared<platform::RecordingCrashReporter>();
    std::shared_ptr<platform::CrashReporter> m_previousReporter;
};

// Each row drives a fresh writer and lists the exact entries expected. Text is passed on by a
// piece that ends in a line feed, by WriteLine or by Flush; until then it is gathered.
TEST_F(RedirectorTest, LineWriterPassesGatheredTextOnAtLineEnds) {
    struct Case {
        const char* name;
        std::function<void(ConsoleLineWriter&)> write;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        {"pieces until a line feed",
         [](ConsoleLineWriter& w) { w.Write("abc"); w.Write("def\n"); },
         {"abcdef\n"}},
        {"WriteLine adds no line feed", [](ConsoleLineWriter& w) { w.WriteLine("abc"); }, {"abc"}},
        {"empty and null texts", [](ConsoleLineWriter& w) {
             w.Write("");
             // The cast names the C string overload, so the null really arrives there as a text.
             w.Write(static_cast<const char*>(nullptr));
         }, {}},
        {"empty buffer makes no entry", [](ConsoleLineWriter& w) {
             w.WriteLine("");
             w.Flush();
         }, {}},
        {"line feed inside a piece waits", [](ConsoleLineWriter& w) { w.Write("a\nb"); }, {}},
        {"then an explicit flush", [](ConsoleLineWriter& w) { w.Write("a\nb"); w.Flush(); }, {"a\nb"}},
        {"characters", [](ConsoleLineWriter& w) { w.Write('a'); w.Write('\n'); w.Write('b'); }, {"a\n"}},
        {"WriteLine without text ends with a line feed",
         [](ConsoleLineWriter& w) { w.Write("abc"); w.WriteLine(); },
         {"abc\n"}},
        {"character run", [](ConsoleLineWriter& w) {
             // Start 1 and count 3 select a, b and the line feed. The x and y on either side would
             // show up in the entry if the bounds were off by one.
             const char run[] = {'x', 'a', 'b', '\n', 'y'};
             w.Write(std::span<const char>(run), 1, 3);
         }, {"ab\n"}},
        {"two lines", [](ConsoleLineWriter& w) { w.Write("one\n"); w.WriteLine("two"); }, {"one\n", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        ConsoleLineWriter writer;
        c.write(writer);
        std::vector<LogEntry> expected;
        for (const std::string& text : c.entries) {
            expected.push_back({LogLevel::Info, text});
        }
        // The writer is still alive here, so text it has not passed on, such as the last 'b' of
        // the "characters" row, must be absent from the log.
        EXPECT_EQ(m_log.Entries(), expected);
    }
}

TEST_F(RedirectorTest, RedirectSendsTheConsoleToTheLogAndResetPutsTheOldWriterBack) {
    // Kept to compare the writer objects themselves: a different one after Redirect, and this very
    // one again after the reset.
    const std::shared_ptr<logging::TextWriter> before = logging::Console::Out();
    SystemConsoleRedirector::Redirect();
    ASSERT_NE(logging::Console::Out(), before);
    logging::Console::WriteLine("ERROR WHILE UPDATING NEWNESS IN BACKEND, 42");
    EXPECT_EQ(m_log.Texts(), std::vector<std::string>{"ERROR WHILE UPDATING NEWNESS IN BACKEND, 42"});

    SystemConsoleRedirector::ResetForTests();
    EXPECT_EQ(logging::Console::Out(), before);
    // The reset removes the queue rather than emptying it; an empty queue would give an empty
    // list, not nullopt.
    EXPECT_EQ(SystemConsoleRedirector::logs(), std::nullopt);
}

// Had the second call installed a new writer, "abc" would be stranded in the old one and the log
// would read "def\n". A new queue would have lost "kept".
TEST_F(RedirectorTest, SecondRedirectKeepsTheUnfinishedLineAndTheQueue) {
    SystemConsoleRedirector::Redirect();
    SystemConsoleRedirector::enqueueNewLog("kept");
    logging::Console::Write("abc");
    SystemConsoleRedirector::Redirect();
    logging::Console::Write("def\n");

    EXPECT_EQ(m_log.Texts(), std::vector<std::string>{"abcdef\n"});
    EXPECT_EQ(SystemConsoleRedirector::logs(), std::vector<std::string>{"kept"});
}

// A text queued before the first Redirect is dropped, because there is no queue yet. That state
// reads as nullopt and "null", whereas a queue without texts reads as "[]".
TEST_F(RedirectorTest, QueueKeepsTheLastTwentyOneTextsAsAJsonArray) {
    SystemConsoleRedirector::enqueueNewLog("before any queue");
    EXPECT_EQ(SystemConsoleRedirector::logs(), std::nullopt);
    EXPECT_EQ(SystemConsoleRedirector::LogsJson(), "null");

    SystemConsoleRedirector::Redirect();
    EXPECT_EQ(SystemConsoleRedirector::LogsJson(), "[]");
    for (int i = 0; i < 25; ++i) {
        SystemConsoleRedirector::enqueueNewLog("log" + std::to_string(i));
    }
    std::vector<std::string> expected;
    std::string json = "[";
    // Of log0 to log24 the newest 21 remain, so the oldest survivor is 25 - 21 = 4.
    for (int i = 4; i < 25; ++i) {
        expected.push_back("log" + std::to_string(i));
        // Joined by hand to pin the exact JSON: quoted texts, a comma between them and no spaces.
        json += (i == 4 ? "\"log" : ",\"log") + std::to_string(i) + "\"";
    }
    json += "]";
    EXPECT_EQ(SystemConsoleRedirector::logs(), expected);
    EXPECT_EQ(SystemConsoleRedirector::LogsJson(), json);
}

TEST_F(RedirectorTest, KarvoExceptionText) {
    const KarvoException ex("Login", "no token", "at Backend.Login()");
    EXPECT_STREQ(ex.what(), "no token");
    EXPECT_EQ(ex.ToString(), "[KARVO EXCEPTION] Login: no token \n [STACK TRACE]: at Backend.Login()");
}

// With no queue the metadata is the text "null", not a missing entry. A KarvoException is logged
// with its ToString text, a plain standard exception with what().
TEST_F(RedirectorTest, CaptureExceptionAttachesTheQueueThenLogsTheException) {
    SystemConsoleRedirector::Quirvel::CaptureException(KarvoException("H", "M", "S"));
    EXPECT_EQ(m_reporter->Metadata("logs"), "null");
    EXPECT_EQ(m_log.Entries(),
              (std::vector<LogEntry>{{LogLevel::Exception, "[KARVO EXCEPTION] H: M \n [STACK TRACE]: S"}}));

    m_log.Clear();
    SystemConsoleRedirector::Redirect();
    SystemConsoleRedirector::enqueueNewLog("say \"hi\"\n");
    SystemConsoleRedirector::enqueueNewLog("two");
    SystemConsoleRedirector::Quirvel::CaptureException(std::runtime_error("boom"));
    // In the raw string the backslashes are real characters: quotes and line feeds inside queued
    // texts must arrive escaped.
    EXPECT_EQ(m_reporter->Metadata("logs"), R"(["say \"hi\"\n","two"])");
    EXPECT_EQ(m_log.Entries(), (std::vector<LogEntry>{{LogLevel::Exception, "boom"}}));
}

TEST_F(RedirectorTest, LinesFromTwoThreadsNeverMixInsideALine) {
    SystemConsoleRedirector::Redirect();
    constexpr int k_linesPerThread = 2000;
    const auto writeLines = [](char thread) {
        for (int i = 0; i < k_linesPerThread; ++i) {
            const std::string line = std::string(1, thread) + " line " + std::to_string(i);
            if (i % 2 == 0) {
                // Every line goes out in one call, half of them ended by their own line feed and
                // half by WriteLine. The test therefore demands that whole calls do not
                // interleave, and says nothing about lines pieced together from several calls.
                logging::Console::Write(line + "\n");
            } else {
                logging::Console::WriteLine(line);
            }
        }
    };
    std::thread first(writeLines, 'A');
    std::thread second(writeLines, 'B');
    first.join();
    second.join();

    const std::vector<std::string> texts = m_log.Texts();
    ASSERT_EQ(texts.size(), 2u * k_linesPerThread);
    int next[2] = {0, 0};
    for (const std::string& text : texts) {
        ASSERT_FALSE(text.empty());
        const int thread = text[0] == 'A' ? 0 : 1;
        const int i = next[thread]++;
        const std::string line = std::string(1, text[0]) + " line " + std::to_string(i);
        ASSERT_EQ(text, i % 2 == 0 ? line + "\n" : line);
    }
}

}  // namespace
}  // namespace shell
