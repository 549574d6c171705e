/*
 * Clamps the fill amount and reads sizes from the active sprite, so an override sprite also drives
 * native size and preferred layout size.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    // NaN is caught first because std::clamp would hand it straight back.
    m_fillAmount = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
}

void Image::SetNativeSize() {
    if (const std::shared_ptr<Sprite>& sprite = ActiveSprite()) {
        GetGameObject().SetUiRectSize(sprite->TextureRect().Size());
    }
}

float Image::PreferredWidth() const {
    const std::shared_ptr<Sprite>& sprite = ActiveSprite();
    return sprite ? sprite->TextureRect().width : 0.f;
}

float Image::PreferredHeight() const {
    const std::shared_ptr<Sprite>& sprite = ActiveSprite();
    return sprite ? sprite->TextureRect().height : 0.f;
}

}  // namespace engine
