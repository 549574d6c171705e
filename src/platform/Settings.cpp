/*
 * Builds a Settings value from a JSON file and command-line flags, both driven by one table that
 * ties a file key and a flag to a Settings member. The type of that member decides how a value is
 * read: ApplyJson handles values from the file, ApplyText those from a flag, and both share the
 * time-out range check. FromCommandLine first collects the flags, then loads the files named by
 * --settings, then applies the remaining flags over them. Work is done on a copy of the base, so
 * the first error can hand the base back untouched.
 */
#include "platform/Settings.h"

#include <array>
#include <charconv>
#include <optional>
#include <variant>

#include "json/Json.h"
#include "logging/Logger.h"
#include "files/AtomicFile.h"

namespace platform {
namespace {

// One MiB, passed to the file read as its limit.
constexpr std::size_t k_maxSettingsFileBytes = 1 << 20;

using Target = std::variant<std::string Settings::*, std::vector<std::string> Settings::*,
                            std::chrono::milliseconds Settings::*, bool Settings::*>;

// One row of the table; the alternative held by target selects the parsing branch in ApplyText and
// ApplyJson.
struct Option {
    std::string_view key;
    std::string_view flag;
    Target target;
};

// The array size has to match the rows. With too few, a value-initialised row would remain, whose
// empty key matches an empty key in a file and whose member pointer is null.
const std::array<Option, 14> k_options{{
    {"gateway", "--gateway", &Settings::gateway},
    {"pushTokenService", "--push-token-service", &Settings::pushTokenService},
    {"advertSdkKey", "--advert-sdk-key", &Settings::advertSdkKey},
    {"advertUnitId", "--advert-unit-id", &Settings::advertUnitId},
    {"applicationId", "--application-id", &Settings::applicationId},
    {"applicationVersion", "--application-version", &Settings::applicationVersion},
    {"staffMailDomains", "--staff-mail-domains", &Settings::staffMailDomains},
    {"dataFolder", "--data-folder", &Settings::dataFolder},
    {"language", "--language", &Settings::language},
    {"httpConnectTimeoutMs", "--http-connect-timeout-ms", &Settings::httpConnectTimeout},
    {"httpTotalTimeoutMs", "--http-total-timeout-ms", &Settings::httpTotalTimeout},
    {"allowLoopbackHttp", "--allow-loopback-http", &Settings::allowLoopbackHttp},
    {"fontFile", "--font-file", &Settings::fontFile},
    {"communityUrl", "--community-url", &Settings::communityUrl},
}};

constexpr std::string_view k_settingsFlag = "--settings";

// Exact, case-sensitive match; null tells the caller that the key is unknown, which LoadFile only
// warns about.
const Option* FindByKey(std::string_view key) {
    for (const Option& option : k_options) {
        if (option.key == key) {
            return &option;
        }
    }
    return nullptr;
}

// An unknown flag also gives null, but FromCommandLine treats that as an error.
const Option* FindByFlag(std::string_view flag) {
    for (const Option& option : k_options) {
        if (option.flag == flag) {
            return &option;
        }
    }
    return nullptr;
}

// Takes a whole decimal number and nothing else: "5000" gives 5000 ms, while "5s", "+5", " 5", an
// empty text and a number beyond 64 bits give none. A minus sign is read here and left to
// CheckTimeout to refuse.
std::optional<std::chrono::milliseconds> ParseTimeout(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(value);
}

// Both ends are included: 1 and 600000 pass, 0 and 600001 do not. An empty answer means the value
// is fine; name is the flag or the quoted key, so the message points at what was written.
std::string CheckTimeout(std::string_view name, std::chrono::milliseconds value) {
    if (value.count() < 1 || value > Settings::k_maxTimeout) {
        return std::string(name) + ": a time-out must be between 1 and " +
               std::to_string(Settings::k_maxTimeout.count()) + " milliseconds";
    }
    return {};
}

// Empty items are dropped and spaces are kept: "a,,b," gives "a" and "b", and an empty text gives
// an empty list.
std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        if (!item.empty()) {
            items.emplace_back(item);
        }
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return items;
}

// Applies one command-line value; answers an error text or empty.
std::string ApplyText(Settings& settings, const Option& option, std::string_view text) {
    // The visitor is compiled once for each alternative of Target, with member as the pointer to
    // write through. The last branch takes whatever type the others leave, so a new alternative
    // needs its own branch ahead of it.
    return std::visit(
        [&](auto member) -> std::string {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, std::string Settings::*>) {
                settings.*member = std::string(text);
            } else if constexpr (std::is_same_v<Member, std::vector<std::string> Settings::*>) {
                // The list is replaced, not extended, so a flag overrides the domains from a file,
                // and a repeated flag overrides the earlier one.
                settings.*member = SplitList(text);
            } else if constexpr (std::is_same_v<Member, std::chrono::milliseconds Settings::*>) {
                const auto value = ParseTimeout(text);
                if (!value) {
                    return std::string(option.flag) + ": expected a whole number of milliseconds";
                }
                if (std::string error = CheckTimeout(option.flag, *value); !error.empty()) {
                    return error;
                }
                settings.*member = *value;
            } else {
                // Only these two exact spellings count; "1", "yes" and "True" are refused.
                if (text == "true") {
                    settings.*member = true;
                } else if (text == "false") {
                    settings.*member = false;
                } else {
                    return std::string(option.flag) + ": expected true or false";
                }
            }
            return {};
        },
        option.target);
}

// The counterpart of ApplyText for a parsed JSON value. The JSON type has to fit the member: a
// boolean written as the text "true" is refused, although the command line takes that spelling.
// Answers an error text, or empty on success.
std::string ApplyJson(Settings& settings, const Option& option, const json::Value& value) {
    const std::string name = "\"" + std::string(option.key) + "\"";
    return std::visit(
        [&](auto member) -> std::string {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, std::string Settings::*>) {
                if (!value.IsString()) {
                    return name + ": expected a text";
                }
                settings.*member = value.Text();
            } else if constexpr (std::is_same_v<Member, std::vector<std::string> Settings::*>) {
                if (!value.IsArray()) {
                    return name + ": expected an array of texts";
                }
                // Gathered aside first, so that a wrong item halfway leaves the member as it was.
                std::vector<std::string> items;
                for (const json::Value& item : value.Items()) {
                    if (!item.IsString()) {
                        return name + ": expected an array of texts";
                    }
                    items.push_back(item.Text());
                }
                settings.*member = std::move(items);
            } else if constexpr (std::is_same_v<Member, std::chrono::milliseconds Settings::*>) {
                // The number is checked before the optional is used; one that AsInt64 cannot give
                // is refused here, ahead of the range check.
                const auto number = value.AsInt64();
                if (!value.IsNumber() || !number) {
                    return name + ": expected a whole number of milliseconds";
                }
                if (std::string error = CheckTimeout(name, std::chrono::milliseconds(*number)); !error.empty()) {
                    return error;
                }
                settings.*member = std::chrono::milliseconds(*number);
            } else {
                if (!value.IsBool()) {
                    return name + ": expected true or false";
                }
                settings.*member = *value.AsBool();
            }
            return {};
        },
        option.target);
}

// Takes the base by value so that callers can move it in; it becomes the settings of the failed
// result.
SettingsResult Failure(Settings base, std::string error) {
    return {std::move(base), std::move(error)};
}

}  // namespace

SettingsResult Settings::LoadFile(const std::filesystem::path& file) { return LoadFile(file, Settings{}); }

SettingsResult Settings::FromCommandLine(std::span<const std::string_view> arguments) {
    return FromCommandLine(arguments, Settings{});
}

// The read, the JSON syntax and the top-level type are checked before a single key is applied.
SettingsResult Settings::LoadFile(const std::filesystem::path& file, Settings base) {
    files::FileReadResult read = files::AtomicFile::Read(file, k_maxSettingsFileBytes);
    if (!read.Ok()) {
        return Failure(std::move(base), "settings file: " + read.message);
    }
    json::Value document;
    if (const json::Result parsed = json::Read(read.bytes, document); !parsed) {
        return Failure(std::move(base), "settings file " + file.string() + ": " + parsed.Message());
    }
    if (!document.IsObject()) {
        return Failure(std::move(base), "settings file " + file.string() + ": expected a JSON object");
    }
    // A copy, because base is still needed whole: if the third key is wrong, the two already
    // applied must not show in the result.
    Settings settings = base;
    for (const auto& [key, value] : document.Members()) {
        const Option* option = FindByKey(key);
        if (option == nullptr) {
            // A newer file or a typo: say so, but it must not stop the game.
            logging::Logger::Instance().Warning("settings file " + file.string() + ": unknown key \"" + key + "\"");
            continue;
        }
        if (std::string error = ApplyJson(settings, *option, value); !error.empty()) {
            return Failure(std::move(base), "settings file " + file.string() + ": " + error);
        }
    }
    return {std::move(settings), {}};
}

// Works in passes because the file has to come before the flags whatever their order: with
// "--language de --settings f", the language stays "de" even if f names another one.
SettingsResult Settings::FromCommandLine(std::span<const std::string_view> arguments, Settings base) {
    struct Flag {
        std::string_view name;
        std::optional<std::string_view> value;
    };
    std::vector<Flag> flags;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (!argument.starts_with("--")) {
            return Failure(std::move(base), "unexpected argument \"" + std::string(argument) + "\"");
        }
        const std::size_t equals = argument.find('=');
        // Split at the first '=', so a value may contain more of them: "--language=a=b" has the
        // value "a=b". Without '=' substr takes the whole argument as the name.
        Flag flag{argument.substr(0, equals), std::nullopt};
        if (equals != std::string_view::npos) {
            flag.value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
            flag.value = arguments[++i];
        }
        flags.push_back(flag);
    }

    Settings settings = base;
    for (const Flag& flag : flags) {
        if (flag.name != k_settingsFlag) {
            continue;
        }
        if (!flag.value || flag.value->empty()) {
            return Failure(std::move(base), "--settings: expected a file name");
        }
        // Each file is read over the result so far, so with several --settings flags the later
        // file wins key by key.
        SettingsResult loaded = LoadFile(std::filesystem::path(std::string(*flag.value)), settings);
        if (!loaded.Ok()) {
            return Failure(std::move(base), std::move(loaded.error));
        }
        settings = std::move(loaded.settings);
    }
    for (const Flag& flag : flags) {
        if (flag.name == k_settingsFlag) {
            continue;
        }
        const Option* option = FindByFlag(flag.name);
        if (option == nullptr) {
            return Failure(std::move(base), "unknown option " + std::string(flag.name));
        }
        // A missing value differs from an empty one: "--gateway=" clears the text, while a bare
        // "--gateway" is an error. Only a boolean may stand bare.
        std::string_view value;
        if (flag.value) {
            value = *flag.value;
        } else if (std::holds_alternative<bool Settings::*>(option->target)) {
            value = "true";
        } else {
            return Failure(std::move(base), std::string(flag.name) + ": expected a value");
        }
        // Applied in the order given, so the last of several equal flags stands.
        if (std::string error = ApplyText(settings, *option, value); !error.empty()) {
            return Failure(std::move(base), std::move(error));
        }
    }
    return {std::move(settings), {}};
}

}  // namespace platform
