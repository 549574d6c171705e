#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/audio/AudioClip.h"

namespace shell {

// The sounds of the clip table, by the values the game's assets use.
enum class ClipType : std::int32_t {
    MAP_MUSIC = 0,
    BATTLE_MUSIC = 1,
    ButtonClic = 2,
    ChestAppear = 3,
    ChestOpening = 4,
    CrossExplosion = 5,
    EggHatched = 6,
    FeedButton = 7,
    LevelUpgrade = 8,
    Lose = 9,
    MatchFail1 = 10,
    MatchFail2 = 11,
    MatchFail3 = 12,
    OrbExplosion1 = 13,
    OrbExplosion02 = 14,
    UltiAvailable = 15,
    Win = 16,
};

// "MAP_MUSIC", ...; the decimal value for a number outside the list.
std::string ClipTypeName(ClipType type);

struct AudioClipRef {
    ClipType Id = ClipType::MAP_MUSIC;
    std::shared_ptr<engine::AudioClip> Clip;
};

// The clip table asset, at the resource "audio_references".
class AudioReferences : public engine::Asset {
public:
    explicit AudioReferences(std::vector<AudioClipRef> clips)
        : Asset("audio_references"), AudioClipsArray(std::move(clips)) {}

    std::vector<AudioClipRef> AudioClipsArray;
};

}  // namespace shell
