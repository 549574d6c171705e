/*
 * Makes a component's lifecycle visible to a test: each overridden hook hands its name to Record,
 * which prefixes the label and appends the result to an EventRecorder. Several components can
 * share one recorder, and the order of entries then shows how their hooks interleave.
 */
#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/testing/EventRecorder.h"

namespace engine {

// A component that records each of its hooks as "<label>.<Hook>", e.g.
// "popup.Awake". Update and FixedUpdate are recorded only when asked, they
// come every frame.
class LifecycleRecorder : public Component {
public:
    LifecycleRecorder(EventRecorder& recorder, std::string label, bool recordUpdates = false)
        : m_recorder(&recorder), m_label(std::move(label)), m_recordUpdates(recordUpdates) {}

    // The copy shares the recorder pointer and the label, so entries from a clone look the same as
    // those from its source.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<LifecycleRecorder>(*this); }

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void FixedUpdate() override {
        if (m_recordUpdates) {
            Record("FixedUpdate");
        }
    }
    void Update() override {
        if (m_recordUpdates) {
            Record("Update");
        }
    }
    // Follows the same flag as the other two update hooks.
    void LateUpdate() override {
        if (m_recordUpdates) {
            Record("LateUpdate");
        }
    }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnApplicationFocus(bool focused) override { Record(focused ? "Focus" : "Blur"); }

private:
    void Record(const char* hook) { m_recorder->Record(m_label + "." + hook); }

    // Not owned; it must outlive this component and its clones, including their OnDestroy.
    EventRecorder* m_recorder;
    std::string m_label;
    bool m_recordUpdates;
};

}  // namespace engine
