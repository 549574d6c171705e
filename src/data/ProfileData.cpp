#include "data/ProfileData.h"

#include "data/GameTables.h"
#include "data/ProfileQueries.h"

namespace data {

void ProfileData::CopyProfileData(const ProfileData& other) {
    // Value copies throughout: a profile is a plain value, so the copy keeps showing the
    // state it was taken from whatever later happens to `other`.
    Energy = other.Energy;
    TitanLife = other.TitanLife;
    XP = other.XP;
    Gems = other.Gems;
    Food = other.Food;
    Titan = other.Titan;
    EssenceCollected = other.EssenceCollected;
    CurrentLevel = other.CurrentLevel;
}

bool ProfileData::isPvpUnlocked(const ProfileData& profile, const GameTables& tables) {
    const float unlockedAt = tables.Gameplay.GetFloat("k_PVPUnlockedAtLevel");
    return unlockedAt <= static_cast<float>(ProfileQueries::GetPlayerLevel(profile, tables) + 1);
}

} // namespace data
