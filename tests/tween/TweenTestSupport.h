#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/tween/IColorTarget.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/TweenManager.h"

namespace tweentest {

// Frames of a quarter or an eighth of a second keep the arithmetic exact.
constexpr float k_quarter = 0.25f;

// Answers the scripted values in order and records every range asked for.
class ScriptedRandom : public engine::IRandomSource {
public:
    explicit ScriptedRandom(std::vector<float> values) : m_values(values.begin(), values.end()) {}

    float Range(float min, float max) override {
        ranges.emplace_back(min, max);
        if (m_values.empty()) {
            ADD_FAILURE() << "ScriptedRandom ran out of values";
            return min;
        }
        const float value = m_values.front();
        m_values.pop_front();
        return value;
    }

    std::vector<std::pair<float, float>> ranges;

private:
    std::deque<float> m_values;
};

// A component with a plain value, standing in for a slider or a material.
class Gauge : public engine::Component {
public:
    float value = 0.0f;
};

// A component with a colour, standing in for an image or a label.
class Tinted : public engine::Component, public engine::IColorTarget {
public:
    engine::Color GetColor() const override { return color; }
    void SetColor(engine::Color value) override { color = value; }

    engine::Color color;
};

class TweenFixture : public testing::Test {
protected:
    void Run(int frames, float deltaSeconds = k_quarter) { harness.RunFrames(frames, deltaSeconds); }

    engine::TestHarness harness;
    engine::TweenManager& tweens = engine::TweenManager::Of(harness.GetEngine());
    engine::GameObject& object = harness->CreateObject("Target");
    engine::EventRecorder& recorder = harness.Recorder();
};

// Vectors compared with a small tolerance; a message names the component.
inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

}  // namespace tweentest
