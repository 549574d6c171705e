/*
 * Turns coordinates typed into input fields into cells and hands a swap or a double tap straight
 * to a BoardResolver, so no view or animation takes part. Both operations pass the same gates in
 * order: a resolver must be set, no field may be empty, and each text must parse as an integer.
 * The resolver is called only after the last gate, so a refused input leaves the board untouched.
 * An empty field ends the operation silently, while a missing resolver or a bad number is logged.
 */
#include "board/view/BoardNoViewTester.h"

#if KARVO_DEVTOOLS

#include <charconv>
#include <string>
#include <system_error>

#include "board/rules/BoardResolver.h"
#include "engine/CloneMap.h"
#include "logging/Logger.h"

namespace board {
namespace {

// The text of a field; an absent field reads as empty.
std::string TextOf(const engine::Ref<engine::InputField>& field) {
    const engine::InputField* input = field.Get();
    return input != nullptr ? input->Text() : std::string();
}

void Log(const std::string& text) { logging::Logger::Instance().Warning("BoardNoViewTester: " + text); }

}  // namespace

std::optional<int> BoardNoViewTester::ParseInteger(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use and still reports success, so "12x"
    // yields 12 with stop on the x; comparing stop with end rejects it. It skips no leading spaces
    // and takes no plus sign, so " 3" and "+3" fail too.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

void BoardNoViewTester::DoMove() {
    if (m_boardController == nullptr) {
        Log("no board resolver set, the move is not made");
        return;
    }
    // The four texts are read once, so the emptiness test and the parsing see the same values.
    const std::string texts[] = {TextOf(m_fromX), TextOf(m_fromY), TextOf(m_toX), TextOf(m_toY)};
    for (const std::string& text : texts) {
        if (text.empty()) return;
    }
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> value = ParseInteger(texts[i]);
        if (!value) {
            Log("\"" + texts[i] + "\" is not an integer, the move is not made");
            return;
        }
        values[i] = *value;
    }
    // Cell ranges are not tested here: a typed -1 or 99 reaches the resolver as it is.
    m_boardController->SwapOrbs({values[0], values[1]}, {values[2], values[3]}, -1, nullptr);
}

void BoardNoViewTester::DoSpecial() {
    if (m_boardController == nullptr) {
        Log("no board resolver set, the special is not fired");
        return;
    }
    const std::string x = TextOf(m_specialPosX);
    const std::string y = TextOf(m_specialPosY);
    if (x.empty() || y.empty()) return;
    const std::optional<int> cellX = ParseInteger(x);
    const std::optional<int> cellY = ParseInteger(y);
    if (!cellX || !cellY) {
        // Names the first text that failed: with x "3" and y "b" it quotes y, and when both are
        // bad it quotes x.
        Log("\"" + (cellX ? y : x) + "\" is not an integer, the special is not fired");
        return;
    }
    m_boardController->CheckSpecialDoubleClick({*cellX, *cellY}, -1);
}

// A clone starts with references to the original's fields, and this points them at the cloned
// ones. The resolver pointer is not remapped, so original and clone drive the same board.
void BoardNoViewTester::RemapReferences(const engine::CloneMap& map) {
    m_fromX = map.Remap(m_fromX);
    m_fromY = map.Remap(m_fromY);
    m_toX = map.Remap(m_toX);
    m_toY = map.Remap(m_toY);
    m_specialPosX = map.Remap(m_specialPosX);
    m_specialPosY = map.Remap(m_specialPosY);
}

void BoardNoViewTester::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_fromX);
    fields.Reference(m_fromY);
    fields.Reference(m_toX);
    fields.Reference(m_toY);
    fields.Reference(m_specialPosX);
    fields.Reference(m_specialPosY);
}

}  // namespace board

#endif
