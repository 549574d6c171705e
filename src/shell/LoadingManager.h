#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Label.h"
#include "json/OrderedMap.h"
#include "shell/BaseComponent.h"
#include "shell/LoadingType.h"

namespace shell {

// The loading scene's bar, picture, loading text and tip. Lives on the
// "Canvas_Loading" object of "LoadingScreen" (and on the splash scene's bar).
class LoadingManager final : public BaseComponent {
public:
    LoadingManager();

    // Picks the tip and the picture of the look; `Splash` changes nothing.
    void SetLoadingType(LoadingType pLoadingType);
    // 0..1, scaled to at most 1. A value below the last one shown is ignored:
    // the bar never moves back within one loading scene.
    void SetProgress(float progress);
    void SetText(std::string text);

    // -1 before the first progress.
    float CurrentProgress() const { return m_currentProgress; }
    // Each progress the bar shows, in order.
    engine::Event<float> OnProgressShown;

    engine::Ref<engine::Label> m_loadingText;
    // A child of the bar that keeps its size on screen while the bar stretches.
    engine::Ref<engine::GameObject> m_levelProgress;
    engine::Ref<engine::GameObject> m_levelProgressParent;
    engine::Ref<engine::GameObject> m_loadingCnt;
    engine::Ref<engine::Label> m_flavorText;

    // LoadingType name to the resource path of the loading picture.
    const json::OrderedMap<std::string, std::string>& LoadingTemplates() const { return m_loadingTemplates; }

protected:
    void DeclareAssetFields(AssetFields& fields) override;

private:
    float m_currentProgress = -1.f;
    json::OrderedMap<std::string, std::string> m_loadingTemplates;
};

}  // namespace shell
