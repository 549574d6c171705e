#pragma once

#include <string_view>

namespace battle {

// A `Gameplay` value of the loaded tables, read at each use by the battle's
// views. One the tables lack would stop a view halfway through a replay, so
// it is logged (naming `reader`) and read as `fallback`: 0 for a duration,
// which then lasts one frame, 1 for a scale.
float GameplayValue(std::string_view reader, std::string_view name, float fallback);

// `DamageValues["normal"]`, the neutral element multiplier, read again at each
// call; 1, logged, when the tables lack it (the multipliers' own default).
float NeutralDamageMultiplier(std::string_view reader);

// Plays the clip at a resource path ("Audio/..."), only while the player's
// sound-effect switch is on.
void PlayBattleSound(std::string_view path);

}  // namespace battle
