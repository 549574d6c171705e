#pragma once

#include "json/OrderedMap.h"
#include "json/Record.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>

namespace board {

// One board cell: column x (0..6, left to right) and row y (0..4, counted upward).
// A plain value: every operation that yields a cell yields a new one.
struct Vector2Integer {
    int x = 0;
    int y = 0;

    constexpr Vector2Integer() = default;
    constexpr Vector2Integer(int xValue, int yValue) : x(xValue), y(yValue) {}

    static constexpr Vector2Integer up() { return {0, 1}; }
    static constexpr Vector2Integer down() { return {0, -1}; }
    static constexpr Vector2Integer right() { return {1, 0}; }
    static constexpr Vector2Integer left() { return {-1, 0}; }
    static constexpr Vector2Integer zero() { return {0, 0}; }

    // Wraps like the server's 32-bit arithmetic instead of overflowing into undefined behaviour.
    constexpr int sqrMagnitude() const {
        const auto ux = static_cast<std::uint32_t>(x);
        const auto uy = static_cast<std::uint32_t>(y);
        return static_cast<int>(ux * ux + uy * uy);
    }

    constexpr bool Equals(const Vector2Integer& other) const { return x == other.x && y == other.y; }

    friend constexpr bool operator==(const Vector2Integer&, const Vector2Integer&) = default;

    friend constexpr Vector2Integer operator+(Vector2Integer a, Vector2Integer b) {
        return {static_cast<int>(static_cast<std::uint32_t>(a.x) + static_cast<std::uint32_t>(b.x)),
                static_cast<int>(static_cast<std::uint32_t>(a.y) + static_cast<std::uint32_t>(b.y))};
    }
    friend constexpr Vector2Integer operator-(Vector2Integer a, Vector2Integer b) {
        return {static_cast<int>(static_cast<std::uint32_t>(a.x) - static_cast<std::uint32_t>(b.x)),
                static_cast<int>(static_cast<std::uint32_t>(a.y) - static_cast<std::uint32_t>(b.y))};
    }
    friend constexpr Vector2Integer operator*(Vector2Integer a, int factor) {
        const auto f = static_cast<std::uint32_t>(factor);
        return {static_cast<int>(static_cast<std::uint32_t>(a.x) * f), static_cast<int>(static_cast<std::uint32_t>(a.y) * f)};
    }
    friend constexpr Vector2Integer operator*(int factor, Vector2Integer a) { return a * factor; }
};

// The equality and hash that every set operation on cells uses (unions, differences,
// membership among map keys). A missing cell is modelled by the caller as std::nullopt or a
// null pointer; it equals only another missing cell and hashes to 0.
struct Vector2IntegerComparer {
    bool operator()(const Vector2Integer& a, const Vector2Integer& b) const { return a.Equals(b); }
    bool operator()(const Vector2Integer* a, const Vector2Integer* b) const {
        if (a == b) return true;
        if (a == nullptr || b == nullptr) return false;
        return a->Equals(*b);
    }
    static int GetHashCode(const Vector2Integer* cell) { return cell == nullptr ? 0 : cell->x ^ cell->y; }
    static int GetHashCode(const Vector2Integer& cell) { return cell.x ^ cell.y; }
};

struct Vector2IntegerHash {
    std::size_t operator()(const Vector2Integer& cell) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(Vector2IntegerComparer::GetHashCode(cell)));
    }
};

} // namespace board

// The JSON form of a cell, here so that every user of a cell sees the same one.
namespace json {

// "x" and "y", and the derived "sqrMagnitude" after them, which is never read.
template <>
struct RecordTraits<board::Vector2Integer> {
    static constexpr auto Members() {
        return std::tuple{Member("x", &board::Vector2Integer::x), Member("y", &board::Vector2Integer::y),
                          Derived("sqrMagnitude", &board::Vector2Integer::sqrMagnitude)};
    }
};

template <>
struct OrderedMapHash<board::Vector2Integer> : board::Vector2IntegerHash {};

// A map keyed by cells writes every key as the type's name, as the server does, so such a
// map cannot be read back.
template <>
struct KeyConverter<board::Vector2Integer> {
    static std::string Write(const board::Vector2Integer&) { return "Vector2Integer"; }
    static Result Read(std::string_view, board::Vector2Integer&) {
        return Result::Error("a map keyed by cells cannot be read (its keys are all \"Vector2Integer\")");
    }
};

}  // namespace json
