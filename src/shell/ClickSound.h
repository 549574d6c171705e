#pragma once

#include "shell/ClipType.h"
#include "shell/SoundsDictionary.h"

namespace shell {

// Plays an effect sound when the login record's sound-effect switch is on and
// the run has a sound service; otherwise nothing (logged without a service).
void PlayEffectSound(const SoundKeyList& keys);
// The same for a clip of the sound table (ClipType::Win, ...).
void PlayEffectClip(ClipType type);

// The common click (OK_COMMON_CLICK), under the same rule.
void PlayCommonClick();

}  // namespace shell
