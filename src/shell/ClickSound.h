#pragma once

namespace shell {

// Plays the common click (OK_COMMON_CLICK) when the login record's
// sound-effect switch is on and the run has a sound service; otherwise nothing.
void PlayCommonClick();

}  // namespace shell
