#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace shell {

// The overlay that stops touches while the game waits for the backend or the
// store. It follows the command queue's events (CommandQueueEvents) by itself;
// slow screens also switch the general overlay directly.
//
// The general overlay counts the blocking commands under way, so the end of
// one command never uncovers the screen while another still runs; the count
// never goes below 0 and starts again at 0 at every single scene load, where
// the commands of the old scenes are gone. Screens that switch it directly
// add one more switch that only they turn off.
class InputBlocker : public BaseComponent {
public:
    // The live blocker of the current engine; null when there is none.
    static InputBlocker* Instance();

    void EnableBlocking();
    void DisableBlocking();
    void EnablePurchasingBlocking();
    void DisablePurchasingBlocking();
    // Hides the purchasing overlay and shows the error one; the error overlay's
    // own control hides it again.
    void OnPurchasingError();

    int PendingBlockingCommands() const { return m_pendingCommands; }

    engine::Ref<engine::GameObject> Blocker;
    engine::Ref<engine::GameObject> Purchasing;
    engine::Ref<engine::GameObject> PurchasingError;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<InputBlocker>(*this); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnBlockingCommandStarted();
    void OnBlockingCommandEnded();
    void Refresh();
    static void Show(engine::Ref<engine::GameObject>& overlay, bool shown);

    int m_pendingCommands = 0;
    bool m_directBlocking = false;
    bool m_subscribed = false;
    std::vector<engine::EventToken> m_tokens;
    engine::EventToken m_sceneLoadedToken{};
};

}  // namespace shell
