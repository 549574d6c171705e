/*
 * Tests how the mailbox answer is read into the MailData singleton and how a single record is
 * written back as JSON. The answer is encoded twice: a JSON list of texts, each of which is itself
 * the JSON of one mail. LoadMails keeps the texts and the parsed records side by side, and the
 * tests compare both after good, partly unreadable and refused answers. A refused answer must
 * leave the earlier load in place, so the order of loads within a test matters.
 */
#include "economy/MailData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "json/Json.h"

namespace economy {
namespace {

// MailData is shared by the whole process, so it is emptied before and after each test to keep one
// test's mails out of the next.
class MailDataTest : public testing::Test {
protected:
    void SetUp() override { MailData::Instance().Reset(); }
    void TearDown() override { MailData::Instance().Reset(); }
};

// Two mails as the mailbox answers them: a list of texts, each the JSON of one record.
std::string MailList() {
    const std::string gift =
        R"({"id":"m-1","subject":"mail_gift","versions":["1.0.0","1.3.0"],"popup":"",)"
        R"("loot":{"Currencies":{"Gems":25},"ChestTier":2},"message":"mail_gift_body"})";
    const std::string news = R"({"id":"m-2","type":"news","headerScale":0.5,"openQuest":"quest_fire"})";
    // Writing the records as strings escapes their quotes, which gives the doubly encoded form
    // LoadMails expects.
    return json::Write(std::vector<std::string>{gift, news});
}

TEST_F(MailDataTest, LoadMailsKeepsTheTextsAndReadsOneRecordEach) {
    ASSERT_TRUE(MailData::Instance().LoadMails(MailList()));

    ASSERT_EQ(MailData::Instance().AllMailStrings().size(), 2u);
    const auto& mails = MailData::Instance().AllMailsData();
    ASSERT_EQ(mails.size(), 2u);

    EXPECT_EQ(mails[0].id, "m-1");
    EXPECT_EQ(mails[0].subject, "mail_gift");
    ASSERT_TRUE(mails[0].versions);
    EXPECT_EQ(mails[0].versions->back(), "1.3.0");
    ASSERT_TRUE(mails[0].loot);
    // Kept as sent, whatever the box's form, so the claim sends it back unchanged.
    EXPECT_EQ(json::Write(*mails[0].loot), R"({"Currencies":{"Gems":25},"ChestTier":2})");
    // An empty flag text is present and counts.
    EXPECT_TRUE(ProtopopupItem::IsPresent(mails[0].popup));
    EXPECT_FALSE(ProtopopupItem::HasText(mails[0].popup));
    EXPECT_FALSE(ProtopopupItem::IsPresent(mails[0].waitImages));
    // The first mail names neither scale, so both come out as 1 and not as zero; the second mail's
    // 0.5 shows that a sent value replaces the default.
    EXPECT_EQ(mails[0].headerScale, 1.0f);
    EXPECT_EQ(mails[0].monsterScale, 1.0f);

    EXPECT_EQ(mails[1].id, "m-2");
    EXPECT_EQ(mails[1].type, "news");
    EXPECT_EQ(mails[1].headerScale, 0.5f);
    EXPECT_FALSE(mails[1].loot);
    EXPECT_FALSE(mails[1].versions);
    EXPECT_TRUE(ProtopopupItem::IsPresent(mails[1].openQuest));
}

TEST_F(MailDataTest, AnEmptyListEmptiesTheMailbox) {
    ASSERT_TRUE(MailData::Instance().LoadMails(MailList()));
    // An empty list is a valid answer and replaces what was loaded, unlike the refused answers
    // tested further down, which keep it.
    ASSERT_TRUE(MailData::Instance().LoadMails("[]"));
    EXPECT_TRUE(MailData::Instance().AllMailStrings().empty());
    EXPECT_TRUE(MailData::Instance().AllMailsData().empty());
}

TEST_F(MailDataTest, AnUnreadableMailIsLeftOutAndTheOthersKept) {
    // Three of the five texts fail in different ways: one is no JSON, one is a list instead of a
    // record, and one gives text for the numeric order.
    const std::string answer =
        json::Write(std::vector<std::string>{R"({"id":"m-1"})", "not json", R"(["m-2"])", R"({"id":"m-3","order":"x"})",
                                             R"({"id":"m-4"})"});
    ASSERT_TRUE(MailData::Instance().LoadMails(answer));

    // The texts keep all five while the records drop to two, so an index into one list does not
    // fit the other: m-4 is text 4 but record 1.
    EXPECT_EQ(MailData::Instance().AllMailStrings().size(), 5u);
    const auto& mails = MailData::Instance().AllMailsData();
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].id, "m-1");
    EXPECT_EQ(mails[1].id, "m-4");
}

TEST_F(MailDataTest, AnswersThatAreNotAListOfTextsAreRefusedAndChangeNothing) {
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"not JSON", "Service Unavailable"},
        {"empty body", ""},
        {"null", "null"},
        {"one record, not a list", R"({"id":"m-9"})"},
        {"records instead of texts", R"([{"id":"m-9"}])"},
        {"cut short", R"(["{\"id\":\"m-9\"}")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads two good mails again before each case, so the counts after the refusal show that
        // this case changed nothing.
        ASSERT_TRUE(MailData::Instance().LoadMails(MailList()));
        const json::Result result = MailData::Instance().LoadMails(c.answer);
        EXPECT_FALSE(result);
        // The message is part of what callers can rely on: it names the refused mail list,
        // whichever way the answer was malformed.
        EXPECT_NE(result.Message().find("mail list refused"), std::string::npos) << result.Message();
        EXPECT_EQ(MailData::Instance().AllMailStrings().size(), 2u);
        ASSERT_EQ(MailData::Instance().AllMailsData().size(), 2u);
        EXPECT_EQ(MailData::Instance().AllMailsData()[0].id, "m-1");
    }
}

TEST_F(MailDataTest, TheDevelopmentBackendsMailListReads) {
    // A missing file would leave the text empty, and LoadMails refuses an empty body, so the
    // ASSERT below fails instead of passing on no data.
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/devbackend/community.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();

    ASSERT_TRUE(MailData::Instance().LoadMails(text.str()));

    const auto& mails = MailData::Instance().AllMailsData();
    // Unreadable mails are dropped from the records but not from the texts, so equal sizes mean
    // that each mail in the fixture was read.
    ASSERT_EQ(mails.size(), MailData::Instance().AllMailStrings().size());
    ASSERT_FALSE(mails.empty());
    for (const ProtopopupItem& mail : mails) {
        EXPECT_TRUE(ProtopopupItem::HasText(mail.id));
        EXPECT_EQ(mail.popupType, ProtopopupType::Mail);
    }
}

TEST(ProtopopupItem, WritesEveryMemberInOrderWithAbsentOnesAsNull) {
    ProtopopupItem mail;
    mail.popupType = ProtopopupType::Mail;
    mail.id = "m-1";
    mail.popup = "";
    // The whole text is compared, so member order counts. Only popup was set to an empty text, and
    // it stays "" where unset members become null, which keeps present and absent apart.
    EXPECT_EQ(json::Write(mail),
              R"({"popupType":2,"type":null,"loot":null,"email":null,"versions":null,"id":"m-1",)"
              R"("dateStart":null,"dateEnd":null,"order":0,"popup":"","offerIcon":null,"message":null,)"
              R"("subject":null,"bodyTextSize":null,"bodyImageURL":null,"headerURL":null,"headerScale":1.0,)"
              R"("headerPosY":0.0,"headerText":null,"subtittleText":null,"headerMonster":null,"bodyMonster":null,)"
              R"("showMonsterStats":null,"monsterScale":1.0,"offerImageURL":null,"shopItemID":null,)"
              R"("openShopTab":null,"openQuest":null,"waitImages":null})");
}

} // namespace
} // namespace economy
