/*
 * Pins down the text form, parsing limits, Unix conversions, calendar parts and ordering of
 * DateTime. Values count ticks of 100 ns from year 1 and carry a kind, which decides the suffix: Z
 * for Utc, an offset for Local, nothing for Unspecified. Expected texts are exact, and the table
 * rows also pass through the JSON writer and reader.
 */
#include "json/Json.h"

#include <gtest/gtest.h>

namespace json {
namespace {

TEST(DateTime, TextFormRoundTrips) {
    struct Row {
        DateTime value;
        const char* text;
    };
    // The fraction argument is in ticks, seven digits to the second, and trailing zeros are
    // dropped: 5'000'000 gives .5 and 10 gives .000001. The last argument is the offset in
    // minutes, so -330 becomes -05:30; a Local offset of 0 still prints +00:00 rather than Z.
    const Row rows[] = {
        {DateTime(), "0001-01-01T00:00:00"},
        {*DateTime::FromParts(2023, 5, 6, 7, 8, 9, DateTimeKind::Utc, 1'234'567), "2023-05-06T07:08:09.1234567Z"},
        {*DateTime::FromParts(2023, 5, 6, 7, 8, 9, DateTimeKind::Utc, 5'000'000), "2023-05-06T07:08:09.5Z"},
        {*DateTime::FromParts(2023, 5, 6, 7, 8, 9, DateTimeKind::Utc, 10), "2023-05-06T07:08:09.000001Z"},
        {*DateTime::FromParts(2023, 12, 31, 23, 59, 59), "2023-12-31T23:59:59Z"},
        {*DateTime::FromParts(2023, 1, 2, 3, 4, 5, DateTimeKind::Local, 0, 120), "2023-01-02T03:04:05+02:00"},
        {*DateTime::FromParts(2023, 1, 2, 3, 4, 5, DateTimeKind::Local, 0, -330), "2023-01-02T03:04:05-05:30"},
        {*DateTime::FromParts(2023, 1, 2, 3, 4, 5, DateTimeKind::Local, 0, 0), "2023-01-02T03:04:05+00:00"},
        {*DateTime::FromParts(2023, 1, 2, 3, 4, 5, DateTimeKind::Unspecified, 100'000), "2023-01-02T03:04:05.01"},
        {DateTime(DateTime::k_maxTicks, DateTimeKind::Utc), "9999-12-31T23:59:59.9999999Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.value.ToString(), row.text);
        EXPECT_EQ(Write(row.value), std::string("\"") + row.text + "\"");
        DateTime back;
        ASSERT_TRUE(Read(Write(row.value), back));
        EXPECT_EQ(back, row.value);
    }
}

TEST(DateTime, ParseRejectsEverythingButTheRoundTripForm) {
    // Near misses, such as 29 February in a non-leap year, hour 24, a dot without digits and an
    // offset without its colon.
    const char* rejected[] = {
        "2023-01-01",           "2023-01-01 00:00:00",       "2023-02-29T00:00:00", "2024-13-01T00:00:00",
        "2023-01-01T24:00:00",  "2023-01-01T00:60:00",       "2023-01-01T00:00:00.", "2023-01-01T00:00:00+15:00",
        "2023-01-01T00:00:00+0200", "2023-01-01T00:00:00Zulu", "0000-01-01T00:00:00", "",
    };
    for (const char* text : rejected) EXPECT_FALSE(DateTime::Parse(text).has_value()) << text;
    // More than seven fraction digits: the rest is below one tick.
    EXPECT_EQ(DateTime::Parse("2024-02-29T00:00:00.123456789Z")->ToString(), "2024-02-29T00:00:00.1234567Z");
}

TEST(DateTime, ConvertsToAndFromUnixTimeAndAnswersItsParts) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ToString(), "1970-01-01T00:00:00Z");
    EXPECT_EQ(DateTime::FromUnixMilliseconds(1'709'211'909'123).ToString(), "2024-02-29T13:05:09.123Z");
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).ToString(), "1969-12-31T23:59:59.999Z");
    // -1 ms lies in the second that starts at -1; plain integer division would give 0.
    EXPECT_EQ(DateTime::FromUnixMilliseconds(-1).ToUnixSeconds(), -1);  // rounded toward the past
    EXPECT_EQ(DateTime::FromUnixSeconds(1'709'211'909).ToUnixMilliseconds(), 1'709'211'909'000);
    // A Local time counts from its instant: 03:00+02:00 is 01:00 UTC.
    const DateTime local = *DateTime::Parse("1970-01-01T03:00:00+02:00");
    EXPECT_EQ(local.ToUnixSeconds(), 3600);
    EXPECT_EQ(local.Hour(), 3);
    // Out of range: clamped, never a broken text.
    EXPECT_EQ(DateTime::FromUnixSeconds(-100'000'000'000).ToString(), "0001-01-01T00:00:00Z");
    // Turning this many seconds into ticks would overflow 64 bits, so the range matters before any
    // such multiplication.
    EXPECT_EQ(DateTime::FromUnixSeconds(INT64_MAX).ToString(), "9999-12-31T23:59:59.9999999Z");

    const DateTime leap = *DateTime::Parse("2024-02-28T23:59:30.25Z");
    // 23:59:30.25 plus 31 s passes midnight, and 2024 is a leap year, so the date becomes the
    // 29th.
    const DateTime next = leap.AddSeconds(31);
    EXPECT_EQ(next.ToString(), "2024-02-29T00:00:01.25Z");
    EXPECT_EQ((std::array{next.Year(), next.Month(), next.Day(), next.Hour(), next.Minute(), next.Second(),
                          next.Millisecond()}),
              (std::array{2024, 2, 29, 0, 0, 1, 250}));
    EXPECT_EQ(DateTime::FromUnixSeconds(0).DayOfWeek(), 4);  // a Thursday
    EXPECT_EQ(next.DayOfWeek(), 4);
    EXPECT_EQ(DateTime().DayOfWeek(), 1);  // 0001-01-01 was a Monday

    EXPECT_LT(leap, next);
    // 01:30+02:00 is 23:30 UTC on the day before, so order follows the instant and not the clock
    // reading.
    EXPECT_LT(*DateTime::Parse("2024-01-01T01:30:00+02:00"), *DateTime::Parse("2024-01-01T00:00:00Z"));
    EXPECT_NE(*DateTime::Parse("2024-01-01T00:00:00Z"), *DateTime::Parse("2024-01-01T00:00:00"));
}

}  // namespace
}  // namespace json
