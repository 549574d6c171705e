#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace json {

enum class DateTimeKind : std::int32_t { Unspecified = 0, Utc = 1, Local = 2 };

// A calendar time as the server keeps it: ticks of 100 ns since 0001-01-01T00:00:00 (the
// wall-clock reading) plus a kind; a Local time also keeps its offset from UTC in minutes.
// JSON form (ToString/Parse): "yyyy-MM-ddTHH:mm:ss", then "." and up to 7 fraction digits
// with trailing zeros removed (nothing when the fraction is 0), then "Z" for Utc, nothing
// for Unspecified and "+hh:mm" / "-hh:mm" for Local. The default value is the minimum,
// "0001-01-01T00:00:00", Unspecified.
class DateTime {
public:
    static constexpr std::int64_t k_ticksPerMillisecond = 10'000;
    static constexpr std::int64_t k_ticksPerSecond = 10'000'000;
    static constexpr std::int64_t k_ticksPerMinute = 60 * k_ticksPerSecond;
    static constexpr std::int64_t k_ticksPerDay = 86'400 * k_ticksPerSecond;
    // 9999-12-31T23:59:59.9999999
    static constexpr std::int64_t k_maxTicks = 3'155'378'975'999'999'999;
    // 1970-01-01T00:00:00
    static constexpr std::int64_t k_unixEpochTicks = 621'355'968'000'000'000;
    static constexpr int k_maxOffsetMinutes = 14 * 60;

    constexpr DateTime() = default;
    // Ticks outside [0, k_maxTicks] are clamped; the offset (clamped to +-14:00) is kept
    // only for Local.
    DateTime(std::int64_t ticks, DateTimeKind kind, int offsetMinutes = 0);

    // Nothing when a part is out of its range (month 13, 30 February, hour 24, ...).
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour, int minute, int second,
                                             DateTimeKind kind = DateTimeKind::Utc, std::int64_t fractionTicks = 0,
                                             int offsetMinutes = 0);
    // Utc times; clamped to the representable range.
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds);
    static DateTime FromUnixSeconds(std::int64_t seconds);
    // Accepts the JSON form above (fraction and suffix optional; fraction digits past the
    // seventh are ignored). Nothing for any other text.
    static std::optional<DateTime> Parse(std::string_view text);

    std::int64_t Ticks() const { return m_ticks; }
    DateTimeKind Kind() const { return m_kind; }
    int OffsetMinutes() const { return m_offsetMinutes; }
    // The instant in UTC ticks: a Local time minus its offset; an Unspecified time is taken as UTC.
    std::int64_t UtcTicks() const;
    // Whole units since 1970-01-01T00:00:00Z, rounded toward the past.
    std::int64_t ToUnixMilliseconds() const;
    std::int64_t ToUnixSeconds() const;

    // Parts of the wall-clock reading.
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // 0 = Sunday ... 6 = Saturday.
    int DayOfWeek() const;

    // Same kind and offset; the result is clamped to the representable range.
    DateTime AddSeconds(std::int64_t seconds) const;
    DateTime AddTicks(std::int64_t ticks) const;

    std::string ToString() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
    // Ordered by instant; times of the same instant but of different kinds or offsets are
    // ordered by their remaining fields, so that only equal values compare equivalent.
    friend std::strong_ordering operator<=>(const DateTime& a, const DateTime& b);

private:
    std::int64_t m_ticks = 0;
    DateTimeKind m_kind = DateTimeKind::Unspecified;
    int m_offsetMinutes = 0;
};

}  // namespace json
