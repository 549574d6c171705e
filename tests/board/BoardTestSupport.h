#pragma once

#include "battle/rules/SnapshotManager.h"
#include "battle/rules/Tavin.h"
#include "board/rules/BoardRandom.h"
#include "board/rules/BoardResolver.h"

#include <deque>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace board::test {

// Boards are written as five rows, the top row (y = 4) first, seven cells per row separated
// by blanks. A cell is an element letter (F Fire, W Water, P Plant, L Light, S Shadow, C
// Count) with an optional special mark: + cross, * colour bomb, - row special, | column
// special, ~ highlight (invalid on a board).
inline ElementType ElementOf(char letter) {
    switch (letter) {
    case 'F': return ElementType::Fire;
    case 'W': return ElementType::Water;
    case 'P': return ElementType::Plant;
    case 'L': return ElementType::Light;
    case 'S': return ElementType::Shadow;
    case 'C': return ElementType::Count;
    }
    throw std::invalid_argument(std::string("unknown element letter ") + letter);
}

inline char LetterOf(ElementType element) {
    switch (element) {
    case ElementType::Fire: return 'F';
    case ElementType::Water: return 'W';
    case ElementType::Plant: return 'P';
    case ElementType::Light: return 'L';
    case ElementType::Shadow: return 'S';
    case ElementType::Count: return 'C';
    }
    return '?';
}

inline OrbType TypeOf(char mark) {
    switch (mark) {
    case '+': return OrbType::SpecialCross;
    case '*': return OrbType::SpecialColorBomb;
    case '-': return OrbType::SpecialHorizontal;
    case '|': return OrbType::SpecialVertical;
    case '~': return OrbType::HighlightOrb;
    }
    throw std::invalid_argument(std::string("unknown orb mark ") + mark);
}

inline std::string MarkOf(OrbType type) {
    switch (type) {
    case OrbType::BoardOrb: return "";
    case OrbType::SpecialCross: return "+";
    case OrbType::SpecialColorBomb: return "*";
    case OrbType::SpecialHorizontal: return "-";
    case OrbType::SpecialVertical: return "|";
    case OrbType::HighlightOrb: return "~";
    case OrbType::Count: return "#";
    }
    return "?";
}

inline BoardGrid<OrbModel> ParseBoard(std::initializer_list<std::string_view> rowsTopDown) {
    if (rowsTopDown.size() != BoardModel::k_rowCount) throw std::invalid_argument("a board has five rows");
    BoardGrid<OrbModel> grid{};
    int y = BoardModel::k_rowCount - 1;
    for (const std::string_view row : rowsTopDown) {
        std::istringstream cells{std::string(row)};
        std::string token;
        for (int x = 0; x < BoardModel::k_columnCount; ++x) {
            if (!(cells >> token)) throw std::invalid_argument("a row has seven cells");
            grid[x][y] = OrbModel(ElementOf(token[0]), token.size() > 1 ? TypeOf(token[1]) : OrbType::BoardOrb);
        }
        --y;
    }
    return grid;
}

template <class Cell, class ElementGetter, class TypeGetter>
std::string PictureOf(const BoardGrid<Cell>& grid, ElementGetter element, TypeGetter type) {
    std::string text;
    for (int y = BoardModel::k_rowCount - 1; y >= 0; --y) {
        for (int x = 0; x < BoardModel::k_columnCount; ++x) {
            text += LetterOf(element(grid[x][y]));
            text += MarkOf(type(grid[x][y]));
            text += x + 1 < BoardModel::k_columnCount ? " " : "";
        }
        text += y > 0 ? "\n" : "";
    }
    return text;
}

inline std::string Picture(const BoardGrid<BoardInfo>& grid) {
    return PictureOf(grid, [](const BoardInfo& c) { return c.ElementType; }, [](const BoardInfo& c) { return c.OrbType; });
}

inline std::string Picture(const BoardGrid<OrbControllerNoView>& grid) {
    return PictureOf(grid, [](const OrbControllerNoView& c) { return c.ElementType(); },
                     [](const OrbControllerNoView& c) { return c.OrbType(); });
}

inline std::string Picture(std::initializer_list<std::string_view> rowsTopDown) {
    std::string text;
    for (const std::string_view row : rowsTopDown) text += std::string(row) + "\n";
    text.pop_back();
    return text;
}

inline std::vector<ElementType> Elements(std::string_view letters) {
    std::vector<ElementType> elements;
    for (const char letter : letters) {
        if (letter != ' ') elements.push_back(ElementOf(letter));
    }
    return elements;
}

inline std::shared_ptr<std::vector<ElementType>> Bag(std::string_view letters) {
    return std::make_shared<std::vector<ElementType>>(Elements(letters));
}

using Cells = std::vector<Vector2Integer>;

// The background of most test boards: element (x + 2y) mod 5. No two neighbours share an
// element, so it holds no line and no possible move at all.
inline const std::initializer_list<std::string_view> k_stripes = {
    "L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F W P L S F W"};

// Plant swapped down from (4,3) into (4,2) completes P P P on row 2 through the Plant
// cross at (3,2), whose reach holds the Shadow cross at (3,3). The bag refills without a
// cascade. Worked through in BoardCascadeTest.
inline const std::initializer_list<std::string_view> k_crossHitsCross = {
    "L| S F W P L S", "W P L S+ P W P", "S F P P+ L S F", "P L S F W P L", "F W P L S F W"};
inline constexpr std::string_view k_crossHitsCrossBag = "WPLWSFFW";

// A coin that answers from a script, then 0, and counts what it was asked.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<int> script = {}) : m_script(std::move(script)) {}
    int Next(int minValue, int) override { return minValue + Take(); }
    int Next(int) override { return Take(); }
    int draws = 0;

private:
    int Take() {
        ++draws;
        if (m_script.empty()) return 0;
        const int value = m_script.front();
        m_script.pop_front();
        return value;
    }
    std::deque<int> m_script;
};

// One match's board: the history with its first game snapshot, the sequence and a
// resolver whose events are recorded. The shared generator is replaced by a scripted coin
// (seed -1 keeps it), so hints never depend on earlier tests.
struct BoardFixture {
    battle::SnapshotManager history;
    battle::Tavin tavin;
    BoardResolver resolver{history};
    ScriptedRandom* coin = nullptr;
    std::vector<std::vector<std::pair<ElementType, int>>> deactivated;
    std::vector<std::pair<bool, int>> matchEnds;
    int validSwaps = 0;
    int invalidSwaps = 0;
    int validDoubleClicks = 0;

    // With scriptCoin false the shared generator is left as it is (seeded tests).
    explicit BoardFixture(bool scriptCoin = true) {
        history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
        if (scriptCoin) {
            auto scripted = std::make_unique<ScriptedRandom>();
            coin = scripted.get();
            BoardRandom::SetForTests(std::move(scripted));
        }
        resolver.OnDeactivateOrbs.Add([this](const ElementCounts& counts) {
            deactivated.emplace_back(counts.begin(), counts.end());
        });
        resolver.OnMatchEnd.Add([this](bool special, int focused) { matchEnds.emplace_back(special, focused); });
        resolver.OnValidSwap.Add([this] { ++validSwaps; });
        resolver.OnInvalidSwap.Add([this] { ++invalidSwaps; });
        resolver.OnValidDoubleClick.Add([this] { ++validDoubleClicks; });
    }
    ~BoardFixture() { BoardRandom::ResetForTests(); }

    BoardResult Load(std::initializer_list<std::string_view> rows, std::string_view bag) {
        return resolver.Init(ParseBoard(rows), tavin, Bag(bag), -1);
    }

    // The board steps of the move just made.
    const std::vector<BoardSnapshot>& Steps() { return history.GetAllBoardSnapshots(); }
};

inline std::vector<std::pair<ElementType, int>> Counts(const ElementCounts& counts) {
    return {counts.begin(), counts.end()};
}

inline std::vector<std::pair<Vector2Integer, Vector2Integer>> Moves(const CellMovements& movements) {
    return {movements.begin(), movements.end()};
}

} // namespace board::test
