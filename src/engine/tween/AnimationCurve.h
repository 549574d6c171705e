#pragma once

#include <vector>

namespace engine {

// One key of a curve. Tangents are slopes (value per unit of time) leaving the
// key to the left (inTangent) and to the right (outTangent); an infinite
// tangent holds the previous key's value until the next key (a step).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    bool operator==(const Keyframe&) const = default;
};

// A function of time given by keys, cubic Hermite between neighbouring keys.
// Keys stay sorted by time and no two share a time. Before the first key the
// curve holds the first key's value, after the last key the last key's value;
// an empty curve is 0 everywhere. Used as an easing (time 0..1 to progress)
// and as a plain offset over time, such as a landing bounce.
class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; of several keys at one time the first given is kept,
    // keys at a time that is not a number are dropped.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // value at every time, with keys at timeStart and timeEnd.
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);
    // A straight line between the two keys.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both keys: slow start, slow end.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    float Evaluate(float time) const;

    // Inserts the key in time order and answers its index, or -1 (curve
    // unchanged) when a key already sits at that time or the time is not a number.
    int AddKey(const Keyframe& key);
    // A key with flat tangents.
    int AddKey(float time, float value);

    const std::vector<Keyframe>& Keys() const { return m_keys; }
    int Length() const { return static_cast<int>(m_keys.size()); }

    bool operator==(const AnimationCurve&) const = default;

private:
    std::vector<Keyframe> m_keys;
};

}  // namespace engine
