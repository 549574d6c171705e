/*
 * Checks how C++ records become JSON text and how such text is read back into them, driven by the
 * member lists their JsonMembers functions return. A snapshot with many member kinds is filled in
 * one place and paired with the exact text it must give, and several tests lean on that pair: one
 * writes it, one reads it back, and the error tests write the target again to prove that a failed
 * read changed nothing. Further tests cover name matching, number edges, error paths, large maps
 * and reused or in-place readers. Enum names, key forms and converters are specialised at global
 * scope, so the test namespace is closed and reopened around them.
 */
#include "json/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace jsontest {
// The int32_t width and the values 0 to 2 matter to the expected texts: as a member value a Color
// is written as its number, as a map key by its name.
enum class Color : std::int32_t { Red = 0, Green = 1, Blue = 2 };
// Gets no list of names below, so it stands for the enums that can be read from numbers alone.
enum class Unnamed : std::int8_t { A = 0, B = 1 };

// A record with a derived member, also used as a map key with a form of its own.
struct Cell {
    int x = 0;
    int y = 0;

    // Takes part in the written text through Derived, so {3, 2} puts 9 + 4 = 13 there. It is
    // constexpr and const because it is called on a cell that is only being written.
    constexpr int sqrMagnitude() const { return x * x + y * y; }
    friend bool operator==(const Cell&, const Cell&) = default;

    // The tuple's order is the order of the written members. Derived has no field to store into,
    // so its name is skipped when reading.
    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("x", &Cell::x), json::Member("y", &Cell::y),
                          json::Derived("sqrMagnitude", &Cell::sqrMagnitude)};
    }
};
}  // namespace jsontest

// Stands outside the namespace and therefore names the enum in full. The listed enumerators supply
// both the names accepted when reading and the keys written for maps.
KARVO_JSON_ENUM(jsontest::Color, Red, Green, Blue);

// Lets cells be keys of an OrderedMap. It has to agree with the cells' operator==, and does, since
// equal cells have equal coordinates and so equal hashes.
template <>
struct json::OrderedMapHash<jsontest::Cell> {
    // Swapped coordinates collide: {3, 1} and {1, 3} both hash the value 2. That costs speed only,
    // because equality still tells the two keys apart.
    std::size_t operator()(const jsontest::Cell& cell) const { return std::hash<int>()(cell.x ^ cell.y); }
};

// Every key written as the same text, so such a map can be written but not read back.
template <>
struct json::KeyConverter<jsontest::Cell> {
    // Ignores the cell, so a map with two cells gives an object with the key "Cell" twice, as the
    // expected text of the filled snapshot shows.
    static std::string Write(const jsontest::Cell&) { return "Cell"; }
    // Fails for whatever key it is given. A lenient member such as explosions avoids that failure
    // by being skipped, while a plain map reports it under the path of the key.
    static json::Result Read(std::string_view, jsontest::Cell&) {
        return json::Result::Error("a map keyed by cells cannot be read (its keys are all \"Cell\")");
    }
};

namespace jsontest {
namespace {

struct Squad {
    // The defaults 1 and "none" are deliberately not zero and empty, so a test can tell a freshly
    // constructed element from one whose fields were merely cleared.
    int Level = 1;
    std::string Name = "none";

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Level", &Squad::Level), json::Member("Name", &Squad::Name)};
    }
};

struct CellPair {
    Cell first;
    Cell second;

    // The JSON names differ from the field names here, so error paths say suggested.Item2.x and
    // not suggested.second.x.
    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Item1", &CellPair::first), json::Member("Item2", &CellPair::second)};
    }
};

// One member of every supported kind, in a deliberately unsorted order.
struct Snapshot {
    bool valid = false;
    // Signed 64-bit, to hold whole numbers that a double cannot represent.
    std::int64_t big = 0;
    std::uint32_t count = 0;
    float ratio = 0.5f;
    double precise = 0;
    std::string name = "start";
    // An empty optional is still written, as null, and reading null empties it again.
    std::optional<int> absent;
    std::vector<int> emptyList;
    // Starts at Blue, so a default snapshot writes 2 and not the 0 that zeroed storage would give.
    Color color = Color::Blue;
    // Written under the name "cologbag", which is the spelling the texts and error paths in these
    // tests have to use.
    std::vector<Color> bag;
    std::array<std::array<int, 2>, 3> grid{};  // [column][row]
    json::OrderedMap<Color, int> byColor;
    json::OrderedMap<int, std::string> byLevel;
    // The one member declared lenient. It can be written, but its keys cannot be read back, so
    // reading leaves it alone.
    json::OrderedMap<Cell, std::vector<Cell>> explosions;
    Cell cell;
    std::optional<CellPair> suggested;
    std::vector<Squad> Squads;
    json::DateTime created;
    json::Value meta;

    // Any change of order, name or option here changes the expected texts of the tests. The
    // squadCount entry shows that a derived member may also be a lambda taking the whole record,
    // not just a member function.
    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("valid", &Snapshot::valid),
            json::Member("big", &Snapshot::big),
            json::Member("count", &Snapshot::count),
            json::Member("ratio", &Snapshot::ratio),
            json::Member("precise", &Snapshot::precise),
            json::Member("name", &Snapshot::name),
            json::Member("absent", &Snapshot::absent),
            json::Member("emptyList", &Snapshot::emptyList),
            json::Member("color", &Snapshot::color),
            json::Member("cologbag", &Snapshot::bag),
            json::Member("grid", &Snapshot::grid),
            json::Member("byColor", &Snapshot::byColor),
            json::Member("byLevel", &Snapshot::byLevel),
            json::Member("explosions", &Snapshot::explosions, json::Lenient),
            json::Member("cell", &Snapshot::cell),
            json::Member("suggested", &Snapshot::suggested),
            json::Member("Squads", &Snapshot::Squads),
            json::Member("created", &Snapshot::created),
            json::Member("meta", &Snapshot::meta),
            json::Derived("squadCount", [](const Snapshot& s) { return static_cast<int>(s.Squads.size()); }),
        };
    }
};

// Gives each test a fresh snapshot that matches the expected text below; the two must be edited
// together, since the failure tests compare against that text too.
Snapshot Filled() {
    Snapshot s;
    s.valid = true;
    // This is -(2^53 + 1), the first magnitude a double cannot hold. A detour through double would
    // change the last digit and fail the comparison.
    s.big = -9007199254740993;
    // Above 2^31 - 1, so treating the member as a signed 32-bit number would show up as a negative
    // value.
    s.count = 4000000000u;
    // As a double, 0.6f is about 0.60000002, yet the text must say 0.6. The writer therefore has
    // to use the digits that suffice for a float.
    s.ratio = 0.6f;
    s.precise = 0.1;
    s.name = "Ann \"A\"";
    s.color = Color::Green;
    s.bag = {Color::Red, Color::Blue};
    s.grid = {{{1, 2}, {3, 4}, {5, 6}}};
    s.byColor.insert(Color::Blue, 7);
    s.byColor.insert(Color::Red, 8);
    // The keys go in as 10 and then -2, so a map that sorted them would write them the other way
    // round.
    s.byLevel.insert(10, "ten");
    s.byLevel.insert(-2, "minus two");
    s.explosions.insert({3, 1}, {{3, 0}, {3, 2}});
    s.explosions.insert({0, 4}, {});
    s.cell = {1, 2};
    s.suggested = CellPair{{0, 0}, {0, 1}};
    s.Squads = {{5, "Reds"}, {7, "Blues"}};
    // The last argument counts units of 100 nanoseconds: 1,230,000 of them are 0.123 seconds,
    // written as ".123". The Utc kind adds the "Z". The result is dereferenced unchecked, which is
    // valid as 2024 is a leap year and has a February 29.
    s.created = *json::DateTime::FromParts(2024, 2, 29, 13, 5, 9, json::DateTimeKind::Utc, 1'230'000);
    s.meta = json::Value::MakeObject({{"n", json::Value(1)}, {"list", json::Value::MakeArray({json::Value("a")})}});
    return s;
}

// Holds every member in the order of JsonMembers. The repeated key "Cell" comes from the key
// converter above, and the numbers for cologbag beside the names in byColor show the two forms of
// an enum.
constexpr const char* k_filledJson =
    R"({"valid":true,"big":-9007199254740993,"count":4000000000,"ratio":0.6,"precise":0.1,"name":"Ann \"A\"",)"
    R"("absent":null,"emptyList":[],"color":1,"cologbag":[0,2],"grid":[[1,2],[3,4],[5,6]],)"
    R"("byColor":{"Blue":7,"Red":8},"byLevel":{"10":"ten","-2":"minus two"},)"
    R"("explosions":{"Cell":[{"x":3,"y":0,"sqrMagnitude":9},{"x":3,"y":2,"sqrMagnitude":13}],)"
    R"("Cell":[]},)"
    R"("cell":{"x":1,"y":2,"sqrMagnitude":5},)"
    R"("suggested":{"Item1":{"x":0,"y":0,"sqrMagnitude":0},"Item2":{"x":0,"y":1,"sqrMagnitude":1}},)"
    R"("Squads":[{"Level":5,"Name":"Reds"},{"Level":7,"Name":"Blues"}],"created":"2024-02-29T13:05:09.123Z",)"
    R"("meta":{"n":1,"list":["a"]},"squadCount":2})";

TEST(Record, WritesEveryMemberInDeclaredOrder) {
    EXPECT_EQ(json::Write(Filled()), k_filledJson);
    // The default record pins down the forms of empty values: 0 in a double is written as 0.0, an
    // empty optional and an empty generic value as null, and a default date-time without a zone
    // suffix.
    EXPECT_EQ(json::Write(Snapshot{}),
              R"({"valid":false,"big":0,"count":0,"ratio":0.5,"precise":0.0,"name":"start","absent":null,)"
              R"("emptyList":[],"color":2,"cologbag":[],"grid":[[0,0],[0,0],[0,0]],"byColor":{},"byLevel":{},)"
              R"("explosions":{},"cell":{"x":0,"y":0,"sqrMagnitude":0},"suggested":null,"Squads":[],)"
              R"("created":"0001-01-01T00:00:00","meta":null,"squadCount":0})");
}

TEST(Record, ReadsBackWhatItWroteExceptTheLenientCellMap) {
    Snapshot read;
    // Put in beforehand so that skipping the member can be told from clearing it: a cleared map
    // would have size 0, a skipped one keeps size 1.
    read.explosions.insert({6, 6}, {});
    const json::Result result = json::Read(k_filledJson, read);
    ASSERT_TRUE(result) << result.Message();
    Snapshot expected = Filled();
    expected.explosions = read.explosions;  // skipped, so it keeps what it had
    EXPECT_EQ(read.explosions.size(), 1u);
    // The records are compared through their texts, as Snapshot has no equality operator of its
    // own.
    EXPECT_EQ(json::Write(read), json::Write(expected));
}

TEST(Record, EnumsReadFromNamesInAnyCaseOrFromNumbers) {
    Snapshot s;
    // Mixes the accepted forms: a name in the wrong case, a bare number and a number in quotes. As
    // map keys, "1" becomes Green, "red" becomes Red and "Blue" matches exactly, which gives three
    // separate entries.
    ASSERT_TRUE(json::Read(R"({"color":"blue","cologbag":["GREEN",0,"2"],"byColor":{"1":3,"red":4,"Blue":5}})", s));
    EXPECT_EQ(s.color, Color::Blue);
    EXPECT_EQ(s.bag, (std::vector<Color>{Color::Green, Color::Red, Color::Blue}));
    ASSERT_EQ(s.byColor.size(), 3u);
    EXPECT_EQ(*s.byColor.FindValue(Color::Green), 3);
    EXPECT_EQ(*s.byColor.FindValue(Color::Red), 4);
    EXPECT_EQ(*s.byColor.FindValue(Color::Blue), 5);
    EXPECT_EQ(json::EnumToName(Color::Green), "Green");

    // An enum without names: numbers only, and map keys are written as numbers.
    json::OrderedMap<Unnamed, int> unnamed{{Unnamed::B, 1}};
    EXPECT_EQ(json::Write(unnamed), R"({"1":1})");
    Unnamed value = Unnamed::A;
    // Without registered names the text "B" has nothing to match, even though the enumerator is
    // called that in the code.
    EXPECT_FALSE(json::Read(R"("B")", value));
    ASSERT_TRUE(json::Read("1", value));
    EXPECT_EQ(value, Unnamed::B);
}

// Two names differ only in case, and "level" is declared before "Level". That order decides which
// one an inexact name such as "LEVEL" reaches.
struct Cased {
    int lower = 0;
    int upper = 0;
    int only = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("level", &Cased::lower), json::Member("Level", &Cased::upper),
                          json::Member("Only", &Cased::only)};
    }
};

TEST(Record, NamesMatchExactlyFirstThenIgnoringCase) {
    struct Row {
        const char* json;
        int lower, upper, only;
    };
    // In the last row the exact matches keep the two members apart: "Level" is set to 1 and then
    // 6, "level" to 7. In the row before it, "ONLY" has no exact match and falls back to the
    // member that "Only" already set, so 5 replaces 1.
    const Row rows[] = {
        {R"({"level":1})", 1, 0, 0},
        {R"({"Level":2})", 0, 2, 0},
        {R"({"LEVEL":3})", 3, 0, 0},  // no exact match: the first member that matches ignoring case
        {R"({"only":4})", 0, 0, 4},
        {R"({"Only":1,"ONLY":5})", 0, 0, 5},  // a repeated key overwrites, whatever its case
        {R"({"Level":1,"Level":6,"level":7})", 7, 6, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        // A new record for each row, so that a value left by an earlier row cannot hide a member
        // that was not read.
        Cased c;
        ASSERT_TRUE(json::Read(row.json, c));
        EXPECT_EQ(c.lower, row.lower);
        EXPECT_EQ(c.upper, row.upper);
        EXPECT_EQ(c.only, row.only);
    }
}

TEST(Record, UnknownMembersAreIgnoredAndMissingOnesKeepTheirValues) {
    Snapshot s;
    // Set to something other than its default, so the check below tells "kept" from "reset to 0".
    s.count = 9;
    const json::Result result = json::Read(
        R"({"name":"x","extra":{"deep":[1,{"a":null}]},"Squads":[{"Name":"only name","Power":3}],)"
        R"("cell":{"x":4,"y":5,"sqrMagnitude":99}})",
        s);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(s.name, "x");
    EXPECT_EQ(s.count, 9u);
    EXPECT_EQ(s.ratio, 0.5f);
    ASSERT_EQ(s.Squads.size(), 1u);
    EXPECT_EQ(s.Squads[0].Level, 1);  // a new element starts from its constructor
    EXPECT_EQ(s.Squads[0].Name, "only name");
    EXPECT_EQ(s.cell, Cell({4, 5}));  // the derived sqrMagnitude is never read
}

TEST(Record, LenientConversionsThatTheServerAlsoAccepts) {
    // The members that the text sets to null are filled first where they would otherwise start out
    // empty; without that, a null that was ignored would look the same as one that emptied them.
    Snapshot s;
    s.suggested = CellPair{};
    s.Squads = {{}};
    s.absent = 3;
    s.emptyList = {1};
    // Quotes loosen the number syntax: "012" reads as 12, while a bare 01 is malformed. Null is
    // accepted here for a string, an optional, a list, a record and a generic value, but not for
    // numbers, booleans, enums or date-times, as the error table below shows.
    const json::Result result = json::Read(
        R"({"count":"012","ratio":"0.25","precise":"NaN","valid":"TRUE","big":-0,"name":null,"absent":null,)"
        R"("emptyList":null,"suggested":null,"Squads":[null],"cell":null,"meta":null})",
        s);
    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(s.count, 12u);
    EXPECT_EQ(s.ratio, 0.25f);
    EXPECT_TRUE(std::isnan(s.precise));
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.big, 0);
    EXPECT_EQ(s.name, "");
    EXPECT_FALSE(s.absent.has_value());
    EXPECT_TRUE(s.emptyList.empty());
    EXPECT_FALSE(s.suggested.has_value());
    // A null element still takes its place in the list and has the default values of its type.
    EXPECT_EQ(s.Squads[0].Name, "none");
    EXPECT_TRUE(s.meta.IsNull());

    std::string text;
    ASSERT_TRUE(json::Read("1.50", text));
    EXPECT_EQ(text, "1.50");  // a number read into a string keeps its digits
}

TEST(Record, ScalarRootsAsProfileRuleArgumentsCarryThem) {
    // A document need not be an object or an array: a single number or string can be the root, and
    // blanks around it are skipped.
    int squad = 0;
    ASSERT_TRUE(json::Read("2", squad));
    EXPECT_EQ(squad, 2);
    std::string nest;
    ASSERT_TRUE(json::Read(" \"nest1\" ", nest));
    EXPECT_EQ(nest, "nest1");
}

TEST(Record, WrongShapeIsAnErrorNamingThePathAndLeavesTheTargetUnchanged) {
    // Each row pairs a text with its whole message. Indexes in paths count from 0, so Squads[2] is
    // the third element, and an error at the root has no path at all. An integer must be written
    // as one: 1e3 is refused although its value is whole. 4294967296 is 2^32, one more than count
    // can hold.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"Squads":[{"Level":1},{"Level":2},{"Level":{}}]})", "Squads[2].Level: expected a number"},
        {R"({"name":"changed","big":1.5})", "big: expected an integer"},
        {R"({"big":1e3})", "big: expected an integer"},
        {R"({"count":-1})", "count: integer out of range"},
        {R"({"count":4294967296})", "count: integer out of range"},
        {R"({"big":9223372036854775808})", "big: integer out of range"},
        {R"({"count":"many"})", "count: expected a number"},
        {R"({"count":null})", "count: expected a number"},
        {R"({"ratio":[]})", "ratio: expected a number"},
        {R"({"valid":null})", "valid: expected true or false"},
        {R"({"color":"Pink"})", R"(color: "Pink" is not an element name)"},
        {R"({"color":7.5})", "color: expected an integer"},
        {R"({"cologbag":[0,null]})", "cologbag[1]: expected an element name or number"},
        {R"({"name":{"first":"a"}})", "name: expected a string"},
        {R"({"emptyList":{}})", "emptyList: expected an array"},
        {R"({"grid":[[1,2],[3,4]]})", "grid: expected 3 items"},
        {R"({"grid":[[1,2],[3,4],[5,6],[7,8]]})", "grid: expected 3 items"},
        {R"({"grid":[[1,2],[3],[5,6]]})", "grid[1]: expected 2 items"},
        {R"({"byLevel":{"ten":"x"}})", "byLevel.ten: expected a number"},
        {R"({"byColor":{"Pink":1}})", R"(byColor.Pink: "Pink" is not an element name)"},
        {R"({"suggested":{"Item2":{"x":"left"}}})", "suggested.Item2.x: expected a number"},
        {R"({"created":"yesterday"})", R"(created: expected a date-time (yyyy-MM-ddTHH:mm:ss), not "yesterday")"},
        {R"({"created":null})", "created: expected a date-time"},
        {R"([1,2])", "expected an object"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        // Starts from the filled record so that any partial change is visible. In the row with
        // "changed", the name is valid and comes before the failing member, yet it must not reach
        // the target.
        Snapshot s = Filled();
        const json::Result result = json::Read(text, s);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.Message(), message);
        EXPECT_EQ(json::Write(s), k_filledJson);
    }
}

TEST(Record, MapsKeyedByCellsCannotBeReadUnlessDeclaredLenient) {
    json::OrderedMap<Cell, int> hits;
    // An empty object has no key to convert, so even this map accepts it. The first key is what
    // makes the read fail.
    EXPECT_TRUE(json::Read("{}", hits));
    const json::Result result = json::Read(R"({"Cell":1})", hits);
    EXPECT_EQ(result.Message(),
              "Cell: a map keyed by cells cannot be read (its keys are all \"Cell\")");
}

TEST(Record, MalformedTextIsAnErrorAndLeavesTheTargetUnchanged) {
    // Properly closed brackets, so that the depth is the only thing wrong with this text.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // Covers errors before, inside and after the root value. Several rows have a valid name ahead
    // of the error, so a reader that stored members as it went would fail the comparison below.
    // Members that are skipped must still be well formed.
    const std::string cases[] = {
        "",
        "   ",
        "{",
        R"({"name":})",
        R"({"name":"a",})",
        R"({"name" "a"})",
        R"({"name":"a"} x)",
        R"({"name":"a"}})",
        R"({"name":"a"} {})",
        R"({"name":"unterminated})",
        R"({"name":"bad escape \q"})",
        R"({"count":01})",
        R"({"count":1.})",
        R"({"count":-})",
        R"({"valid":tru})",
        R"({"absent":nul})",
        R"({"unknown":[1,]})",  // inside a member nobody reads
        R"({"unknown":{"a":1,}})",
        R"({"explosions":{"Cell":[1 2]}})",  // inside a lenient member
        R"({"unknown":)" + deep + "}",
        "\"\xff\"",  // not UTF-8
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        Snapshot s = Filled();
        const json::Result result = json::Read(text, s);
        EXPECT_FALSE(result);
        EXPECT_EQ(json::Write(s), k_filledJson);
    }
    // A generic value has no fixed shape to stop the nesting, so the depth limit has to hold for
    // it as well.
    json::Value value;
    EXPECT_EQ(json::Read(deep, value).Message().find("nested too deeply") != std::string::npos, true);
}

TEST(Record, FloatsAreParsedStraightFromTheirText) {
    // Halfway between 1 and the next float, plus a little. Rounded to double first it lands
    // exactly on the halfway point, and rounding that to float goes to the even neighbour, 1.
    const char* text = "1.00000005960464477539062500001";
    // The text exceeds the halfway point by 1e-29, far less than the spacing of doubles near 1
    // (about 2.2e-16), so strtod drops the excess.
    const float viaDouble = static_cast<float>(std::strtod(text, nullptr));
    const float nextAfterOne = std::nextafter(1.0f, 2.0f);
    // Proves that this text does expose double rounding. If it did not, the checks that follow
    // would pass for a wrong reader too.
    ASSERT_EQ(viaDouble, 1.0f);

    float direct = 0;
    ASSERT_TRUE(json::Read(text, direct));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(direct), std::bit_cast<std::uint32_t>(nextAfterOne));
    json::Value value;
    ASSERT_TRUE(json::Read(text, value));
    // The conversion must start from the kept digits; going through a double here would give 1.
    EXPECT_EQ(value.AsFloat(), nextAfterOne);
    EXPECT_EQ(json::Write(value), text);  // the generic value keeps every digit

    // Numbers beyond the range of a float are not errors: too large ones become infinity with
    // their sign, too small ones zero. The last input is tiny without using an exponent.
    const std::pair<const char*, float> extremes[] = {{"1e39", std::numeric_limits<float>::infinity()},
                                                      {"-1e39", -std::numeric_limits<float>::infinity()},
                                                      {"1e-50", 0.0f},
                                                      {"0.000000000000000000000000000000000000000000000000001", 0.0f}};
    for (const auto& [input, expected] : extremes) {
        // Starts at 5, which none of the rows expects, so a read that reports success without
        // storing anything is caught.
        float out = 5;
        ASSERT_TRUE(json::Read(input, out)) << input;
        EXPECT_EQ(out, expected) << input;
    }
}

// Every digit pattern the short conversion path takes (up to 2^24, powers of ten up to
// 10^10 either way) and those just outside it, against the correctly rounded value of the
// same text.
TEST(Record, FloatTextsReadToTheirCorrectlyRoundedValue) {
    // 8388608 is 2^23 and 16777216 is 2^24, the end of the range in which a float holds every
    // integer. 16777217 is the first one that must be rounded. No entry with several digits starts
    // with 0, so every split below remains a valid JSON number.
    const char* const digits[] = {"0",        "1",        "5",        "9",        "15",       "123",
                                  "999999",   "8388607",  "8388608",  "8388609",  "16777215", "16777216",
                                  "16777217", "16777218", "33554431", "123456789", "1000000000000000000000"};
    int checked = 0;
    for (const std::string integer : digits) {
        for (std::size_t point = 1; point <= integer.size(); ++point) {
            // "123" -> "123", "12.3", "1.23"; then with exponents from -12 to 12.
            std::string mantissa = integer.substr(0, point);
            if (point < integer.size()) mantissa += "." + integer.substr(point);
            // The value -13 is a marker for "no exponent"; real exponents run from -12 to 12.
            for (int exponent = -13; exponent <= 12; ++exponent) {
                for (const std::string sign : {"", "-"}) {
                    const std::string text =
                        sign + mantissa + (exponent == -13 ? "" : "e" + std::to_string(exponent));
                    float expected = 0;
                    // The reference value. Each generated text is either zero or well inside the
                    // range of a float, so from_chars stores a result and does not leave the
                    // initial 0 behind.
                    std::from_chars(text.data(), text.data() + text.size(), expected);
                    float read = 7;
                    ASSERT_TRUE(json::Read(text, read)) << text;
                    // Bits are compared, not values, because 0 == -0 would let a lost minus sign
                    // in "-0" pass.
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(read), std::bit_cast<std::uint32_t>(expected)) << text;
                    float quoted = 7;
                    // The same digits in quotes must give the same float, so the reading of
                    // numbers from strings cannot round differently.
                    ASSERT_TRUE(json::Read("\"" + text + "\"", quoted)) << text;
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(quoted), std::bit_cast<std::uint32_t>(expected)) << text;
                    ++checked;
                }
            }
        }
    }
    // Guards against loops that quietly stop covering their range. A string of n digits yields n *
    // 26 * 2 texts, so "123" alone adds 156.
    EXPECT_GT(checked, 4000);
}

// The narrowest and widest integers, signed and unsigned. The 8-bit types are character types in
// C++, so they also show that such members are treated as numbers and not as letters.
struct Widths {
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int64_t i64 = 0;
    std::uint64_t u64 = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("i8", &Widths::i8), json::Member("u8", &Widths::u8),
                          json::Member("i64", &Widths::i64), json::Member("u64", &Widths::u64)};
    }
};

TEST(Record, IntegersAtTheEdgesOfTheirWidths) {
    struct Row {
        const char* json;
        const char* error;  // empty: read, and written back as `json`
    };
    // The form is judged before the range: 99999999999999999999.5 is "expected an integer",
    // although it would not fit either. 1E2 is refused although 100 fits into i8. Quoted numbers
    // follow the same limits, and "+1" does not count as a number.
    const Row rows[] = {
        {R"({"i8":127,"u8":255,"i64":9223372036854775807,"u64":18446744073709551615})", ""},
        {R"({"i8":-128,"u8":0,"i64":-9223372036854775808,"u64":0})", ""},
        {R"({"i8":128})", "i8: integer out of range"},
        {R"({"i8":-129})", "i8: integer out of range"},
        {R"({"u8":256})", "u8: integer out of range"},
        {R"({"u8":-1})", "u8: integer out of range"},
        {R"({"i64":9223372036854775808})", "i64: integer out of range"},
        {R"({"i64":-9223372036854775809})", "i64: integer out of range"},
        {R"({"i64":123456789012345678901234567890})", "i64: integer out of range"},
        {R"({"u64":18446744073709551616})", "u64: integer out of range"},
        {R"({"u64":-99999999999999999999})", "u64: integer out of range"},
        {R"({"i64":99999999999999999999.5})", "i64: expected an integer"},
        {R"({"u64":-1.5})", "u64: expected an integer"},
        {R"({"i8":1E2})", "i8: expected an integer"},
        {R"({"i64":"-9223372036854775808","u64":"18446744073709551615"})", ""},
        {R"({"u64":"18446744073709551616"})", "u64: integer out of range"},
        {R"({"i8":"1.0"})", "i8: expected an integer"},
        {R"({"i8":"+1"})", "i8: expected a number"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        Widths read;
        const json::Result result = json::Read(row.json, read);
        // A successful read has an empty message, so a single comparison covers both kinds of row.
        EXPECT_EQ(result.Message(), row.error);
    }
    // Minus zero is in range even for unsigned members, unlike -1, and is written back without its
    // sign.
    Widths zeros;
    ASSERT_TRUE(json::Read(R"({"i8":-0,"u8":-0,"i64":-0,"u64":-0})", zeros));
    EXPECT_EQ(json::Write(zeros), R"({"i8":0,"u8":0,"i64":0,"u64":0})");
    Widths edges;
    ASSERT_TRUE(json::Read(rows[0].json, edges));
    EXPECT_EQ(json::Write(edges), rows[0].json);
}

// The path of an error is gathered as the error unwinds: each test names where it was found.
TEST(Record, MalformedTextNamesWhereItWasFound) {
    // For malformed text the path follows the words "malformed JSON at", while errors of shape put
    // it in front. A trailing comma in an object names the object, here Squads[1]. Skipped members
    // differ: an unknown one is named by its key without an index, a lenient one not at all.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"Squads":[{"Level":1},{"Name":"a",}]})", "malformed JSON at Squads[1]: "},
        {R"({"unknown":[1,]})", "malformed JSON at unknown: "},
        {R"({"byLevel":{"1":"a","2":tru}})", "malformed JSON at byLevel.2: "},
        {R"({"meta":{"a":[1,{"b":nul}]}})", "malformed JSON at meta.a[1].b: "},
        {R"({"explosions":{"Cell":[1 2]}})", "malformed JSON: "},  // lenient: skipped, no path
        {R"({"suggested":{"Item1":{"x":01}}})", "malformed JSON at suggested.Item1.x: invalid number"},
        {R"({"ratio":-})", "malformed JSON at ratio: invalid number"},
    };
    for (const auto& [text, prefix] : cases) {
        SCOPED_TRACE(text);
        Snapshot s;
        const json::Result result = json::Read(text, s);
        // Compares only the start, so rows ending in ": " leave the detail of the message open.
        EXPECT_EQ(result.Message().substr(0, prefix.size()), prefix) << result.Message();
    }
    // The Squads array is closed before the deep part begins, so it must neither use up levels nor
    // show in the path.
    std::string deep = R"({"Squads":[{"Name":"a"},{"Level":1}],"meta":{"list":)";
    for (int i = 0; i < 300; ++i) deep += "[";
    Snapshot s;
    const std::string message = json::Read(deep, s).Message();
    std::string path = "meta.list";
    // The root is level 1, meta level 2 and the list level 3, so an array with n times "[0]" in
    // its path is at level n + 3. The first refused level is k_maxDepth + 1, which gives n =
    // k_maxDepth - 2.
    for (int i = 0; i < json::detail::ReadContext::k_maxDepth - 2; ++i) path += "[0]";  // two objects, "list" and 253 arrays fill every level
    EXPECT_EQ(message, path + ": nested too deeply");
}

// Keys and texts from the document longer than 32 characters are named by their length in
// the message, wherever they appear in it; up to 32 they are repeated.
TEST(Record, LongOutsideTextsAreNamedByTheirLengthInErrors) {
    const std::string longText(40, 'k');
    const std::string limitText(32, 'k');
    struct Row {
        const char* name;
        std::string text;
        std::string message;  // the whole message, or its start for malformed text
    };
    // The rows stand on both sides of the limit. KeyOf33Characters adds one more k inside the
    // literal to the 32 of limitText. A key in a path is named in parentheses without quotes, and
    // an element key that is too long is shortened twice, in the path and in the reason.
    const Row rows[] = {
        {"UnknownKeyWithMalformedValue", R"({")" + longText + R"(":[1,]})",
         "malformed JSON at (a key of 40 characters): "},
        {"UnknownKeyInsideAFreeFormValue", R"({"meta":{")" + longText + R"(":[1,]}})",
         "malformed JSON at meta.(a key of 40 characters)[1]: "},
        {"IntegerMapKey", R"({"byLevel":{")" + longText + R"(":"x"}})",
         "byLevel.(a key of 40 characters): expected a number"},
        {"ElementMapKey", R"({"byColor":{")" + longText + R"(":1}})",
         "byColor.(a key of 40 characters): a text of 40 characters is not an element name"},
        {"ElementName", R"({"color":")" + longText + R"("})", "color: a text of 40 characters is not an element name"},
        {"DateTime", R"({"created":")" + longText + R"("})",
         "created: expected a date-time (yyyy-MM-ddTHH:mm:ss), not a text of 40 characters"},
        {"KeyOf33Characters", R"({"byLevel":{")" + limitText + R"(k":"x"}})",
         "byLevel.(a key of 33 characters): expected a number"},
        {"KeyOf32CharactersIsRepeated", R"({"byLevel":{")" + limitText + R"(":"x"}})",
         "byLevel." + limitText + ": expected a number"},
        {"ElementNameOf32CharactersIsRepeated", R"({"color":")" + limitText + R"("})",
         "color: \"" + limitText + "\" is not an element name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Snapshot s;
        const std::string message = json::Read(row.text, s).Message();
        EXPECT_EQ(message.substr(0, row.message.size()), row.message) << message;
        // The comparison above looks at the start only, so this makes sure that the long text does
        // not turn up later in the message either.
        EXPECT_EQ(message.find(longText), std::string::npos) << message;
    }
}

// Past the size at which a map keeps an index, a repeated key still takes the place of its
// first appearance and the value of its last.
TEST(Record, RepeatedKeysOfALargeMapKeepTheFirstPlace) {
    std::string text = "{";
    std::vector<int> order;
    for (int i = 0; i < 60; ++i) {
        // Keys are multiples of 4096 and so share their low 12 bits, which is hard on an index
        // that uses only those. From i = 40 the keys start again: i = 45 gives 5 * 4096.
        const int key = (i * 4096) % (40 * 4096);  // keys 0, 4096, ... repeated after 40
        if (i < 40) order.push_back(key);
        text += (i > 0 ? ",\"" : "\"") + std::to_string(key) + "\":\"v" + std::to_string(i) + "\"";
    }
    text += "}";
    // The old entry must be gone afterwards, since reading replaces the content of a map and does
    // not merge into it.
    json::OrderedMap<int, std::string> map{{-1, "gone"}};
    ASSERT_TRUE(json::Read(text, map));
    std::vector<int> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    EXPECT_EQ(keys, order);
    EXPECT_EQ(map.FindValue(-1), nullptr);
    // Key 0 occurs at i = 0 and i = 40, so v40 wins. The last repeated key is 19 * 4096 at i = 59;
    // from 20 * 4096 on each key occurs once and keeps its first value.
    EXPECT_EQ(*map.FindValue(0), "v40");
    EXPECT_EQ(*map.FindValue(19 * 4096), "v59");
    EXPECT_EQ(*map.FindValue(20 * 4096), "v20");
    EXPECT_EQ(*map.FindValue(39 * 4096), "v39");
}

// Integer keys in rising order are taken without a search for an earlier place; every
// other order must still find it. Each sequence, read as a map, gives what inserting its
// keys one by one gives: the first place of a key and the value of its last appearance.
TEST(Record, IntegerKeysInAnyOrderSettleAsInsertedOneByOne) {
    std::vector<int> longRising;
    for (int i = 0; i < 100; ++i) longRising.push_back(i * 3);
    std::vector<int> longThenRepeats = longRising;
    // After a rising run from 0 to 297 come its first, last and a middle key again, then 301 as a
    // new highest key, -5 as a new lowest, and 301 once more. This shows that leaving the rising
    // path does not lose the keys taken on it.
    for (int key : {0, 297, 150, 301, -5, 301}) longThenRepeats.push_back(key);
    struct Row {
        const char* name;
        std::vector<int> keys;
    };
    const Row rows[] = {
        {"Rising", {0, 1, 2, 3}},
        {"RisingThenAnEarlierKey", {1, 2, 3, 1}},
        {"FallingAndRepeated", {5, 1, 5, 1, 0}},
        {"NegativeFirst", {-3, -7, -3, 4, -7}},
        {"OneKeyOverAndOver", {7, 7, 7}},
        {"LongRising", longRising},
        {"LongRisingThenRepeats", longThenRepeats},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = "{";
        json::OrderedMap<int, int> expected;
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            text += (i > 0 ? ",\"" : "\"") + std::to_string(row.keys[i]) + "\":" + std::to_string(i);
            // The expected map is built one key at a time, with the position as the value. Keys 5,
            // 1, 5, 1, 0 give (5, 2), (1, 3), (0, 4).
            expected.insert_or_assign(row.keys[i], static_cast<int>(i));
        }
        text += "}";
        json::OrderedMap<int, int> map;
        ASSERT_TRUE(json::Read(text, map));
        // Copied into vectors to compare the order of the entries, and not merely which entries
        // there are.
        std::vector<std::pair<int, int>> got(map.begin(), map.end());
        std::vector<std::pair<int, int>> want(expected.begin(), expected.end());
        EXPECT_EQ(got, want);
        // Order alone would not notice a faulty index, so each key is also looked up.
        for (const auto& [key, value] : want) EXPECT_EQ(*map.FindValue(key), value);
    }
}

// One reader kept across texts reads each as json::Read does, whatever it read before: a
// shorter text after a long one must not see the long one's bytes past its own end.
TEST(Record, AKeptReaderReadsEachTextOnItsOwn) {
    std::string longText = "[";
    for (int i = 0; i < 2000; ++i) longText += (i > 0 ? "," : "") + std::to_string(i);
    longText += "]";
    // The second text is cut short on purpose. After "[7,8" the long text would go on with ",2,3"
    // and so on up to its closing bracket, so leftover bytes would turn the error into a
    // successful read.
    const std::vector<std::string> texts = {longText, "[7,8", "[7,8]", "[1,2] [3]", "", longText, "[]"};
    json::TextReader reader;
    for (const std::string& text : texts) {
        // Both targets start with an element that none of the texts contains, so a list that was
        // left alone differs from one that was emptied.
        std::vector<int> kept{-1};
        std::vector<int> alone{-1};
        const json::Result keptResult = reader.Read(text, kept);
        const json::Result aloneResult = json::Read(text, alone);
        EXPECT_EQ(static_cast<bool>(keptResult), static_cast<bool>(aloneResult)) << text.substr(0, 20);
        EXPECT_EQ(keptResult.Message(), aloneResult.Message()) << text.substr(0, 20);
        EXPECT_EQ(kept, alone) << text.substr(0, 20);
    }
}

// Reading a text where it stands (a downloaded body with room past its end, or a file read
// into storage with that room) gives exactly what reading a copy gives: the same values, the
// same refusals with the same messages, a target untouched by a read that fails halfway,
// and the text as it was. Bytes left in the room by whatever the storage held before are
// not read as part of the text.
TEST(Record, AnInPlaceReadGivesWhatACopiedReadGives) {
    const std::vector<std::string> texts = {
        R"({"Level":5,"Name":"kept"})",
        " \n\t{\"Name\":\"blank first\"}  \n",
        R"([{"Level":2},{"Level":3,"Name":"b"}])",
        R"({"Level":5,"Name":"half"} x)",
        R"({"Level":5} {"Level":6})",
        R"({"Name":"written first","Level":"x"})",
        R"({"Level":5,"Name":)",
        R"({"Name":"esc\"aped\u00e9"})",
        R"([{"Level":7)",
        "7",
        "",
    };
    // Shared by all texts and both kinds of storage, so anything kept from one read to the next
    // would show as a difference.
    json::TextReader reader;
    // Reads `text` both ways into targets that start as `before` and compares them.
    const auto compare = [&](const std::string& text, auto before, const auto& readInPlace) {
        auto inPlace = before;
        auto copied = before;
        const json::Result inPlaceResult = readInPlace(inPlace);
        const json::Result copiedResult = json::Read(text, copied);
        EXPECT_EQ(static_cast<bool>(inPlaceResult), static_cast<bool>(copiedResult)) << text;
        EXPECT_EQ(inPlaceResult.Message(), copiedResult.Message()) << text;
        EXPECT_EQ(json::Write(inPlace), json::Write(copied)) << text;
    };
    for (const std::string& text : texts) {
        std::string body;
        // Reserves the room past the end that an in-place read needs; the size of the body remains
        // that of the text.
        body.reserve(text.size() + json::k_inPlacePadding);
        body = text;
        json::PaddedText stored(text.size());
        // Fills the text area and the room behind it with nines before the text goes in. With the
        // text "7", a reader that ran past the end would see 79999 and not 7.
        std::fill_n(stored.Data(), text.size() + json::k_inPlacePadding, '9');
        std::copy(text.begin(), text.end(), stored.Data());
        // Texts with a bracket are read into a list, the others into a single record. The number
        // and the empty text go to the record as well, where both ways must fail alike.
        if (text.find('[') != std::string::npos) {
            const std::vector<Squad> before(1);
            compare(text, before, [&](auto& target) { return reader.ReadInPlace(body, target); });
            compare(text, before, [&](auto& target) { return reader.ReadInPlace(stored, target); });
        } else {
            // Differs from the defaults of Squad, so a target that was reset can be told from one
            // that was left alone.
            const Squad before{9, "before"};
            compare(text, before, [&](auto& target) { return reader.ReadInPlace(body, target); });
            compare(text, before, [&](auto& target) { return reader.ReadInPlace(stored, target); });
        }
        // The reader may not leave traces in the storage, for instance by decoding the escapes of
        // a string in place.
        EXPECT_EQ(body, text);
        EXPECT_EQ(stored.View(), text);
    }
}

}  // namespace
}  // namespace jsontest

namespace jsontest {
namespace {

// A type with a form of its own: "#rrggbb".
struct Rgb {
    int r = 0, g = 0, b = 0;
};

struct Palette {
    Rgb main;
    std::vector<Rgb> others;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("main", &Palette::main), json::Member("others", &Palette::others)};
    }
};

}  // namespace
}  // namespace jsontest

// Has to be declared before the first read or write of a Palette, as that is where the converter
// for its colours gets picked.
template <>
struct json::Converter<jsontest::Rgb> {
    static void Write(json::Writer& writer, const jsontest::Rgb& color) {
        // Exactly enough: "#", six hex digits and the terminating zero.
        char text[8];
        // The masks keep each part to two digits, without which the text could outgrow the buffer.
        // {255, 136, 0} gives "#ff8800".
        std::snprintf(text, sizeof text, "#%02x%02x%02x", color.r & 0xFF, color.g & 0xFF, color.b & 0xFF);
        writer.Value(text);
    }
    static json::Result Read(const json::Value& value, jsontest::Rgb& out) {
        unsigned r = 0, g = 0, b = 0;
        // The length is checked first because sscanf alone accepts shorter fields: "#12345" would
        // yield three parts, 12, 34 and 5.
        if (!value.IsString() || value.Text().size() != 7 ||
            std::sscanf(value.Text().c_str(), "#%2x%2x%2x", &r, &g, &b) != 3) {
            return json::Result::Error("expected a colour such as \"#ff8800\"");
        }
        // Assigned only after all three parts were read, so a refused text leaves the colour as it
        // was.
        out = {static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)};
        return json::Result::Ok();
    }
};

namespace jsontest {
namespace {

TEST(Record, ConverterGivesATypeItsOwnForm) {
    Palette palette{{255, 136, 0}, {{1, 2, 3}}};
    const std::string text = json::Write(palette);
    EXPECT_EQ(text, R"({"main":"#ff8800","others":["#010203"]})");
    Palette back;
    ASSERT_TRUE(json::Read(text, back));
    EXPECT_EQ(back.main.g, 136);
    EXPECT_EQ(back.others.at(0).b, 3);
    // The converter knows nothing about where it is used; the path others[1] is put in front of
    // its message by the code reading the list.
    EXPECT_EQ(json::Read(R"({"others":["#010203",{"r":1}]})", back).Message(),
              "others[1]: expected a colour such as \"#ff8800\"");
}

}  // namespace
}  // namespace jsontest
