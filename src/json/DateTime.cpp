/*
 * Converts between calendar parts, text, Unix times and 100 ns ticks by way of a day number
 * counted from 0001-01-01. Parse hands its numbers to FromParts for the range checks, and both
 * they and the Unix factories end in the constructor, which clamps the ticks. The part getters and
 * ToString rely on that clamp, as their divisions expect a count that is not negative. Ticks hold
 * the wall-clock reading; the Unix conversions and the ordering go through UtcTicks, which takes
 * the offset out.
 */
#include "json/DateTime.h"

#include <algorithm>
#include <limits>

namespace json {
namespace {

struct CivilDate {
    int year;
    int month;
    int day;
};

// Days since 0001-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil, shifted).
constexpr std::int64_t DaysFromCivil(int year, int month, int day) {
    // January and February count as the end of the year before, so a leap day falls on the last
    // day of the counted year and shifts no later month.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0, 31, 61, 92
    // for March to June.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
    // 0001-01-01, y is 0 and dayOfEra is 306, so the result is 306 - 719468 + 719162 = 0.
    return era * 146097 + dayOfEra - 719468 + 719162;  // 719162 = days from 0001-01-01 to 1970-01-01
}

// Inverse of DaysFromCivil, with the same years starting in March. Day 0 gives z = 306, mp = 10,
// and so day 1, month 1 of year 1.
constexpr CivilDate CivilFromDays(std::int64_t daysSinceYearOne) {
    const std::int64_t z = daysSinceYearOne - 719162 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year. The last term
    // matters on the era's last day, 146096: the sum is 145999 and the year 399, where 146000
    // would give 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const auto month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const auto year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

static_assert(DaysFromCivil(1, 1, 1) == 0);
// These checks tie the day arithmetic to the tick constants in the header; changing one without
// the other stops the build.
static_assert(DaysFromCivil(1970, 1, 1) * DateTime::k_ticksPerDay == DateTime::k_unixEpochTicks);
static_assert((DaysFromCivil(10000, 1, 1)) * DateTime::k_ticksPerDay - 1 == DateTime::k_maxTicks);

// The month must be 1 to 12, since it indexes the table.
constexpr int DaysInMonth(int year, int month) {
    constexpr int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : k_days[month - 1];
}

std::int64_t ClampTicks(std::int64_t ticks) { return std::clamp<std::int64_t>(ticks, 0, DateTime::k_maxTicks); }

// a + b, saturating instead of overflowing.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both operands have the same sign, so the sign of b alone tells
        // which end was passed.
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return sum;
}

std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        // A product with zero cannot overflow, so comparing the signs is enough to pick the end.
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return product;
}

// Integer division in C++ rounds toward zero, which would put one tick before the epoch in
// millisecond 0. Here -1 / 10000 has a remainder and mixed signs, so the quotient 0 becomes -1.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Reads exactly `count` decimal digits at `pos`.
bool ReadDigits(std::string_view text, std::size_t& pos, int count, int& out) {
    if (pos + static_cast<std::size_t>(count) > text.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // The position and the output change only once all digits have been read.
    pos += static_cast<std::size_t>(count);
    out = value;
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

}  // namespace

// The offset is set to 0 for kinds other than Local, so that the defaulted equality does not tell
// apart two Utc times by an offset that has no meaning for them.
DateTime::DateTime(std::int64_t ticks, DateTimeKind kind, int offsetMinutes)
    : m_ticks(ClampTicks(ticks)),
      m_kind(kind),
      m_offsetMinutes(kind == DateTimeKind::Local ? std::clamp(offsetMinutes, -k_maxOffsetMinutes, k_maxOffsetMinutes)
                                                  : 0) {}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            DateTimeKind kind, std::int64_t fractionTicks, int offsetMinutes) {
    // The month is tested before DaysInMonth is called, and && stops at a bad one, which keeps the
    // table index in range.
    const bool dateOk = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                        day <= DaysInMonth(year, month);
    const bool timeOk = hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
                        fractionTicks >= 0 && fractionTicks < k_ticksPerSecond;
    // An offset out of range is refused here, for every kind, where the constructor would clamp
    // it.
    const bool offsetOk = offsetMinutes >= -k_maxOffsetMinutes && offsetMinutes <= k_maxOffsetMinutes;
    if (!dateOk || !timeOk || !offsetOk) return std::nullopt;
    const std::int64_t seconds = DaysFromCivil(year, month, day) * 86'400 + hour * 3'600 + minute * 60 + second;
    return DateTime(seconds * k_ticksPerSecond + fractionTicks, kind, offsetMinutes);
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t milliseconds) {
    // Both steps saturate, so a huge input ends at the near limit after the constructor's clamp
    // instead of wrapping round to an unrelated date.
    return DateTime(SaturatingAdd(k_unixEpochTicks, SaturatingMultiply(milliseconds, k_ticksPerMillisecond)),
                    DateTimeKind::Utc);
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    return DateTime(SaturatingAdd(k_unixEpochTicks, SaturatingMultiply(seconds, k_ticksPerSecond)), DateTimeKind::Utc);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, pos, 4, year) || !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !ReadDigits(text, pos, 2, day) || !Expect(text, pos, 'T') ||
        !ReadDigits(text, pos, 2, hour) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, minute) ||
        !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, second)) {
        return std::nullopt;
    }
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int digitCount = 0;
        std::int64_t scale = k_ticksPerSecond;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // The scale falls tenfold per digit: ".12" adds 1,000,000 and then 200,000 ticks.
            // After seven digits it is 1, one tick, so further digits are passed over without
            // rounding.
            if (digitCount < 7) {
                scale /= 10;
                fraction += (text[pos] - '0') * scale;
            }
            ++digitCount;
            ++pos;
        }
        if (digitCount == 0) return std::nullopt;
    }
    DateTimeKind kind = DateTimeKind::Unspecified;
    int offset = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
        kind = DateTimeKind::Utc;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool negative = text[pos] == '-';
        ++pos;
        int offsetHours = 0, offsetMinutes = 0;
        // Minutes are checked here because the sum would hide them: "+05:75" makes 375, a valid
        // offset. Hours beyond the limit are left to FromParts.
        if (!ReadDigits(text, pos, 2, offsetHours) || !Expect(text, pos, ':') ||
            !ReadDigits(text, pos, 2, offsetMinutes) || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = (offsetHours * 60 + offsetMinutes) * (negative ? -1 : 1);
        kind = DateTimeKind::Local;
    }
    if (pos != text.size()) return std::nullopt;
    return FromParts(year, month, day, hour, minute, second, kind, fraction, offset);
}

std::int64_t DateTime::UtcTicks() const {
    // 13:00 at +02:00 gives 11:00. The result may leave the range of Ticks(): the minimum time at
    // +14:00 gives a negative count, which is why the Unix conversions use FloorDivide.
    return m_kind == DateTimeKind::Local ? m_ticks - m_offsetMinutes * k_ticksPerMinute : m_ticks;
}

std::int64_t DateTime::ToUnixMilliseconds() const {
    return FloorDivide(UtcTicks() - k_unixEpochTicks, k_ticksPerMillisecond);
}

std::int64_t DateTime::ToUnixSeconds() const { return FloorDivide(UtcTicks() - k_unixEpochTicks, k_ticksPerSecond); }

int DateTime::Year() const { return CivilFromDays(m_ticks / k_ticksPerDay).year; }
int DateTime::Month() const { return CivilFromDays(m_ticks / k_ticksPerDay).month; }
int DateTime::Day() const { return CivilFromDays(m_ticks / k_ticksPerDay).day; }
int DateTime::Hour() const { return static_cast<int>(m_ticks / (60 * k_ticksPerMinute) % 24); }
int DateTime::Minute() const { return static_cast<int>(m_ticks / k_ticksPerMinute % 60); }
int DateTime::Second() const { return static_cast<int>(m_ticks / k_ticksPerSecond % 60); }
int DateTime::Millisecond() const { return static_cast<int>(m_ticks / k_ticksPerMillisecond % 1000); }
// 0001-01-01 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((m_ticks / k_ticksPerDay + 1) % 7); }

DateTime DateTime::AddSeconds(std::int64_t seconds) const {
    return AddTicks(SaturatingMultiply(seconds, k_ticksPerSecond));
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    return DateTime(SaturatingAdd(m_ticks, ticks), m_kind, m_offsetMinutes);
}

std::string DateTime::ToString() const {
    const CivilDate date = CivilFromDays(m_ticks / k_ticksPerDay);
    std::string out;
    // The longest form takes 33 characters: 19 for date and time, 8 for the fraction, 6 for the
    // offset.
    out.reserve(34);
    AppendPadded(out, date.year, 4);
    out += '-';
    AppendPadded(out, date.month, 2);
    out += '-';
    AppendPadded(out, date.day, 2);
    out += 'T';
    AppendPadded(out, Hour(), 2);
    out += ':';
    AppendPadded(out, Minute(), 2);
    out += ':';
    AppendPadded(out, Second(), 2);
    std::int64_t fraction = m_ticks % k_ticksPerSecond;
    if (fraction != 0) {
        int digits = 7;
        // Ends because the fraction is not 0. 50,000 ticks become 5 with 3 digits left, and
        // padding to that width gives ".005".
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        out += '.';
        AppendPadded(out, fraction, digits);
    }
    if (m_kind == DateTimeKind::Utc) {
        out += 'Z';
    } else if (m_kind == DateTimeKind::Local) {
        // The sign is written apart, since / and % on a negative offset would give negative parts:
        // -90 becomes "-01:30".
        const int magnitude = m_offsetMinutes < 0 ? -m_offsetMinutes : m_offsetMinutes;
        out += m_offsetMinutes < 0 ? '-' : '+';
        AppendPadded(out, magnitude / 60, 2);
        out += ':';
        AppendPadded(out, magnitude % 60, 2);
    }
    return out;
}

std::strong_ordering operator<=>(const DateTime& a, const DateTime& b) {
    if (const auto order = a.UtcTicks() <=> b.UtcTicks(); order != 0) return order;
    // At one instant the earlier wall-clock reading comes first: 12:00Z sorts before 14:00+02:00.
    if (const auto order = a.m_ticks <=> b.m_ticks; order != 0) return order;
    if (const auto order = a.m_kind <=> b.m_kind; order != 0) return order;
    return a.m_offsetMinutes <=> b.m_offsetMinutes;
}

}  // namespace json
