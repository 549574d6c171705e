#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/testing/TestHarness.h"

namespace effectstest {

// Something to do, or to check, once `frame` frames have run (0: before the first).
struct At {
    int frame = 0;
    std::function<void()> run;
};

// Runs frames of 1/60 s up to the last step's frame, doing each step when its
// frame has been reached, in the order given.
inline void RunScript(engine::TestHarness& h, const std::vector<At>& steps) {
    int last = 0;
    for (const At& step : steps) {
        last = std::max(last, step.frame);
    }
    for (int frame = 0; frame <= last; ++frame) {
        if (frame > 0) {
            h.Step();
        }
        for (const At& step : steps) {
            if (step.frame == frame) {
                step.run();
            }
        }
    }
}

// A component whose Update runs a test's hook, to make requests from inside
// the update pass of a frame.
class UpdateHook : public engine::Component {
public:
    std::function<void()> update;

protected:
    void Update() override {
        if (update) {
            update();
        }
    }
};

}  // namespace effectstest
