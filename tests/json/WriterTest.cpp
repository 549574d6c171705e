/*
 * Pins the text the writer produces for floats, strings and nested containers. Float tests go
 * through a full circle: format, read back, compare bits, so both the spelling and the precision
 * are held. Plain notation is used from 1e-4 up to but not including 1e15, and exponent form
 * outside that range. String tests do the same circle with escapes, and the last test drives the
 * writer call by call.
 */
#include "json/Json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace json {
namespace {

constexpr float k_inf = std::numeric_limits<float>::infinity();

struct FloatCase {
    float value;
    const char* text;  // JSON token
};

TEST(FormatFloat, ShortestRoundTripTextReadsBackToTheSameBits) {
    const FloatCase cases[] = {
        {1.0f, "1.0"},
        {0.6f, "0.6"},
        {100.0f, "100.0"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {1e20f, "1E+20"},
        {1e-7f, "1E-07"},
        {1.5e-7f, "1.5E-07"},
        {0.0001f, "0.0001"},
        {1e-5f, "1E-05"},  // exponent -5 is already exponent form
        {123456.7f, "123456.7"},
        {1e14f, "100000000000000.0"},
        {1e15f, "1E+15"},
        {std::numeric_limits<float>::max(), "3.4028235E+38"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {std::numeric_limits<float>::quiet_NaN(), "\"NaN\""},
        {k_inf, "\"Infinity\""},
        {-k_inf, "\"-Infinity\""},
    };
    for (const FloatCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Write(row.value), row.text);
        // Starts from a value no row uses, so a Read that reports success without storing anything
        // is noticed.
        float back = 12345.0f;
        ASSERT_TRUE(Read(row.text, back));
        // NaN is unequal even to itself, so it needs its own check.
        if (std::isnan(row.value)) {
            EXPECT_TRUE(std::isnan(back));
        } else {
            // Comparing bits tells -0.0 from 0.0, which == treats as equal.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(row.value));
        }
    }
}

// Every finite value, whatever its magnitude, reads back to the same bits, and the notation
// follows the exponent rule.
TEST(FormatFloat, SweepOfBitPatternsRoundTrips) {
    // A fixed seed gives the same patterns on every run. It must not be zero, because shifts and
    // xors of zero stay zero.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 2000; ++i) {
        // The float takes the low 32 bits of one draw, and the double below takes all 64 bits of
        // the next.
        const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(next()));
        const auto d = std::bit_cast<double>(next());
        // Patterns with all exponent bits set are NaN or infinity and have no number text; one of
        // them skips the whole pair.
        if (!std::isfinite(f) || !std::isfinite(d)) continue;
        const std::string fText = FormatFloat(f);
        const std::string dText = FormatFloat(d);
        float fBack = 0;
        double dBack = 0;
        ASSERT_TRUE(Read(fText, fBack)) << fText;
        ASSERT_TRUE(Read(dText, dBack)) << dText;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(fBack), std::bit_cast<std::uint32_t>(f)) << fText;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(dBack), std::bit_cast<std::uint64_t>(d)) << dText;
        const float magnitude = std::fabs(f);
        // Zero lies below 1e-4 but is written as 0.0, so it is excluded first.
        const bool exponentForm = f != 0 && (magnitude < 1e-4f || magnitude >= 1e15f);
        ASSERT_EQ(fText.find('E') != std::string::npos, exponentForm) << fText;
        // Plain notation must hold a point, as in 100.0; exponent form may go without, as in
        // 1E+20.
        ASSERT_EQ(fText.find('.') != std::string::npos || exponentForm, true) << fText;
    }
}

TEST(FormatFloat, DoublesFollowTheSameRules) {
    // FormatFloat is called directly here, so -Infinity has no quotes; Write adds them in the
    // first test's rows.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"},
        {0.1, "0.1"},
        {0.6f, "0.6000000238418579"},  // a float widened to double keeps its binary value
        {1e15, "1E+15"},
        {123456789012345.6, "123456789012345.6"},
        {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatFloat(value), text);
}

TEST(Writer, EscapesOnlyQuoteBackslashAndControlCharacters) {
    // The keys are std::string, not char pointers, so the row with a zero byte can give its
    // length, 7, and keep the text after that byte.
    const std::pair<std::string, const char*> cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"line\nnext", R"("line\nnext")"},
        {"tab\there", R"("tab\there")"},
        {"\b\f\r", R"("\b\f\r")"},
        {"\x01", R"("\u0001")"},
        {"\x1f", R"("\u001f")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\x7f", "\"\x7f\""},
        {"é€", "\"é€\""},
        {"a/b", R"("a/b")"},
        {"\xe2\x80\xa8", "\"\xe2\x80\xa8\""},  // U+2028 passes too; only another escape set changes that
    };
    for (const auto& [text, json] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(Write(text), json);
        std::string back;
        ASSERT_TRUE(Read(json, back));
        EXPECT_EQ(back, text);
    }
}

TEST(Writer, EscapingIsReplaceableThroughTheOptions) {
    WriterOptions options;
    // The callback appends to the writer's output and handles only the text; the surrounding
    // quotes in the expected result come from the writer.
    options.escape = [](std::string& out, std::string_view text) {
        for (char c : text) out += c == '/' ? std::string("\\/") : std::string(1, c);
    };
    EXPECT_EQ(Write(std::string("a/b"), options), R"("a\/b")");
}

TEST(Writer, LowLevelCallsPlaceCommasAndColons) {
    Writer writer;
    writer.BeginObject();
    writer.Key("a");
    writer.Value(1);
    writer.Key("list");
    writer.BeginArray();
    writer.Value(true);
    writer.Null();
    writer.Value("x");
    writer.BeginObject();
    writer.EndObject();
    // Raw text is copied as it is but still counts as an element, so it gets a comma on both
    // sides.
    writer.Raw(R"({"pre":"formed"})");
    writer.Value(std::uint64_t{18446744073709551615u});
    // The lowest int64 is computed, since 9223372036854775808 does not fit the type before the
    // minus sign applies.
    writer.Value(std::int64_t{-9223372036854775807 - 1});
    writer.Value(2.5f);
    writer.EndArray();
    writer.Key("empty");
    writer.BeginArray();
    writer.EndArray();
    writer.EndObject();
    EXPECT_EQ(writer.Text(),
              R"({"a":1,"list":[true,null,"x",{},{"pre":"formed"},18446744073709551615,-9223372036854775808,2.5],)"
              R"("empty":[]})");
}

}  // namespace
}  // namespace json
