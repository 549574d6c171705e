#pragma once

#include <memory>
#include <string>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
class Image;
class ObjectTemplate;
class Sprite;
}  // namespace engine

namespace modes {

// One avatar choice of the nickname panel: a species' bubble picture, the mark
// shown while it is the chosen one and the button that chooses it. Its name is
// the avatar value the server stores.
class AvatarView : public shell::BaseComponent {
public:
    // Reference pixels, the side of a choice.
    static constexpr float k_size = 160.f;
    // The choice template: the bubble, which is its button, over the selection ring.
    static std::shared_ptr<engine::ObjectTemplate> MakeTemplate();
    static void Build(engine::GameObject& root);

    // `sprite` may be null (a species without a bubble picture).
    void Init(const std::string& name, std::shared_ptr<engine::Sprite> sprite);
    void SetSelected(bool select);
    const std::string& GetName() const { return m_name; }
    void Select();

    engine::Event<AvatarView&> OnSelected;
    engine::Ref<engine::Image> m_image;
    engine::Ref<engine::GameObject> m_selected;
    engine::Ref<engine::Button> m_selectButton;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::string m_name;
};

}  // namespace modes
