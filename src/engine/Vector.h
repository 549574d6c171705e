/*
 * Small float value types for 2D and 3D positions, offsets and scales. Operators return new
 * values, except the compound assignments, which change the left side and return it. Nothing is
 * checked or normalized, so callers handle zero divisors and rounding themselves.
 */
#pragma once

#include <cmath>

namespace engine {

// Plain 2D and 3D vectors in float, evaluated in the order written.
struct Vector2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vector2() = default;
    constexpr Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Dividing by zero gives infinities or not-a-number under IEEE floats, not an error.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison without tolerance: results that differ by rounding are unequal, and a
    // vector holding not-a-number is not equal to itself.
    constexpr bool operator==(const Vector2&) const = default;

    // Component-wise product (scales, anchors).
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // For (3, 4) this is sqrt(9 + 16) = 5. The squares can overflow to infinity for very large
    // components.
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;

    constexpr Vector3() = default;
    constexpr Vector3(float xValue, float yValue, float zValue = 0.f) : x(xValue), y(yValue), z(zValue) {}
    // Explicit, so a Vector2 never turns into a Vector3 unnoticed; XY goes the other way and drops
    // z.
    constexpr explicit Vector3(Vector2 v, float zValue = 0.f) : x(v.x), y(v.y), z(zValue) {}

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr Vector2 XY() const { return {x, y}; }
    // Multiplies matching components: (1, 2, 3) and (2, 2, 0) give (2, 4, 0).
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 One() { return {1.f, 1.f, 1.f}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

}  // namespace engine
