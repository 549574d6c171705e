#pragma once

#include <array>
#include <cstdint>

namespace battle {

// The match's fixed sequence of 200 numbers: every choice that looks random but must come
// out the same on the server (PvP targets, the single-target ultimate, board reshuffles).
// The position travels in every game snapshot as tavinCnt.
class Tavin {
public:
    static constexpr std::int32_t k_length = 200;

    Tavin();

    // A draw scaled into [pMin, pMin + pMax): pMax is the width of the range. Throws
    // std::out_of_range, leaving the position as it is, when the position lies outside
    // the sequence (only a position set from outside can).
    std::int32_t Next(std::int32_t pMin, std::int32_t pMax);

    std::int32_t Cnt() const { return m_cnt; }
    // Takes any value; positions from outside are checked where they arrive.
    void SetCnt(std::int32_t pCnt) { m_cnt = pCnt; }

    static bool IsValidPosition(std::int32_t position) { return position >= 0 && position < k_length; }

private:
    std::array<std::int32_t, k_length> m_numbers;
    std::int32_t m_cnt = 0;
};

} // namespace battle
