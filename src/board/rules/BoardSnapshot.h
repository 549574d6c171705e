#pragma once

#include "board/rules/BoardModel.h"
#include "board/rules/ElementType.h"
#include "board/rules/OrbType.h"
#include "board/rules/OrbesDestroyed.h"
#include "board/rules/Vector2Integer.h"
#include "json/Json.h"

#include <optional>
#include <vector>

namespace board {

// One cell of a recorded board.
struct BoardInfo {
    board::OrbType OrbType = OrbType::BoardOrb;
    board::ElementType ElementType = ElementType::Fire;

    BoardInfo() = default;
    BoardInfo(board::OrbType orbType, board::ElementType elementType) : OrbType(orbType), ElementType(elementType) {}

    bool operator==(const BoardInfo&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("OrbType", &BoardInfo::OrbType), json::Member("ElementType", &BoardInfo::ElementType)};
    }
};

// A special created by a step.
struct SpecialInfo {
    OrbType type = OrbType::BoardOrb;
    ElementType element = ElementType::Fire;
    Vector2Integer position;

    SpecialInfo() = default;
    SpecialInfo(OrbType specialType, ElementType specialElement, Vector2Integer cell)
        : type(specialType), element(specialElement), position(cell) {}

    bool operator==(const SpecialInfo&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("type", &SpecialInfo::type), json::Member("element", &SpecialInfo::element),
                          json::Member("position", &SpecialInfo::position)};
    }
};

// Every key of a cell-keyed map is written "Vector2Integer" (a cell has no text form of its
// own), so such maps cannot come back from JSON: their content is skipped on read.
using CellMovements = json::OrderedMap<Vector2Integer, Vector2Integer>;

// The refill of one column in a step, or the whole board's moves in a reshuffle.
struct FellOrbsInfo {
    std::vector<Vector2Integer> disabledOrbs; // removed cells of the column, ascending rows
    std::vector<ElementType> orbsBag;         // the column's new orbs, lowest new cell first
    // Refill: destination to source, a source row of 5 + k being the k-th new orb.
    // Reshuffle: old cell to new cell.
    CellMovements movements;

    FellOrbsInfo() = default;
    FellOrbsInfo(std::vector<Vector2Integer> removed, std::vector<ElementType> bag, CellMovements moves)
        : disabledOrbs(std::move(removed)), orbsBag(std::move(bag)), movements(std::move(moves)) {}

    bool operator==(const FellOrbsInfo&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("disabledOrbs", &FellOrbsInfo::disabledOrbs),
                          json::Member("orbsBag", &FellOrbsInfo::orbsBag),
                          json::Member("movements", &FellOrbsInfo::movements, json::Lenient)};
    }
};

struct SuggestedMatch {
    Vector2Integer Item1;
    Vector2Integer Item2;

    bool operator==(const SuggestedMatch&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Item1", &SuggestedMatch::Item1), json::Member("Item2", &SuggestedMatch::Item2)};
    }
};

// One step of a board resolution, as the board view replays it and the server sends it.
struct BoardSnapshot {
    bool validSwap = false; // nothing sets it
    bool reshuffleBoard = false;
    BoardGrid<BoardInfo> board{};
    std::vector<ElementType> m_orbsBag;
    std::vector<SpecialInfo> specials;
    std::vector<FellOrbsInfo> fellOrbsInfo;
    std::optional<std::vector<std::vector<Vector2Integer>>> disabledOrbsIterations;
    json::OrderedMap<Vector2Integer, std::vector<Vector2Integer>> specialExplosionInfo;
    std::optional<SuggestedMatch> suggestedMatch;

    bool operator==(const BoardSnapshot&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("validSwap", &BoardSnapshot::validSwap),
            json::Member("reshuffleBoard", &BoardSnapshot::reshuffleBoard),
            json::Member("board", &BoardSnapshot::board),
            json::Member("m_orbsBag", &BoardSnapshot::m_orbsBag),
            json::Member("specials", &BoardSnapshot::specials),
            json::Member("fellOrbsInfo", &BoardSnapshot::fellOrbsInfo),
            json::Member("disabledOrbsIterations", &BoardSnapshot::disabledOrbsIterations),
            json::Member("specialExplosionInfo", &BoardSnapshot::specialExplosionInfo, json::Lenient),
            json::Member("suggestedMatch", &BoardSnapshot::suggestedMatch),
        };
    }
};

// Counts by element, in the order in which elements first occur.
using ElementCounts = json::OrderedMap<ElementType, int>;

} // namespace board
