#pragma once

#include "board/rules/BoardModel.h"
#include "board/rules/Vector2Integer.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>

namespace board {

// The number of board cells, and the largest match through one cell: the pivot, a
// column of four more and a row of six more.
inline constexpr std::size_t k_boardCells =
    static_cast<std::size_t>(BoardModel::k_columnCount * BoardModel::k_rowCount);
inline constexpr std::size_t k_longestMatch = 1 + (BoardModel::k_rowCount - 1) + (BoardModel::k_columnCount - 1);

// One bit per board cell, for membership tests without scanning a list.
class CellMask {
public:
    static constexpr std::uint64_t Bit(Vector2Integer cell) {
        assert(BoardModel::Contains(cell) && "a cell mask holds board cells only");
        return std::uint64_t{1} << static_cast<unsigned>(cell.x * BoardModel::k_rowCount + cell.y);
    }

    bool Has(Vector2Integer cell) const { return (m_bits & Bit(cell)) != 0; }
    // Answers whether the cell was new.
    bool Add(Vector2Integer cell) {
        const std::uint64_t bit = Bit(cell);
        if ((m_bits & bit) != 0) return false;
        m_bits |= bit;
        return true;
    }
    bool Intersects(const CellMask& other) const { return (m_bits & other.m_bits) != 0; }
    void Unite(const CellMask& other) { m_bits |= other.m_bits; }
    void Clear() { m_bits = 0; }

private:
    std::uint64_t m_bits = 0;
};

// A list of board cells held inline, for the resolver's working lists: every list it
// builds in a move holds each cell at most once, or is one match, so it never outgrows
// its capacity and never allocates.
template <std::size_t Capacity>
class CellList {
public:
    // The cells beyond the size are left unset: a list is made many times per move.
    CellList() {}
    CellList(const CellList& other) : m_size(other.m_size) {
        for (std::size_t i = 0; i < m_size; ++i) new (&m_cells[i]) Vector2Integer(other.m_cells[i]);
    }
    CellList& operator=(const CellList& other) {
        m_size = other.m_size;
        for (std::size_t i = 0; i < m_size; ++i) new (&m_cells[i]) Vector2Integer(other.m_cells[i]);
        return *this;
    }

    void push_back(Vector2Integer cell) {
        assert(m_size < Capacity && "a cell list outgrew the board");
        new (&m_cells[m_size++]) Vector2Integer(cell);
    }
    void clear() { m_size = 0; }
    void pop_back() { --m_size; }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    Vector2Integer& operator[](std::size_t i) { return m_cells[i]; }
    Vector2Integer operator[](std::size_t i) const { return m_cells[i]; }
    Vector2Integer front() const { return m_cells[0]; }

    Vector2Integer* begin() { return m_cells; }
    Vector2Integer* end() { return m_cells + m_size; }
    const Vector2Integer* begin() const { return m_cells; }
    const Vector2Integer* end() const { return m_cells + m_size; }

    std::span<Vector2Integer> Span() { return {m_cells, m_size}; }
    std::span<const Vector2Integer> Span() const { return {m_cells, m_size}; }

    template <class Predicate>
    void EraseIf(Predicate predicate) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m_size; ++i) {
            if (!predicate(m_cells[i])) m_cells[kept++] = m_cells[i];
        }
        m_size = kept;
    }

private:
    union {
        Vector2Integer m_cells[Capacity];
    };
    std::size_t m_size = 0;
};

using BoardCells = CellList<k_boardCells>;
using MatchCells = CellList<k_longestMatch>;

} // namespace board
