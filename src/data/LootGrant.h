#pragma once

#include <string>
#include <vector>

namespace data {

struct Loot;
struct ProfileData;

// What a granted reward adds to a profile, as the backend's handlers apply it.
class LootGrant {
public:
    // Adds the loot's currencies ("Gems", "Food", "MetalKeys", "DiamondKeys", "XP",
    // "Coins", "Keys") and essences (by element name) to the profile, each sum held
    // within 32 bits. Eggs and bonus coins are not granted here. Answers the
    // currencies the profile has no member for, which changed nothing.
    static std::vector<std::string> AddTo(ProfileData& profile, const Loot& loot);
};

} // namespace data
