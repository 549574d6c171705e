/*
 * Picks the board sound to request: from the orb type when a special is made, and from a substring
 * of the effect object's name when it explodes.
 */
#include "board/view/SpecialSounds.h"

#include "board/view/BoardTuning.h"
#include "engine/GameObject.h"
#include "shell/SoundsDictionary.h"

namespace board {

void SpecialSounds::PlayCreate(OrbType orbType) {
    if (orbType == OrbType::SpecialCross) {
        PlayBoardSound(shell::SoundsDictionary::CREATE_CROSS, false);
    } else if (orbType == OrbType::SpecialColorBomb) {
        PlayBoardSound(shell::SoundsDictionary::CREATE_BOMB, false);
    }
}

void SpecialSounds::PlayExplode(const engine::GameObject& effect) {
    const std::string& name = effect.Name();
    // The cross is tested first, so a name holding both substrings plays the cross sound.
    if (name.find("Special_Cross") != std::string::npos) {
        PlayBoardSound(shell::SoundsDictionary::EXPLODE_CROSS, false);
    } else if (name.find("Colorbomb") != std::string::npos) {
        PlayBoardSound(shell::SoundsDictionary::EXPLODE_BOMB, false);
    }
}

}  // namespace board
