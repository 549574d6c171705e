/*
 * Checks how a player profile is read from JSON, written back and partly copied, and how a set of
 * event flags is changed. Most profile tests start from one fixture text, read through
 * ReadProfile, and compare either whole profiles or the exact text written. The golden file fixes
 * that text, and a rearranged copy of the fixture shows that neither member order nor letter case
 * matters to the reader.
 */
#include "data/ProfileData.h"

#include "data/TablesFixture.h"
#include "json/Json.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace data {
namespace {

using testing::ReadFixture;
using Frequency = MissionAssigner::EventFrequency;

ProfileData ReadProfile(std::string_view text) {
    ProfileData profile;
    const json::Result result = json::Read(text, profile);
    // A function that returns a value cannot use ASSERT, so a failed read is reported here and the
    // caller goes on with whatever was read.
    EXPECT_TRUE(result) << result.Message();
    return profile;
}

const std::string& FixtureText() {
    // The file is read on the first call and kept for the rest of the run, which is why a
    // reference can be returned.
    static const std::string text = ReadFixture("profiles/profile.json");
    return text;
}

// The golden file ends with a line break for editors; the writer's text does not.
std::string GoldenText() {
    std::string text = ReadFixture("profiles/profile.golden.json");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// A copy of an object with its members in reverse order and their names re-cased.
json::Value Rearranged(const json::Value& object, int (*recase)(int)) {
    std::vector<json::Value::Member> members(object.Members().rbegin(), object.Members().rend());
    for (auto& [name, value] : members) {
        // The character functions of the C library are defined only for unsigned char values and
        // EOF, so a plain char that is negative must be converted first.
        for (char& c : name) c = static_cast<char>(recase(static_cast<unsigned char>(c)));
    }
    return json::Value::MakeObject(std::move(members));
}

TEST(ProfileData, FixtureWritesBackAsTheGolden) {
    const ProfileData profile = ReadProfile(FixtureText());
    const std::string written = json::Write(profile);
    EXPECT_EQ(written, GoldenText());
    // Reading the written text again shows that writing loses nothing that profile equality can
    // see.
    EXPECT_EQ(ReadProfile(written), profile);
}

TEST(ProfileData, ReorderedAndRecasedMemberNamesReadTheSame) {
    json::Value document;
    ASSERT_TRUE(json::Read(FixtureText(), document));
    // Nested records too: the titan, its loot box, the missions and one mission.
    json::Value titan = Rearranged(document["Titan"], ::toupper);
    // The titan's names were put in upper case one step earlier, so the box is now found under
    // LOOT. Its own members then go to lower case, which mixes both spellings within one record.
    titan.Set("LOOT", Rearranged(titan["LOOT"], ::tolower));
    json::Value missions = Rearranged(document["Missions"], ::toupper);
    json::Value list = missions["MISSIONS"];
    // The list is built anew with only its first mission rearranged, so one array holds missions
    // in two spellings and orders.
    json::Value firstAndRest = json::Value::MakeArray({Rearranged(list[0], ::tolower)});
    for (std::size_t i = 1; i < list.Size(); ++i) firstAndRest.PushBack(list[i]);
    missions.Set("MISSIONS", std::move(firstAndRest));
    document.Set("Titan", std::move(titan));
    document.Set("Missions", std::move(missions));
    // The top level comes last, because the steps before it look up Titan and Missions by their
    // original spelling. Rearranged renames only the members of the object it is given, so the
    // nested changes survive.
    const json::Value variant = Rearranged(document, ::tolower);
    // Guards the test itself: Missions is the last member a profile writes, so finding it first
    // and in lower case shows that the variant really differs from the fixture.
    ASSERT_EQ(variant.Members().front().first, "missions");

    EXPECT_EQ(ReadProfile(json::Write(variant)), ReadProfile(FixtureText()));
}

TEST(ProfileData, MissingMembersKeepTheNewProfileValues) {
    struct Case {
        std::string_view text;
        int trophies;
        int currentSquad;
    };
    // An explicit 0 is a value and replaces the default of 1000, while a member that is not there
    // leaves the default alone.
    const Case cases[] = {
        {"{}", 1000, 1},
        {R"({"Trophies":0})", 0, 1},
        {R"({"trophies":5,"CURRENTSQUAD":3})", 5, 3},
    };
    for (const Case& c : cases) {
        const ProfileData profile = ReadProfile(c.text);
        EXPECT_EQ(profile.Trophies, c.trophies) << c.text;
        EXPECT_EQ(profile.CurrentSquad, c.currentSquad) << c.text;
    }
}

TEST(ProfileData, NewProfileWritesZerosFalseAndNulls) {
    // The comparison is by text, so it fixes member order and number format too, such as 0.0 for
    // ELO against 0 for the whole numbers. Absent members are written as null rather than left
    // out.
    EXPECT_EQ(json::Write(ProfileData{}),
              R"({"Energy":null,"TitanLife":null,"XP":0,"Gems":0,"Food":0,"Trophies":1000,"Nickname":null,)"
              R"("Avatar":null,"ExternalId":null,"NewNewnessEventStruct":null,"MetalKeys":0,"DiamondKeys":0,)"
              R"("FreeMetalChests":null,"FreeDiamondChests":null,"EssenceCollected":null,"SpeciesDeck":null,)"
              R"("SpeciesProgressDeck":null,"CurrentSquad":1,"Squads":null,"AvailableSpecies":null,"Nests":null,)"
              R"("FinishedTutorials":null,"AllTutorialsFinished":false,"FinishedNewTutorials":null,)"
              R"("AllNewTutorialsFinished":false,"RepeatableTutorials":null,"NodesStatus":null,"Titan":null,)"
              R"("QuestsStatus":null,"CurrentLevel":null,"CurrentPVPLoot":null,"ViewedAliens":null,"Mails":null,)"
              R"("DailyRewardsProgress":null,"IsInFirst7days":false,"RewardedAds":null,"LiveOpsProgress":null,)"
              R"("Life":null,"Coins":0,"DNACollected":null,"SpeciesSquad":null,"EggHatchesAt":null,"CurrentStage":0,)"
              R"("CurrentWorld":0,"Keys":0,"StartMatch":0,"MatchesPlayed":0,"MatchesWon":0,"ELO":0.0,"WinStreak":0,)"
              R"("TrophiesMultiplier":0,"MaxRewardObtained":0,"ClaimedRewards":null,"Missions":null})");
    // The records a new profile gets later start as their constructors make them.
    EXPECT_EQ(json::Write(NewnessEventStruct{}),
              R"({"Missions":{"Event":0},"Titans":{"Event":0},"Quests":{"Event":0},"SpecialQuest":{"Event":0}})");
    EXPECT_EQ(json::Write(MissionsStruct{}),
              R"({"DailyReloadTime":"0001-01-01T00:00:00","WeeklyReloadTime":"0001-01-01T00:00:00","Missions":[]})");
}

TEST(ProfileData, CopyProfileDataTakesOnlyTheShownMembers) {
    const ProfileData source = ReadProfile(FixtureText());
    // Gems starts at 1 to show that it is overwritten; Trophies, Nickname and SpeciesDeck start
    // with values of their own to show that they are not.
    ProfileData copy = ReadProfile(R"({"Trophies":5,"Nickname":"Keep","Gems":1,"SpeciesDeck":{"Embit":3}})");
    copy.CopyProfileData(source);

    EXPECT_EQ(copy.Energy, source.Energy);
    EXPECT_EQ(copy.TitanLife, source.TitanLife);
    EXPECT_EQ(copy.XP, source.XP);
    EXPECT_EQ(copy.Gems, source.Gems);
    EXPECT_EQ(copy.Food, source.Food);
    EXPECT_EQ(copy.Titan, source.Titan);
    EXPECT_EQ(copy.EssenceCollected, source.EssenceCollected);
    EXPECT_EQ(copy.CurrentLevel, source.CurrentLevel);
    EXPECT_EQ(copy.Trophies, 5);
    EXPECT_EQ(copy.Nickname, "Keep");
    EXPECT_EQ(copy.SpeciesDeck, (json::OrderedMap<std::string, int>{{"Embit", 3}}));
    // NodesStatus was absent in the copy before the call and must still be absent after it.
    EXPECT_FALSE(copy.NodesStatus.has_value());

    // A source without counters or essences gives absent ones, not a failure.
    copy.CopyProfileData(ProfileData{});
    EXPECT_FALSE(copy.Energy.has_value());
    EXPECT_FALSE(copy.EssenceCollected.has_value());
    EXPECT_FALSE(copy.Titan.has_value());
}

TEST(NewnessEvent, SingleFlagUpdates) {
    struct Case {
        int event;
        bool add;
        Frequency flag;
        int expected;
    };
    // The flags are bits of one number. Adding Weekly to 1 gives 1 + 2 = 3, and removing it from 7
    // gives 7 - 2 = 5 with the other bits untouched.
    const Case cases[] = {
        {3, true, Frequency::Daily, 3},     // already set: unchanged
        {1, false, Frequency::Weekly, 1},   // not set: unchanged
        {1, true, Frequency::Weekly, 3},
        {7, false, Frequency::Weekly, 5},
        {4, false, Frequency::Special, 0},
    };
    for (const Case& c : cases) {
        NewnessEvent newness{static_cast<Frequency>(c.event)};
        c.add ? newness.addUpdate(c.flag) : newness.removeUpdate(c.flag);
        EXPECT_EQ(static_cast<int>(newness.Event), c.expected) << c.event << (c.add ? " + " : " - ")
                                                               << static_cast<int>(c.flag);
        // After an add the flag must be set and after a removal it must be clear, also when the
        // call had nothing to change, so the expected answer is simply c.add.
        EXPECT_EQ(newness.hasUpdate(c.flag), c.add);
        EXPECT_EQ(newness.noFlags(), c.expected == 0);
    }
}

} // namespace
} // namespace data
