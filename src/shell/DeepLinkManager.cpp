/*
 * Turns the pending link into a backend claim and reports the outcome through events.
 * ConsumeLastDeepLink sends the command, and OnClaimAnswered later tracks the answer, then either
 * reports a refusal or installs the returned profile. The callback carries its own copy of the
 * link, so one that arrives meanwhile stays pending.
 */
#include "shell/DeepLinkManager.h"

#include <memory>
#include <stdexcept>

#include "backend/CommandManager.h"
#include "data/ClaimDeeplinkArgument.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileResolverResponse.h"
#include "engine/Engine.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"

namespace shell {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

}  // namespace

DeepLinkManager& DeepLinkManager::Of(engine::Engine& engine) {
    if (DeepLinkManager* existing = engine.Services().Find<DeepLinkManager>()) return *existing;
    return engine.Services().Emplace<DeepLinkManager>(engine);
}

DeepLinkManager& DeepLinkManager::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) throw std::logic_error("DeepLinkManager: no engine");
    return Of(*engine);
}

void DeepLinkManager::ConsumeLastDeepLink() {
    if (!m_lastDeepLink) return;
    // The slot is emptied before any check or event, so a second call finds nothing and one link
    // gives at most one claim.
    const OnDeepLink link = *std::exchange(m_lastDeepLink, std::nullopt);
    // An absent action also compares unequal, so such a link is dropped here.
    if (link.action != k_prizeAction) return;

    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("DeepLinkManager: no command queue to claim the deep link with");
        return;
    }
    OnStartClaim.Invoke("deeplink");
    // The reply may come after this manager is destroyed; the watch is checked before `this` is
    // used.
    engine::LifetimeWatch alive = m_lifetime.Watch();
    commands->ProfileBackendCommand(
        k_claimCommand, data::ClaimDeeplinkArgument{link.id, link.meta}, "",
        [this, alive, link](bool error, std::string reply, std::int64_t) {
            if (alive.Alive()) OnClaimAnswered(link, error, reply);
        });
}

void DeepLinkManager::OnClaimAnswered(const OnDeepLink& link, bool error, const std::string& reply) {
    const std::string meta = link.meta.value_or(std::string());
    // With meta "gold" the trigger is "button.shop.package.gold"; an absent meta leaves the
    // trailing dot.
    const std::string trigger = "button.shop.package." + meta;
    if (error) {
        AnalyticsHooks::Action(m_engine, "section.shop.purchase.ko." + meta, trigger, "user");
        return;
    }
    AnalyticsHooks::Action(m_engine, "section.shop.purchase.ok." + meta, trigger, "user");
    data::ProfileResolverResponse response;
    if (const json::Result read = json::Read(reply, response); !read) {
        Log().Error("DeepLinkManager: the claim's reply is not a profile reply: " + read.Message());
        return;
    }
    if (response.result != data::ProfileResolverResult::OK) {
        OnAlreadyClaimed.Invoke();
        return;
    }
    // Only the profile is moved out, so the reply's meta can still be read for the event below.
    data::PlayerProgressController::Instance().SetProfileData(
        std::make_shared<data::ProfileData>(std::move(response.profile)));
    OnClaimDeepLinkCompleted.Invoke(response.meta.value_or(std::string()));
}

}  // namespace shell
