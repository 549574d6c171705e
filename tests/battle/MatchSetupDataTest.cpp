/*
 * Checks how MatchSetupData builds and keeps the description of the next match, from the profile's
 * squad for PvE and from a server message for PvP. It and PlayerProgressController are shared
 * instances, so the fixture resets the first around each test and the second afterwards. SetSquad
 * installs the profile that SetNextMatch and UpdateNextMatch draw on in PvE. Two tests hold on to
 * a Player pointer to check that later calls keep the same object.
 */
#include "BattleTestSupport.h"

#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVPMessage.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"

namespace battle {
namespace {

using namespace battle::test;

class MatchSetupDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        MatchSetupData::Instance().ResetForTests();
        // The slot named "empty" makes this a squad of two creatures in three slots.
        SetSquad({"Cindrel", "empty", "Moss"});
    }
    void TearDown() override {
        MatchSetupData::Instance().ResetForTests();
        data::PlayerProgressController::Instance().Reset();
    }

    // The current squad of the profile, slot by slot; levels 3 and bonus coins 2.
    static void SetSquad(std::vector<std::string> slots) {
        auto profile = std::make_shared<data::ProfileData>();
        json::OrderedMap<int, std::string> squad;
        // The decks have to be created before the loop dereferences them.
        profile->SpeciesDeck.emplace();
        profile->SpeciesProgressDeck.emplace();
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // The "empty" slot gets deck entries like the others, so it is its name, and not a
            // missing level, that keeps it out of a match.
            squad[static_cast<int>(i)] = slots[i];
            (*profile->SpeciesDeck)[slots[i]] = 3;
            (*profile->SpeciesProgressDeck)[slots[i]] = data::SpecieProgress{0, 2};
        }
        // The profile holds a single squad under key 1 and no current index is set here, so the
        // tests rely on a new profile using that one.
        profile->Squads.emplace();
        (*profile->Squads)[1] = squad;
        data::PlayerProgressController::Instance().SetProfileData(profile);
    }

    // Needs a stored PvE match: MatchData() is dereferenced unchecked, and std::get throws if the
    // variant holds a PvP match.
    static const PVEMatchData& Pve() { return std::get<PVEMatchData>(*MatchSetupData::Instance().MatchData()); }
};

TEST_F(MatchSetupDataTest, APveMatchTakesTheCurrentSquad) {
    MatchSetupData& setup = MatchSetupData::Instance();
    const std::vector<RoundData> rounds = {{1, {Entry("Gnat")}}, {2, {Entry("Moss")}}};
    // The mission comes before the world, and MissionRounds follows from the two entries in
    // rounds.
    setup.SetNextMatch(GameMode::PVE, std::nullopt, 4, 2, rounds, nullptr);
    EXPECT_EQ(setup.CurrentMission(), 4);
    EXPECT_EQ(setup.CurrentWorld(), 2);
    EXPECT_EQ(setup.MissionRounds(), 2);
    ASSERT_TRUE(Pve().Player1);
    ASSERT_EQ(Pve().Player1->AliensData.size(), 2u); // the empty slot is skipped
    // Moss sits in slot 2 but ends up at index 1, because skipped slots leave no gap.
    EXPECT_EQ(Pve().Player1->AliensData[1].Name, "Moss");
    EXPECT_EQ(Pve().Player1->AliensData[1].Level, 3);
    // The 2 is the second number of the SpecieProgress stored by SetSquad.
    EXPECT_EQ(Pve().Player1->AliensData[1].DadudErivi, 2);
    EXPECT_EQ(Pve().Player1->GroupType, GroupType::Ally);
    EXPECT_EQ(Pve().EnemyRoundsData.size(), 2u);
    EXPECT_FALSE(Pve().ColorBagData); // no match has set a bag yet

    // The squad changes: the stored description sees it without being rebuilt.
    const std::shared_ptr<Player> player = Pve().Player1;
    SetSquad({"Gnat"});
    setup.UpdateNextMatch();
    // Read through the pointer taken before the update: two creatures become one in the same
    // Player, so whoever holds it sees the new squad.
    EXPECT_EQ(player->AliensData.size(), 1u);
    EXPECT_EQ(Pve().Player1, player);
}

TEST_F(MatchSetupDataTest, MissionMinusOneAndNoBagKeepThePreviousOnes) {
    MatchSetupData& setup = MatchSetupData::Instance();
    const ColorBag bag = board::test::Bag("FWP");
    setup.SetNextMatch(GameMode::PVE, std::nullopt, 4, 2, {{1, {Entry("Gnat")}}}, bag);
    setup.SetNextMatch(GameMode::PVE, std::nullopt, -1, -1, {}, nullptr);
    // Mission and world do take the new -1. What survives from the first call is the single round
    // and the bag.
    EXPECT_EQ(setup.CurrentMission(), -1);
    EXPECT_EQ(setup.CurrentWorld(), -1);
    EXPECT_EQ(setup.MissionRounds(), 1);
    EXPECT_EQ(Pve().EnemyRoundsData.size(), 1u);
    EXPECT_EQ(Pve().ColorBagData, bag);
}

// "Game Ready" describes a PvP match; the developer start with mode PVP rebuilds it from
// the kept players, and a refresh of the squad does nothing in PvP.
TEST_F(MatchSetupDataTest, APvpMatchComesFromTheServersMessage) {
    PVPMessage ready;
    ready.status = "Game Ready";
    ready.Ally = Player{};
    ready.Ally->ID = "ana@example.com";
    ready.Enemy = Player{};
    ready.Enemy->ID = "bo@example.com";
    ready.Enemy->AliensData = {Entry("Moss")};
    ready.cologbag = board::test::Elements("FWPLS");
    ready.currentPlayer = "bo@example.com";
    ready.seed = 1234;
    MatchSetupData& setup = MatchSetupData::Instance();
    // Set to another value first, so the Normal expected below has to come from SetNextMatchPVP.
    setup.GameType = GameType::Titan;
    setup.SetNextMatchPVP(std::nullopt, ready);
    EXPECT_EQ(setup.GameType, GameType::Normal);
    EXPECT_EQ(setup.CurrentGameMode(), GameMode::PVP);
    const auto& pvp = std::get<PVPMatchData>(*setup.MatchData());
    // Ally becomes Player1 and Enemy becomes Player2. The message's currentPlayer becomes
    // FirstPlayer, here the enemy.
    EXPECT_EQ(pvp.Player1->ID, "ana@example.com");
    EXPECT_EQ(pvp.Player2->AliensData.size(), 1u);
    EXPECT_EQ(pvp.FirstPlayer, "bo@example.com");
    EXPECT_EQ(*pvp.ColorBagData, board::test::Elements("FWPLS"));
    EXPECT_EQ(pvp.Seed, 1234);
    // A copy of the shared_ptr stays valid even if the calls below replace the description that
    // pvp refers to; for the same reason the description is fetched again afterwards.
    const std::shared_ptr<Player> rival = pvp.Player2;

    setup.UpdateNextMatch();
    setup.SetNextMatch(GameMode::PVP, std::nullopt, -1, -1, {}, nullptr);
    const auto& again = std::get<PVPMatchData>(*setup.MatchData());
    // The same object is expected, not an equal copy, and the seed carries over although
    // SetNextMatch is given none.
    EXPECT_EQ(again.Player2, rival);
    EXPECT_EQ(again.Seed, 1234);
}

} // namespace
} // namespace battle
