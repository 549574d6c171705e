#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Vector.h"
#include "shell/BaseComponent.h"

namespace engine {
class Engine;
class GameObject;
class ResourceRegistry;
}  // namespace engine

namespace shell {

// The one tooltip that explains a shop item: a frame with a text, moved next
// to the item and mirrored so that it opens toward the screen's centre. It
// hides at the next touch anywhere; a second call for the item it was last
// shown for only forgets that item, so a tap on the item again closes it.
class Tooltip : public BaseComponent {
public:
    static constexpr const char* k_resourceName = "CNT_Tooltip";

    // The tooltip of the current engine: on first use, and again once the last
    // one was destroyed with a scene it had been moved into, made from the
    // resource "CNT_Tooltip" and kept across scene changes. Null (logged)
    // when the resource is not registered.
    static Tooltip* Instance();
    static Tooltip* Instance(engine::Engine& engine);
    // Registers the "CNT_Tooltip" template: a pointer at the item's point and,
    // as child 1, a 460 x 200 frame up and right of it (clear of a 180 x 180
    // icon there) holding the text.
    static void RegisterResource(engine::ResourceRegistry& resources);
    static void Build(engine::GameObject& root);

    // Shows the translation of `lockitID` at `item`, as the last child of
    // `parent`. The item right of the world's origin mirrors it left; above 0.75
    // of the main camera's orthographic size, downward.
    void ShowTooltip(engine::GameObject& parent, engine::GameObject& item, const std::string& lockitID);

    const engine::GameObject* SelectedItem() const { return m_selectedItem.Get(); }

protected:
    void DeclareAssetFields(AssetFields& fields) override;

private:
    // False (logged) when the tooltip has no rectangle frame at child 1.
    bool InitTooltip();
    void HideTooltip();
    engine::Routine HideAtNextTouch();

    engine::Ref<engine::GameObject> m_tooltip;
    engine::Vector3 m_parentScale;
    engine::Vector3 m_tooltipScale;
    engine::Ref<engine::GameObject> m_selectedItem;
};

}  // namespace shell
