#include "modes/Helper.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

namespace modes {
namespace {

// Takes the part before the next "." (or the rest) off `text`; false when none is left.
bool NextPart(std::string_view& text, bool& exhausted, std::string_view& part) {
    if (exhausted) return false;
    const std::size_t dot = text.find('.');
    part = text.substr(0, dot);
    if (dot == std::string_view::npos) {
        exhausted = true;
    } else {
        text.remove_prefix(dot + 1);
    }
    return true;
}

std::optional<std::uint64_t> DecimalWholeNumber(std::string_view part) {
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

} // namespace

bool Helper::IsLowerVersion(std::string_view mailVersion, std::string_view appVersion) {
    bool mailDone = false;
    bool appDone = false;
    std::string_view mailPart;
    std::string_view appPart;
    while (NextPart(mailVersion, mailDone, mailPart) && NextPart(appVersion, appDone, appPart)) {
        const std::optional<std::uint64_t> mail = DecimalWholeNumber(mailPart);
        const std::optional<std::uint64_t> app = DecimalWholeNumber(appPart);
        if (!mail || !app) return false;
        if (*app != *mail) return *app < *mail;
    }
    return false;
}

std::string Helper::AddSpaceForThousands(std::int32_t value) {
    // Widened first: the magnitude of the lowest 32-bit value has no 32-bit form.
    const std::int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string grouped = wide < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace modes
