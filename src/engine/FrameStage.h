#pragma once

namespace engine {

// The order of one frame (`Engine::Tick`):
//   Input           work posted from other threads, application pause/focus
//                   notices, then Input stage handlers
//   (starts)        Start of components enabled since the last frame
//   (fixed steps)   FixedUpdate, as many steps as the scaled time owes
//   (updates)       Update
//   (routines)      routines whose wait is over
//   (timers)        Invoke / InvokeRepeating calls that are due
//   Tweens          Tweens stage handlers
//   (late updates)  LateUpdate
//   Layout          Layout stage handlers (UI layout pass)
//   (end of frame)  routines waiting for the end of the frame
//   (destroys)      deferred destroys: OnDisable, OnDestroy, then freed
//   (scenes)        scene loads and unloads, asynchronous resource loads
// The named stages are the extension points where other engine parts hook in.
enum class FrameStage {
    Input,
    Tweens,
    Layout,
};

}  // namespace engine
