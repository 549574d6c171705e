/*
 * Builds, applies, inverts and multiplies affine transforms. The point, vector and inverse code
 * reads the top three rows alone and counts on a bottom row of 0, 0, 0, 1, which TRS leaves at its
 * default.
 */
#include "engine/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::TRS(Vector3 translation, const Quaternion& rotation, Vector3 scale) {
    // The products below form a rotation only for a unit quaternion; an all-zero one becomes the
    // identity here.
    const Quaternion q = rotation.Normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix4x4 r;
    // Each scale factor multiplies a whole column, so it acts before the rotation: 90 degrees
    // about z with scale.x = 2 sends (1, 0, 0) to (0, 2, 0).
    r.m[0][0] = (1.f - 2.f * (yy + zz)) * scale.x;
    r.m[0][1] = (2.f * (xy - wz)) * scale.y;
    r.m[0][2] = (2.f * (xz + wy)) * scale.z;
    r.m[1][0] = (2.f * (xy + wz)) * scale.x;
    r.m[1][1] = (1.f - 2.f * (xx + zz)) * scale.y;
    r.m[1][2] = (2.f * (yz - wx)) * scale.z;
    r.m[2][0] = (2.f * (xz - wy)) * scale.x;
    r.m[2][1] = (2.f * (yz + wx)) * scale.y;
    r.m[2][2] = (1.f - 2.f * (xx + yy)) * scale.z;
    r.m[0][3] = translation.x;
    r.m[1][3] = translation.y;
    r.m[2][3] = translation.z;
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    return {
        m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
        m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
        m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3],
    };
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    return {
        m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
        m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
        m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z,
    };
}

bool Matrix4x4::TryInverse(Matrix4x4& out) const {
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    const float c00 = e * i - f * h;
    const float c01 = f * g - d * i;
    const float c02 = d * h - e * g;
    const float det = a * c00 + b * c01 + c * c02;
    // The determinant follows volume, so a tiny uniform scale is refused too: 0.00001 gives about
    // 1e-15.
    if (std::fabs(det) < 1e-12f) {
        return false;
    }
    const float inv = 1.f / det;
    Matrix4x4 r;
    r.m[0][0] = c00 * inv;
    r.m[0][1] = (c * h - b * i) * inv;
    r.m[0][2] = (b * f - c * e) * inv;
    r.m[1][0] = c01 * inv;
    r.m[1][1] = (a * i - c * g) * inv;
    r.m[1][2] = (c * d - a * f) * inv;
    r.m[2][0] = c02 * inv;
    r.m[2][1] = (b * g - a * h) * inv;
    r.m[2][2] = (a * e - b * d) * inv;
    // p' = A * p + t inverts to p = A^-1 * p' - A^-1 * t: scale 2 with translation 6 becomes 0.5
    // and -3.
    const Vector3 t = Translation();
    const Vector3 it = r.MultiplyVector(t);
    r.m[0][3] = -it.x;
    r.m[1][3] = -it.y;
    r.m[2][3] = -it.z;
    // Written last, so `out` may be this very matrix.
    out = r;
    return true;
}

// The product applies b first, then a.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[row][k] * b.m[k][col];
            }
            r.m[row][col] = sum;
        }
    }
    return r;
}

}  // namespace engine
