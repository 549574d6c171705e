#pragma once

#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

// An affine transform for column vectors: p' = M * p. m[row][column].
struct Matrix4x4 {
    float m[4][4] = {{1.f, 0.f, 0.f, 0.f}, {0.f, 1.f, 0.f, 0.f}, {0.f, 0.f, 1.f, 0.f}, {0.f, 0.f, 0.f, 1.f}};

    static Matrix4x4 Identity() { return {}; }
    // Translation * rotation * scale: scale first, then rotate, then move.
    static Matrix4x4 TRS(Vector3 translation, const Quaternion& rotation, Vector3 scale);

    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Vector3 Translation() const { return {m[0][3], m[1][3], m[2][3]}; }
    // False (and `out` untouched) when the transform flattens space (a zero scale).
    bool TryInverse(Matrix4x4& out) const;

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
};

}  // namespace engine
