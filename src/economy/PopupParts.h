#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ObjectTemplate.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"
#include "engine/tween/Color.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace economy {

// Pieces the reward and result popups are laid out with, in canvas units of the
// 1080 x 1920 reference screen (y up, positions from the parent's centre).
class PopupParts {
public:
    static constexpr engine::Color k_shade{0.f, 0.f, 0.f, 0.72f};
    static constexpr engine::Color k_panelColor{0.15f, 0.17f, 0.27f, 1.f};
    static constexpr engine::Color k_boxColor{0.24f, 0.27f, 0.4f, 1.f};
    static constexpr engine::Color k_closeColor{0.78f, 0.26f, 0.24f, 1.f};
    static constexpr engine::Color k_playColor{0.26f, 0.62f, 0.3f, 1.f};
    static constexpr engine::Color k_starColor{1.f, 0.84f, 0.2f, 1.f};

    static std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name);
    // A screen-wide root with its own canvas at `sortingOrder`, a shade that takes the
    // touches meant for what lies below (unless `shade` is false), and "#" keys
    // translated when it starts.
    static engine::GameObject& Overlay(engine::GameObject& parent, std::string name, int sortingOrder,
                                       bool shade = true);
    // The same on an object that exists (the root of a template).
    static engine::GameObject& MakeOverlay(engine::GameObject& root, int sortingOrder, bool shade = true);
    static engine::GameObject& Panel(engine::GameObject& parent, engine::Vector2 position, engine::Vector2 size);
    static engine::GameObject& Box(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                   engine::Vector2 size);
    static engine::Label& Text(engine::GameObject& parent, std::string name, engine::Vector2 position,
                               engine::Vector2 size, float fontSize, std::string_view text = {});
    static engine::Image& Icon(engine::GameObject& parent, const std::string& sprite, engine::Vector2 position,
                               engine::Vector2 size);
    // A centred horizontal row whose children keep their own sizes.
    static engine::GameObject& Row(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                   engine::Vector2 size);
    static engine::Button& TextButton(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                      engine::Vector2 size, engine::Color colour, std::string_view text,
                                      float fontSize);
    // A 150 x 170 reward icon (economy::ShopPackItem) with its amount below the picture.
    static std::shared_ptr<engine::ObjectTemplate> RewardIconTemplate();
};

}  // namespace economy
