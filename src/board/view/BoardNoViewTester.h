#pragma once

#if KARVO_DEVTOOLS

#include <memory>
#include <optional>
#include <string>

#include "engine/Ref.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "shell/BaseComponent.h"

namespace board {

class BoardResolver;

// Developer panel that drives a headless board by hand: a swap typed as two
// cells, or a double tap on a typed cell. Its two operations are bound to
// buttons by the panel's scene.
class BoardNoViewTester : public shell::BaseComponent {
public:
    engine::Ref<engine::InputField> m_fromX;
    engine::Ref<engine::InputField> m_fromY;
    engine::Ref<engine::InputField> m_toX;
    engine::Ref<engine::InputField> m_toY;
    engine::Ref<engine::InputField> m_specialPosX;
    engine::Ref<engine::InputField> m_specialPosY;

    // The resolver the panel drives; the panel never sets it. It must outlive
    // the panel or be cleared (null) before it goes.
    void SetBoardController(BoardResolver* resolver) { m_boardController = resolver; }
    BoardResolver* BoardController() const { return m_boardController; }

    // Swaps (fromX, fromY) with (toX, toY) when all four fields hold integers.
    void DoMove();
    // Fires the special at (specialPosX, specialPosY) when both hold integers.
    void DoSpecial();

    // The whole text as a decimal integer (an optional minus sign, then
    // digits); none for anything else, an empty text or a value beyond int.
    static std::optional<int> ParseInteger(const std::string& text);

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BoardNoViewTester>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    BoardResolver* m_boardController = nullptr;
};

}  // namespace board

#endif
