/*
 * Plays an advert SDK whose outcomes a test triggers by hand: a show request is only recorded and
 * uses up the loaded advert, while each scripted outcome is posted to the engine and raises its
 * events from there.
 */
#include "platform/testing/FakeAdvertSdk.h"

#include "engine/Engine.h"

namespace platform {

void FakeAdvertSdk::Later(std::function<void()> work) {
    engine::LifetimeWatch alive = m_lifetime.Watch();
    // The watch is checked when the work runs, so work still queued after the fake is destroyed
    // never touches `this`.
    m_engine.Post([alive, work = std::move(work)] {
        if (alive.Alive()) work();
    });
}

void FakeAdvertSdk::ShowRewardedAd(const std::string& unitId) {
    m_shows.push_back(unitId);
    m_ready = false;
}

void FakeAdvertSdk::FinishInitialization() {
    Later([this] { OnSdkInitialized.Invoke(); });
}

void FakeAdvertSdk::FinishLoad() {
    Later([this] {
        m_ready = true;
        // Takes the newest request at the time the work runs, not when FinishLoad was called.
        m_loadedUnit = m_loads.empty() ? std::string() : m_loads.back();
        OnRewardedAdLoaded.Invoke();
    });
}

void FakeAdvertSdk::FailLoad(int errorCode) {
    Later([this, errorCode] { OnRewardedAdLoadFailed.Invoke(errorCode); });
}

void FakeAdvertSdk::Play(std::vector<ShowEvent> events) {
    // One posted call raises the whole list back to back.
    Later([this, events = std::move(events)] {
        for (ShowEvent event : events) {
            switch (event) {
                case ShowEvent::Displayed: OnRewardedAdDisplayed.Invoke(); break;
                case ShowEvent::Clicked: OnRewardedAdClicked.Invoke(); break;
                case ShowEvent::Reward: OnRewardedAdReceivedReward.Invoke("reward", 1); break;
                case ShowEvent::Hidden: OnRewardedAdHidden.Invoke(); break;
                case ShowEvent::DisplayFailed: OnRewardedAdFailedToDisplay.Invoke(-23); break;
            }
        }
    });
}

}  // namespace platform
