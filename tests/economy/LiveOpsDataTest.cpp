/*
 * Tests of the list of live-op definitions that is read from a backend reply. A load parses a JSON
 * array and replaces the whole list, or refuses the reply with a message and changes nothing. The
 * definitions are held through shared handles, so a holder can outlast a reload. The list is a
 * single global instance, which the fixture resets around each test.
 */
#include "economy/LiveOpsData.h"

#include <gtest/gtest.h>

#include <string>

namespace economy {
namespace {

class LiveOpsDataTest : public testing::Test {
protected:
    void SetUp() override { LiveOpsData::Instance().Reset(); }
    void TearDown() override { LiveOpsData::Instance().Reset(); }
};

// The first entry has a member that the reader does not know, which must not spoil the load. The
// second leaves out nearly everything and gives its descriptor as a number instead of a text.
constexpr const char* k_twoDefinitions = R"([
  {"id":"lo-7","name":"quest_fire","start":"2026-12-01","end":"2026-12-18","popup":"true","order":2,
   "type":"daily","difficulty":1,"descriptor":"q1","monster":"Cindrel","bodyImageUrl":"https://cdn/q1.png",
   "waitImages":"","extraMember":{"ignored":true}},
  {"id":"lo-8","descriptor":7}
])";

TEST_F(LiveOpsDataTest, LoadKeepsTheBackendsOrderAndMembers) {
    ASSERT_TRUE(LiveOpsData::Instance().Load(k_twoDefinitions));

    const auto& definitions = LiveOpsData::Instance().Definitions();
    ASSERT_EQ(definitions.size(), 2u);
    EXPECT_EQ(definitions[0]->id, "lo-7");
    EXPECT_EQ(definitions[0]->name, "quest_fire");
    EXPECT_EQ(definitions[0]->end, "2026-12-18");
    EXPECT_EQ(definitions[0]->popup, "true");
    EXPECT_EQ(definitions[0]->order, 2);
    EXPECT_EQ(definitions[0]->difficulty, 1);
    EXPECT_EQ(definitions[0]->DescriptorKey(), "q1");
    EXPECT_EQ(definitions[0]->bodyImageUrl, "https://cdn/q1.png");
    EXPECT_EQ(definitions[1]->id, "lo-8");
    // The numeric descriptor 7 becomes the text key "7", so both spellings can be used to look up
    // a quest.
    EXPECT_EQ(definitions[1]->DescriptorKey(), "7");
    // A text member missing from the reply reads as empty and is no error.
    EXPECT_EQ(definitions[1]->type, "");
}

TEST_F(LiveOpsDataTest, ANewLoadReplacesTheListWithNewDefinitions) {
    ASSERT_TRUE(LiveOpsData::Instance().Load(k_twoDefinitions));
    // Copies the handle, not the definition, so the object stays alive after the list has let go
    // of it.
    const LiveOpsData::Definition kept = LiveOpsData::Instance().Definitions()[0];

    // The same id as before, to show that a reload creates a new object even then, and does not
    // update the old one in place.
    ASSERT_TRUE(LiveOpsData::Instance().Load(R"([{"id":"lo-7"}])"));

    ASSERT_EQ(LiveOpsData::Instance().Definitions().size(), 1u);
    // A screen holding the old definition still reads it, and can tell it is not the new one.
    EXPECT_NE(LiveOpsData::Instance().Definitions()[0], kept);
    EXPECT_EQ(kept->name, "quest_fire");
}

TEST_F(LiveOpsDataTest, AnEmptyArrayEmptiesTheList) {
    ASSERT_TRUE(LiveOpsData::Instance().Load(k_twoDefinitions));
    // An empty array is a valid reply meaning no live ops, unlike the empty body refused in the
    // next test.
    ASSERT_TRUE(LiveOpsData::Instance().Load("[]"));
    EXPECT_TRUE(LiveOpsData::Instance().Definitions().empty());
}

TEST_F(LiveOpsDataTest, BadRepliesAreRefusedAndLeaveTheListAsItWas) {
    struct Case {
        const char* name;
        std::string reply;
        std::string messagePart;
    };
    // The replies fail at different depths: text that does not parse, valid JSON that is no array,
    // and arrays with an unusable element. The message part tells these apart; for the wrongly
    // typed member it has to name the member.
    const Case cases[] = {
        {"not JSON", "<html>502 Bad Gateway</html>", "live-op definitions refused"},
        {"empty body", "", "live-op definitions refused"},
        {"null", "null", "not a JSON array"},
        {"an object", R"({"id":"lo-7"})", "not a JSON array"},
        {"an array of texts", R"(["lo-7"])", "live-op definitions refused"},
        {"a wrongly typed member", R"([{"id":"lo-9","order":"soon"}])", "order"},
        {"cut short", R"([{"id":"lo-9")", "live-op definitions refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so that a case which damaged the list could not affect the
        // ones after it.
        ASSERT_TRUE(LiveOpsData::Instance().Load(k_twoDefinitions));
        const json::Result result = LiveOpsData::Instance().Load(c.reply);
        EXPECT_FALSE(result);
        EXPECT_NE(result.Message().find(c.messagePart), std::string::npos) << result.Message();
        // A refused reply is refused as a whole: lo-9 from the bad arrays must not show up beside
        // or in place of the old entries.
        ASSERT_EQ(LiveOpsData::Instance().Definitions().size(), 2u);
        EXPECT_EQ(LiveOpsData::Instance().Definitions()[0]->id, "lo-7");
    }
}

} // namespace
} // namespace economy
