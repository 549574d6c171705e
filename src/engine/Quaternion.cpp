#include "engine/Quaternion.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float k_degToRad = std::numbers::pi_v<float> / 180.f;
constexpr float k_radToDeg = 180.f / std::numbers::pi_v<float>;

float NormalizeDegrees(float degrees) {
    float result = std::fmod(degrees, 360.f);
    if (result < 0.f) {
        result += 360.f;
    }
    // fmod of a value just below 0 can come back as exactly 360 after the add.
    return result >= 360.f ? 0.f : result;
}

}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    const float length = axis.Length();
    if (length == 0.f) {
        return {};
    }
    const float half = degrees * k_degToRad * 0.5f;
    const float s = std::sin(half) / length;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quaternion Quaternion::FromEuler(Vector3 degrees) {
    const Quaternion qx = AngleAxis(degrees.x, {1.f, 0.f, 0.f});
    const Quaternion qy = AngleAxis(degrees.y, {0.f, 1.f, 0.f});
    const Quaternion qz = AngleAxis(degrees.z, {0.f, 0.f, 1.f});
    return qy * qx * qz;
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

Quaternion Quaternion::Normalized() const {
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length == 0.f) {
        return {};
    }
    return {x / length, y / length, z / length, w / length};
}

Vector3 Quaternion::Rotate(Vector3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    const Vector3 q{x, y, z};
    const Vector3 t{2.f * (q.y * v.z - q.z * v.y), 2.f * (q.z * v.x - q.x * v.z), 2.f * (q.x * v.y - q.y * v.x)};
    const Vector3 qt{q.y * t.z - q.z * t.y, q.z * t.x - q.x * t.z, q.x * t.y - q.y * t.x};
    return v + t * w + qt;
}

Vector3 Quaternion::ToEuler() const {
    const Quaternion q = Normalized();
    // Rotation matrix entries needed for the z-x-y decomposition R = Ry * Rx * Rz.
    const float m02 = 2.f * (q.x * q.z + q.w * q.y);
    const float m10 = 2.f * (q.x * q.y + q.w * q.z);
    const float m11 = 1.f - 2.f * (q.x * q.x + q.z * q.z);
    const float m12 = 2.f * (q.y * q.z - q.w * q.x);
    const float m20 = 2.f * (q.x * q.z - q.w * q.y);
    const float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
    const float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);

    const float sinX = std::fmax(-1.f, std::fmin(1.f, -m12));
    float ex = std::asin(sinX);
    float ey = 0.f;
    float ez = 0.f;
    if (std::fabs(sinX) < 0.9999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Gimbal lock: only the sum of y and z is defined; put it all in y.
        ey = std::atan2(-m20, m00);
    }
    return {NormalizeDegrees(ex * k_radToDeg), NormalizeDegrees(ey * k_radToDeg), NormalizeDegrees(ez * k_radToDeg)};
}

}  // namespace engine
