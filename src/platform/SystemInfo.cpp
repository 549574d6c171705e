/*
 * Maps device facts to the forms the game uses: a locale text to a language, enum values to names,
 * and date texts to moments in Unix time. A locale is split into lower-case subtags; the first
 * selects the language, and for Chinese the later ones select the script. ParseDate leaves a bare
 * date without a time zone, and DeviceUnixSeconds then reads such a time in the device's own zone.
 * Languages that are not recognised end as Unknown.
 */
#include "platform/SystemInfo.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace platform {
namespace {

// Indexed by the enum's value, so the order has to follow SystemLanguage exactly. The size comes
// from Unknown, which must stay the last enumerator; a name left out would shift those after it
// and leave an empty text at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(SystemLanguage::Unknown) + 1> k_languageNames = {
    "Afrikaans",  "Arabic",    "Basque",     "Belarusian", "Bulgarian",  "Catalan",       "Chinese",
    "Czech",      "Danish",    "Dutch",      "English",    "Estonian",   "Faroese",       "Finnish",
    "French",     "German",    "Greek",      "Hebrew",     "Hungarian",  "Icelandic",     "Indonesian",
    "Italian",    "Japanese",  "Korean",     "Latvian",    "Lithuanian", "Norwegian",     "Polish",
    "Portuguese", "Romanian",  "Russian",    "SerboCroatian", "Slovak",  "Slovenian",     "Spanish",
    "Swedish",    "Thai",      "Turkish",    "Ukrainian",  "Vietnamese", "ChineseSimplified",
    "ChineseTraditional", "Unknown",
};

// ISO 639 codes, including the withdrawn ones older systems still report (iw, in).
constexpr std::pair<std::string_view, SystemLanguage> k_codes[] = {
    {"af", SystemLanguage::Afrikaans},  {"ar", SystemLanguage::Arabic},     {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian},  {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},     {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English},    {"et", SystemLanguage::Estonian},   {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},    {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},     {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},  {"is", SystemLanguage::Icelandic},  {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"lv", SystemLanguage::Latvian},    {"lt", SystemLanguage::Lithuanian},
    {"no", SystemLanguage::Norwegian},  {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},
    {"ru", SystemLanguage::Russian},    {"sh", SystemLanguage::SerboCroatian}, {"sr", SystemLanguage::SerboCroatian},
    {"hr", SystemLanguage::SerboCroatian}, {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak},
    {"sl", SystemLanguage::Slovenian},  {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},
    {"vi", SystemLanguage::Vietnamese},
};

// ASCII only, so the result does not depend on the C locale; tolower under a Turkish locale, for
// instance, may treat 'I' differently.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The subtags of "zh_TW.UTF-8" or "zh-Hant-HK", lower case, without encoding or modifier.
std::vector<std::string> Subtags(std::string_view locale) {
    // Without an encoding or modifier this is npos, and substr then keeps the whole text.
    const std::size_t end = locale.find_first_of(".@");
    const std::string tag = Lower(locale.substr(0, end));
    std::vector<std::string> parts;
    std::string part;
    for (const char c : tag) {
        if (c == '_' || c == '-') {
            parts.push_back(std::move(part));
            // A moved-from string has an unspecified content, so it is cleared before the next
            // subtag is gathered.
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // The last subtag has no separator after it. Pushing it even when empty means the list has at
    // least one entry, which SystemLanguageFromLocale relies on when it calls front().
    parts.push_back(std::move(part));
    return parts;
}

// Both loops start at 1 to skip the "zh" itself. The scripts get a full pass of their own, so a
// region cannot decide before a script that follows it.
SystemLanguage ChineseVariant(const std::vector<std::string>& subtags) {
    // A script subtag says more than a region: "zh-Hant-SG" is Traditional.
    for (std::size_t i = 1; i < subtags.size(); ++i) {
        if (subtags[i] == "hans") return SystemLanguage::ChineseSimplified;
        if (subtags[i] == "hant") return SystemLanguage::ChineseTraditional;
    }
    for (std::size_t i = 1; i < subtags.size(); ++i) {
        if (subtags[i] == "cn" || subtags[i] == "sg") return SystemLanguage::ChineseSimplified;
        if (subtags[i] == "tw" || subtags[i] == "hk" || subtags[i] == "mo") return SystemLanguage::ChineseTraditional;
    }
    // A bare "zh", or one with other subtags only, stays the general Chinese.
    return SystemLanguage::Chinese;
}

}  // namespace

std::string_view SystemLanguageName(SystemLanguage language) {
    const auto index = static_cast<std::size_t>(language);
    // A value outside the enum, a negative one included since the cast makes it huge, gets the
    // last name, "Unknown".
    return index < k_languageNames.size() ? k_languageNames[index] : k_languageNames.back();
}

std::string_view NetworkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
        // Shares the final return with values outside the enum, so an unexpected state reads as no
        // network.
        case NetworkReachability::NotReachable:
            break;
    }
    return "NotReachable";
}

// Regions matter for Chinese only: "pt_BR.UTF-8" becomes "pt" and "br", and "pt" alone gives
// Portuguese. An empty locale, "C" and "POSIX" match no code and give Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    const std::vector<std::string> subtags = Subtags(locale);
    const std::string& primary = subtags.front();
    if (primary == "zh") {
        return ChineseVariant(subtags);
    }
    for (const auto& [code, language] : k_codes) {
        if (primary == code) return language;
    }
    return SystemLanguage::Unknown;
}

SystemInfoSlot& SystemInfoSlot::Of(engine::Engine& engine) { return engine.Services().Get<SystemInfoSlot>(); }

// A text of exactly ten characters has to be a date of the form "2024-03-09"; other lengths go to
// the full parser. None is returned when the form is wrong.
std::optional<json::DateTime> ParseDate(std::string_view text) {
    // json::DateTime::Parse wants the time of day; a date alone is its midnight.
    const auto digits = [&text](std::size_t from, std::size_t count, int& value) {
        value = 0;
        // There is no bounds check here; the calls stay within the ten characters whose count was
        // tested first.
        for (std::size_t i = from; i < from + count; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    if (text.size() == 10) {
        int year = 0, month = 0, day = 0;
        if (text[4] != '-' || text[7] != '-' || !digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day)) {
            return std::nullopt;
        }
        // The digits alone do not rule out a month 13; the parts go to FromParts as read.
        // Unspecified marks the midnight as having no zone, which makes DeviceUnixSeconds apply
        // the device's offset.
        return json::DateTime::FromParts(year, month, day, 0, 0, 0, json::DateTimeKind::Unspecified);
    }
    return json::DateTime::Parse(text);
}

// A time that carries its own kind is converted directly, and so is an unspecified one when there
// is no device to ask for an offset.
std::int64_t DeviceUnixSeconds(const json::DateTime& time, const SystemInfo* device) {
    if (time.Kind() != json::DateTimeKind::Unspecified || device == nullptr) return time.ToUnixSeconds();
    // The reading as if it were UTC, moved by the offset; a second look at the offset
    // of the moment found settles the hours around a daylight-saving change.
    const std::int64_t reading = time.ToUnixSeconds();
    const std::int64_t guess = reading - device->UtcOffsetSeconds(reading);
    // Say the offset goes from +1 h to +2 h at 01:00 UTC and the reading is 01:30. The first look,
    // at 01:30 UTC, finds +2 h and guesses 23:30 the day before; the offset there is +1 h, which
    // gives the right 00:30 UTC.
    return reading - device->UtcOffsetSeconds(guess);
}

}  // namespace platform
