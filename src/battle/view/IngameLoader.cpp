/*
 * Waits for the canvas scaler, copies the reference canvas's size and scale to the second canvas,
 * and then awaits the controller's Init. Load runs as one coroutine and awaits StartController as
 * its last step, so the started flag is set only after both stages are over.
 */
#include "battle/view/IngameLoader.h"

#include <string>

#include "battle/rules/MatchSetupData.h"
#include "battle/view/GameController.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"
#include "shell/widgets/AdaptCanvasScalerMatch.h"

namespace battle {

void IngameLoader::Start() { StartCoroutine(Load(), "IngameLoader"); }

void IngameLoader::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_gameController);
    fields.Reference(m_referenceCanvas);
    fields.Reference(m_aliensCanvas);
}

engine::Routine IngameLoader::Load() {
    const engine::Ref<shell::AdaptCanvasScalerMatch> scaler = m_aspectRatioManager;
    // A missing scaler counts as adapted, so the wait ends instead of holding the battle back for
    // good.
    engine::WaitUntil adapted{[scaler] { return !scaler || scaler->Loaded(); }};
    co_await adapted;
    engine::GameObject* reference = m_referenceCanvas.Get();
    engine::GameObject* aliens = m_aliensCanvas.Get();
    if (reference != nullptr && aliens != nullptr) {
        // The reference rect is read only after the wait, since adapting the canvas may still
        // change it.
        aliens->SetUiRectSize(reference->UiRectSize());
        aliens->SetLocalScale(reference->LocalScale());
    }
    co_await engine::NextFrame{};
    co_await StartController();
}

engine::Routine IngameLoader::StartController() {
    const GameType type = MatchSetupData::Instance().GameType;
    GameController* controller = m_gameController.Get();
    if (type == GameType::Normal && controller != nullptr) {
        co_await controller->StartCoroutine(controller->Init(), "Init");
        // Set after Init has run to its end; for another game type or a missing controller it
        // stays false.
        m_started = true;
        co_return;
    }
    // The titan and quest controllers are not part of this build yet.
    logging::Logger::Instance().Warning("IngameLoader: no battle controller for game type " +
                                        std::to_string(static_cast<int>(type)) + "; the battle does not start");
}

}  // namespace battle
