/*
 * Checks how settings are put together from defaults, a JSON file named by --settings and
 * command-line flags. Values flow in that order, a later source replacing what it names, and the
 * outcome is a SettingsResult holding the settings or an error text. The tests write real files
 * into a temporary folder, so reading and parsing are covered together.
 */
#include "platform/Settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ScopedTempFolder.h"

namespace platform {
namespace {

// The stream is a temporary that ends with this statement, which closes and flushes the file
// before a test reads it. An existing file is truncated first.
void WriteText(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// The views point at the caller's characters, which must live through the call. A temporary such
// as file.string() does, because it lasts to the end of the calling expression.
SettingsResult FromArguments(std::vector<std::string_view> arguments) { return Settings::FromCommandLine(arguments); }

TEST(Settings, DefaultsToTenAndThirtySecondTimeOuts) {
    const Settings settings;
    EXPECT_EQ(settings.httpConnectTimeout, std::chrono::seconds(10));
    EXPECT_EQ(settings.httpTotalTimeout, std::chrono::seconds(30));
    EXPECT_FALSE(settings.allowLoopbackHttp);
    EXPECT_TRUE(settings.gateway.empty());
    EXPECT_EQ(settings.communityUrl, Settings::k_defaultCommunityUrl);
}

TEST(Settings, ReadsTheFileThenTheCommandLineOverridesIt) {
    ScopedTempFolder folder;
    const std::filesystem::path file = folder / "settings.json";
    WriteText(file, R"({
        "gateway": "https://gate.example", "pushTokenService": "https://push.example",
        "advertSdkKey": "key", "advertUnitId": "unit", "applicationId": "app.id",
        "applicationVersion": "1.2.3", "staffMailDomains": ["a.example", "b.example"],
        "dataFolder": "/data", "language": "en", "httpConnectTimeoutMs": 2000,
        "httpTotalTimeoutMs": 9000, "allowLoopbackHttp": false, "someFutureKey": 1,
        "communityUrl": "https://file.example/community" })");

    const SettingsResult result = FromArguments({"--gateway=http://127.0.0.1:9", "--allow-loopback-http",
                                                 "--settings", file.string(), "--staff-mail-domains", "c.example,,d",
                                                 "--http-total-timeout-ms=200", "--community-url", "https://flag.example/c"});
    ASSERT_TRUE(result.Ok()) << result.error;
    const Settings& settings = result.settings;
    EXPECT_EQ(settings.gateway, "http://127.0.0.1:9");  // the flag wins, wherever --settings stands
    EXPECT_EQ(settings.pushTokenService, "https://push.example");
    EXPECT_EQ(settings.advertSdkKey, "key");
    EXPECT_EQ(settings.advertUnitId, "unit");
    EXPECT_EQ(settings.applicationId, "app.id");
    EXPECT_EQ(settings.applicationVersion, "1.2.3");
    // The flag replaces the file's two domains instead of adding to them, and the empty piece
    // between the commas is dropped: "c.example,,d" gives two entries.
    EXPECT_EQ(settings.staffMailDomains, (std::vector<std::string>{"c.example", "d"}));
    EXPECT_EQ(settings.dataFolder, "/data");
    EXPECT_EQ(settings.language, "en");
    // No flag names the connect time-out, so the file's 2000 stays, while the total goes from the
    // file's 9000 to the flag's 200.
    EXPECT_EQ(settings.httpConnectTimeout, std::chrono::milliseconds(2000));
    EXPECT_EQ(settings.httpTotalTimeout, std::chrono::milliseconds(200));
    EXPECT_TRUE(settings.allowLoopbackHttp);
    EXPECT_EQ(settings.communityUrl, "https://flag.example/c");
    const SettingsResult fileOnly = FromArguments({"--settings", file.string()});
    ASSERT_TRUE(fileOnly.Ok()) << fileOnly.error;
    EXPECT_EQ(fileOnly.settings.communityUrl, "https://file.example/community");
}

TEST(Settings, RefusesBadInputWithoutChangingTheBase) {
    ScopedTempFolder folder;
    struct Row {
        const char* fileText;  // nullptr: no file
        std::vector<std::string_view> arguments;
        const char* errorPart;
    };
    // The misspelt --gatewya must be refused by name, whereas an unknown key in the file, such as
    // someFutureKey above, is let through.
    const Row rows[] = {
        {R"({"gateway": 7})", {}, "\"gateway\": expected a text"},
        {R"({"httpTotalTimeoutMs": 0})", {}, "time-out must be between"},
        {R"({"httpTotalTimeoutMs": 1.5})", {}, "whole number"},
        {R"({"staffMailDomains": "a"})", {}, "array of texts"},
        {R"({"allowLoopbackHttp": "yes"})", {}, "true or false"},
        {R"([1])", {}, "expected a JSON object"},
        {R"({"gateway": )", {}, "settings file"},
        {nullptr, {"--settings", "/nonexistent/settings.json"}, "cannot open"},
        {nullptr, {"--gatewya=x"}, "unknown option --gatewya"},
        {nullptr, {"--http-connect-timeout-ms=ten"}, "whole number"},
        {nullptr, {"--http-connect-timeout-ms=700000"}, "between 1 and"},
        {nullptr, {"--allow-loopback-http=maybe"}, "true or false"},
        {nullptr, {"--language"}, "expected a value"},
        {nullptr, {"stray"}, "unexpected argument"},
    };
    // The base carries a value of its own, so the comparison below checks that a failure hands
    // back this base and not freshly built settings.
    Settings base;
    base.language = "de";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errorPart);
        std::vector<std::string_view> arguments = row.arguments;
        const std::string file = (folder / "s.json").string();
        if (row.fileText != nullptr) {
            WriteText(file, row.fileText);
            // The view points into `file`, which is declared outside this block so that it is
            // still there for the call below.
            arguments = {"--settings", file};
        }
        const SettingsResult result = Settings::FromCommandLine(arguments, base);
        EXPECT_FALSE(result.Ok());
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
        EXPECT_EQ(result.settings, base);
    }
}

}  // namespace
}  // namespace platform
