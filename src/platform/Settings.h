#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SettingsResult;

// What the game is told from outside: a JSON settings file, then command-line
// overrides. Service addresses other than the gateway and the push-token
// service come from the gateway's answer, tuning from the game tables.
//
// File keys and their command-line flags (`--flag=value` or `--flag value`):
//   "gateway"             --gateway              text
//   "pushTokenService"    --push-token-service   text
//   "advertSdkKey"        --advert-sdk-key       text
//   "advertUnitId"        --advert-unit-id       text
//   "applicationId"       --application-id       text
//   "applicationVersion"  --application-version  text
//   "staffMailDomains"    --staff-mail-domains   array of texts / comma-separated
//   "dataFolder"          --data-folder          text
//   "language"            --language             text
//   "httpConnectTimeoutMs" --http-connect-timeout-ms  integer, milliseconds
//   "httpTotalTimeoutMs"  --http-total-timeout-ms     integer, milliseconds
//   "allowLoopbackHttp"   --allow-loopback-http  true / false (the bare flag means true)
//   "fontFile"            --font-file            text (empty: DejaVu Sans from fonts-dejavu-core)
//   "communityUrl"        --community-url        text
// The file itself is named with --settings.
struct Settings {
    static constexpr std::chrono::milliseconds k_defaultConnectTimeout{10'000};
    static constexpr std::chrono::milliseconds k_defaultTotalTimeout{30'000};
    static constexpr std::chrono::milliseconds k_maxTimeout{600'000};
    static constexpr std::string_view k_defaultCommunityUrl = "https://karvo.example/community";

    // Empty: none configured (a developer build then plays against the local backend).
    std::string gateway;
    std::string pushTokenService;
    std::string advertSdkKey;
    std::string advertUnitId;
    std::string applicationId;
    std::string applicationVersion;
    std::vector<std::string> staffMailDomains;
    std::string dataFolder;
    std::string language;
    // Per HTTP request: establishing the connection, and the whole exchange.
    std::chrono::milliseconds httpConnectTimeout = k_defaultConnectTimeout;
    std::chrono::milliseconds httpTotalTimeout = k_defaultTotalTimeout;
    // Plain http to 127.0.0.1 / localhost service addresses (tests, local play).
    bool allowLoopbackHttp = false;
    // The TrueType font labels are drawn in.
    std::string fontFile;
    // The community page the community popup opens when the game tables name
    // no secure one.
    std::string communityUrl = std::string(k_defaultCommunityUrl);

    // Reads a settings file over `base`: keys missing from the file keep base's values.
    static SettingsResult LoadFile(const std::filesystem::path& file, Settings base);
    static SettingsResult LoadFile(const std::filesystem::path& file);
    // Program arguments without the program name: the --settings file first (wherever
    // it stands), then every other flag in order.
    static SettingsResult FromCommandLine(std::span<const std::string_view> arguments, Settings base);
    static SettingsResult FromCommandLine(std::span<const std::string_view> arguments);

    bool operator==(const Settings&) const = default;
};

struct SettingsResult {
    Settings settings;
    // Empty when the settings are usable; otherwise says which key or flag is wrong.
    // On an error `settings` holds the base given, unchanged.
    std::string error;

    bool Ok() const { return error.empty(); }
};

}  // namespace platform
