/*
 * Shows and hides overlay objects in answer to command queue, purchase and login events, through
 * one blocker that survives scene changes. Awake claims a slot in the engine's services, Start
 * subscribes if that claim held, and OnDestroy undoes both. Command events and direct switches
 * change two separate pieces of state, which Refresh combines into the general overlay's
 * visibility; the purchase overlays are switched straight through Show.
 */
#include "shell/InputBlocker.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "shell/CommandQueueEvents.h"

namespace shell {
namespace {

struct InputBlockerSlot {
    engine::Ref<InputBlocker> instance;
};

}  // namespace

InputBlocker* InputBlocker::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    InputBlockerSlot* slot = engine ? engine->Services().Find<InputBlockerSlot>() : nullptr;
    return slot ? slot->instance.Get() : nullptr;
}

void InputBlocker::Awake() {
    InputBlockerSlot& slot = GetEngine().Services().Get<InputBlockerSlot>();
    // A second blocker removes its whole game object, not just this component, and leaves the slot
    // with the first one.
    if (slot.instance && slot.instance.Get() != this) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    slot.instance = *this;
    GetEngine().DontDestroyOnLoad(GetGameObject());
}

void InputBlocker::Start() {
    // The instance test keeps a duplicate that lost in Awake from subscribing; the flag keeps a
    // repeated Start from adding a second set of handlers.
    if (Instance() != this || m_subscribed) {
        return;
    }
    m_subscribed = true;
    CommandQueueEvents& events = GetEngine().Services().Get<CommandQueueEvents>();
    // OnDestroy removes these tokens by index, so the order here must match the order there.
    m_tokens = {
        events.OnBlockingCommandStarted.Add([this] { OnBlockingCommandStarted(); }),
        events.OnBlockingCommandEnded.Add([this] { OnBlockingCommandEnded(); }),
        events.OnPurchaseStarted.Add([this] { EnablePurchasingBlocking(); }),
        events.OnPurchaseFailed.Add([this] { OnPurchasingError(); }),
        events.OnPurchaseSuccess.Add([this](const std::string&) { DisablePurchasingBlocking(); }),
        events.OnLoginCommandStarted.Add([this] { OnBlockingCommandStarted(); }),
        events.OnLoginCommandEnded.Add([this] { OnBlockingCommandEnded(); }),
    };
    m_sceneLoadedToken = GetEngine().Scenes().OnSceneLoaded.Add([this](engine::Scene&, engine::LoadSceneMode mode) {
        // An additive load leaves the count alone, and the direct switch survives either kind of
        // load.
        if (mode == engine::LoadSceneMode::Single) {
            m_pendingCommands = 0;
            Refresh();
        }
    });
}

void InputBlocker::OnDestroy() {
    if (m_subscribed) {
        // The events live in the engine's services, which outlast every object.
        if (CommandQueueEvents* events = GetEngine().Services().Find<CommandQueueEvents>()) {
            events->OnBlockingCommandStarted.Remove(m_tokens[0]);
            events->OnBlockingCommandEnded.Remove(m_tokens[1]);
            events->OnPurchaseStarted.Remove(m_tokens[2]);
            events->OnPurchaseFailed.Remove(m_tokens[3]);
            events->OnPurchaseSuccess.Remove(m_tokens[4]);
            events->OnLoginCommandStarted.Remove(m_tokens[5]);
            events->OnLoginCommandEnded.Remove(m_tokens[6]);
        }
        GetEngine().Scenes().OnSceneLoaded.Remove(m_sceneLoadedToken);
        m_subscribed = false;
    }
    // A destroyed duplicate must not clear a slot that the first blocker holds.
    if (InputBlockerSlot* slot = GetEngine().Services().Find<InputBlockerSlot>(); slot && slot->instance.Get() == this) {
        slot->instance = nullptr;
    }
}

void InputBlocker::Show(engine::Ref<engine::GameObject>& overlay, bool shown) {
    if (overlay) {
        overlay->SetActive(shown);
    }
}

// After two starts and one end the count is 1 and the overlay stays; after the second end it
// hides, unless the direct switch is on.
void InputBlocker::Refresh() { Show(Blocker, m_directBlocking || m_pendingCommands > 0); }

void InputBlocker::OnBlockingCommandStarted() {
    ++m_pendingCommands;
    Refresh();
}

void InputBlocker::OnBlockingCommandEnded() {
    if (m_pendingCommands > 0) {
        --m_pendingCommands;
    }
    Refresh();
}

void InputBlocker::EnableBlocking() {
    m_directBlocking = true;
    Refresh();
}

void InputBlocker::DisableBlocking() {
    m_directBlocking = false;
    Refresh();
}

// Purchases have no count: one success or failure hides the overlay however many starts came
// before.
void InputBlocker::EnablePurchasingBlocking() { Show(Purchasing, true); }

void InputBlocker::DisablePurchasingBlocking() { Show(Purchasing, false); }

void InputBlocker::OnPurchasingError() {
    Show(Purchasing, false);
    Show(PurchasingError, true);
}

}  // namespace shell
