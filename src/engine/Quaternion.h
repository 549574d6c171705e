#pragma once

#include "engine/Vector.h"

namespace engine {

// A rotation. Euler angles are in degrees and apply about z first, then x,
// then y (so a 2D rotation is the z angle alone).
struct Quaternion {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    float w = 1.f;

    static Quaternion Identity() { return {}; }
    static Quaternion FromEuler(Vector3 degrees);
    static Quaternion AngleAxis(float degrees, Vector3 axis);

    // Angles in [0, 360).
    Vector3 ToEuler() const;
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;
    Vector3 Rotate(Vector3 v) const;

    // a * b rotates by b first, then by a.
    friend Quaternion operator*(const Quaternion& a, const Quaternion& b);
    bool operator==(const Quaternion&) const = default;
};

}  // namespace engine
