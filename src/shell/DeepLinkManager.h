#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/LifetimeToken.h"
#include "shell/DeepLink.h"

namespace engine {
class Engine;
}

namespace shell {

// Holds the last deep link received until the lobby's start-up popup queue has
// ended, then claims it when it is a prize. At most one link waits: a later one
// replaces it. Kept in memory only. One per engine; main loop only.
class DeepLinkManager {
public:
    static constexpr std::string_view k_claimCommand = "ClaimDeeplink";
    static constexpr std::string_view k_prizeAction = "prize";

    explicit DeepLinkManager(engine::Engine& engine) : m_engine(engine) {}
    DeepLinkManager(const DeepLinkManager&) = delete;
    DeepLinkManager& operator=(const DeepLinkManager&) = delete;

    // The engine's holder, made on first use.
    static DeepLinkManager& Of(engine::Engine& engine);
    // The current engine's; throws std::logic_error when no engine exists.
    static DeepLinkManager& Instance();

    // "deeplink", when a claim goes out.
    engine::Event<const std::string&> OnStartClaim;
    // The reply's meta (the granted loot as JSON text) of a claim answered OK,
    // after its profile became the current one.
    engine::Event<const std::string&> OnClaimDeepLinkCompleted;
    // A claim answered with any result but OK: the reward was claimed before.
    engine::Event<> OnAlreadyClaimed;

    const std::optional<OnDeepLink>& LastDeepLink() const { return m_lastDeepLink; }
    void SetPendingDeepLink(OnDeepLink link) { m_lastDeepLink = std::move(link); }

    // Sends "ClaimDeeplink" with {"deeplink": id, "meta": meta} when the pending
    // link's action is exactly "prize", and in every case forgets the link. The
    // reply is handled for the link claimed, whatever arrives meanwhile; a claim
    // that fails is tracked as "ko" and not tried again.
    void ConsumeLastDeepLink();

private:
    void OnClaimAnswered(const OnDeepLink& link, bool error, const std::string& reply);

    engine::Engine& m_engine;
    std::optional<OnDeepLink> m_lastDeepLink;
    engine::LifetimeToken m_lifetime;
};

}  // namespace shell
