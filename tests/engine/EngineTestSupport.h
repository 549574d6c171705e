#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/testing/EventRecorder.h"

namespace enginetest {

// A component whose hooks are set by the test.
class Scripted : public engine::Component {
public:
    using Hook = std::function<void(Scripted&)>;
    Hook awake, onEnable, start, update, lateUpdate, fixedUpdate, onDisable, onDestroy;

    engine::RoutineHandle Run(engine::Routine routine, std::string name = {}) { return StartCoroutine(std::move(routine), std::move(name)); }

protected:
    void Awake() override { Call(awake); }
    void OnEnable() override { Call(onEnable); }
    void Start() override { Call(start); }
    void Update() override { Call(update); }
    void LateUpdate() override { Call(lateUpdate); }
    void FixedUpdate() override { Call(fixedUpdate); }
    void OnDisable() override { Call(onDisable); }
    void OnDestroy() override { Call(onDestroy); }

private:
    void Call(const Hook& hook) {
        if (hook) {
            hook(*this);
        }
    }
};

// Records "<label>" on every call; destroyed with the routine frame that owns it.
struct FrameGuard {
    engine::EventRecorder* recorder;
    std::string label;
    ~FrameGuard() { recorder->Record(label); }
};

}  // namespace enginetest
