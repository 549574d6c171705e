/*
 * Checks the generic JSON value from both ends: parsed from text or built by calls, then looked up
 * and written back. Comparing the written text as a whole pins key order and number spelling
 * together. The last test puts a value inside a record and also reads a record out of a value.
 */
#include "json/Json.h"

#include <gtest/gtest.h>

namespace json {
namespace {

TEST(Value, ParsesKeepingOrderDigitsAndLastOfRepeatedKeys) {
    Value value;
    const char* text = R"({"b":1.50,"a":[true,null,"x",-0,12345678901234567890123],"B":{},"b":2})";
    ASSERT_TRUE(Read(text, value));
    // The second "b" overwrites 1.50 with 2 but keeps the first one's place, while "B" stays a
    // separate key.
    EXPECT_EQ(Write(value), R"({"b":2,"a":[true,null,"x",-0,12345678901234567890123],"B":{}})");
    EXPECT_EQ(value["a"][4].Text(), "12345678901234567890123");
    EXPECT_EQ(value["a"][4].AsInt64(), std::nullopt);  // out of range, but not lost
    EXPECT_EQ(value["a"][0].AsBool(), true);
    EXPECT_TRUE(value["a"][9].IsNull());
    // A missing member yields a null value that can be indexed again, so lookups chain without
    // checks.
    EXPECT_TRUE(value["missing"]["deeper"].IsNull());
}

TEST(Value, LookupIsExactFirstThenIgnoringCase) {
    Value value;
    ASSERT_TRUE(Read(R"({"food":1,"Food":2,"GEMS":3})", value));
    EXPECT_EQ(value["Food"].AsInt64(), 2);
    EXPECT_EQ(value["food"].AsInt64(), 1);
    // No key is spelled "FOOD", so the first key that matches without case wins: "food", 1.
    EXPECT_EQ(value["FOOD"].AsInt64(), 1);
    EXPECT_EQ(value["gems"].AsInt64(), 3);
    EXPECT_EQ(value.Find("xp"), nullptr);
}

TEST(Value, BuiltInCodeAndWritten) {
    Value meta = Value::MakeObject();
    meta.Set("food", Value(250));
    meta.Set("ratio", Value(0.6f));
    meta.Set("bad", Value(std::numeric_limits<float>::quiet_NaN()));
    meta.Set("tags", Value::MakeArray());
    meta.Set("food", Value(300));  // replaces in place
    // Starts as null; the first PushBack turns it into an array.
    Value list;
    list.PushBack(Value("a"));
    list.PushBack(Value(nullptr));
    meta.Set("list", std::move(list));
    EXPECT_EQ(Write(meta), R"({"food":300,"ratio":0.6,"bad":"NaN","tags":[],"list":["a",null]})");
    EXPECT_EQ(Value::MakeNumber("1e5")->AsDouble(), 1e5);
    EXPECT_FALSE(Value::MakeNumber("1e").has_value());
}

struct Rule {
    std::string name;
    Value arguments;

    static constexpr auto JsonMembers() {
        return std::tuple{Member("name", &Rule::name), Member("arguments", &Rule::arguments)};
    }
};

TEST(Value, IsARecordMemberAndARecordSource) {
    Rule rule;
    ASSERT_TRUE(Read(R"({"name":"Feed","arguments":{"species":"Fox","amount":[1,2.5]}})", rule));
    EXPECT_EQ(rule.arguments["species"].Text(), "Fox");
    EXPECT_EQ(Write(rule), R"({"name":"Feed","arguments":{"species":"Fox","amount":[1,2.5]}})");

    // A record read from a generic value follows the same rules as from text.
    Value source = Value::MakeObject({{"NAME", Value("Hatch")}, {"arguments", Value(3)}, {"other", Value(true)}});
    Rule fromValue;
    // "NAME" fills name through the case-blind match, and "other" has no member and is skipped.
    ASSERT_TRUE(Read(source, fromValue));
    EXPECT_EQ(fromValue.name, "Hatch");
    EXPECT_EQ(fromValue.arguments.AsInt64(), 3);
    const Result bad = Read(Value::MakeObject({{"name", Value::MakeArray()}}), fromValue);
    EXPECT_EQ(bad.Message(), "name: expected a string");
    // The failed read leaves the name from the read before it.
    EXPECT_EQ(fromValue.name, "Hatch");
}

}  // namespace
}  // namespace json
