/*
 * Checks that nested log captures each receive only the entries logged while they are innermost,
 * and that the minimum level filters what they see.
 */
#include "logging/Logger.h"

#include <gtest/gtest.h>

namespace logging {
namespace {

TEST(Logger, CaptureSeesEntriesAtOrAboveTheMinimumLevelAndRestoresTheSink) {
    {
        ScopedLogCapture outer;
        {
            ScopedLogCapture inner;
            Logger::Instance().SetMinimumLevel(LogLevel::Info);
            Logger::Instance().Debug("hidden");
            Logger::Instance().Info("one");
            Logger::Instance().Error("two");
            // The level belongs to the shared logger, so it is set back by hand.
            Logger::Instance().SetMinimumLevel(LogLevel::Debug);
            EXPECT_EQ(inner.Entries(),
                      (std::vector<LogEntry>{{LogLevel::Info, "one"}, {LogLevel::Error, "two"}}));
        }
        Logger::Instance().Warning("after");
        EXPECT_EQ(outer.Texts(), std::vector<std::string>{"after"});
    }
}

}  // namespace
}  // namespace logging
