/*
 * Holds an orb's element and type and passes its animations to the OrbView on the same object. The
 * view supplies the movement routines, but this component starts them as its own coroutines. An
 * attached special effect is kept apart from the type and is used up by Explode. SetType comes
 * first when an orb is given a new role, as it sets the model, the sprite and the special
 * together.
 */
#include "board/view/OrbController.h"

#include <string>

#include "engine/CloneMap.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace board {

void OrbController::Awake() { EnsureView(); }

OrbView* OrbController::EnsureView() {
    // Looked up on demand and then cached, so calls made before Awake also find the view. A failed
    // lookup is logged and tried again at the next call.
    if (!m_orbView) m_orbView = GetGameObject().GetComponent<OrbView>();
    if (!m_orbView) logging::Logger::Instance().Error("OrbController: no OrbView on " + GetGameObject().Path());
    return m_orbView.Get();
}

void OrbController::SetType(ElementType elementType, std::shared_ptr<engine::Sprite> sprite,
                            const OrbResources* resources, OrbType orbType) {
    (void)resources;
    // Goes up on every call, even when the element and type stay the same.
    ++m_useCount;
    m_orbModel.elementType = elementType;
    m_orbModel.orbType = orbType;
    if (OrbView* view = EnsureView()) view->SetSpriteType(std::move(sprite));
    SetSpecial(orbType);
}

void OrbController::SetSpecial(OrbType orbType) {
    switch (orbType) {
    // A plain orb drops the special left from its earlier use. Types not listed here keep whatever
    // m_special held.
    case OrbType::BoardOrb: m_special = nullptr; break;
    case OrbType::SpecialHorizontal:
    case OrbType::SpecialVertical:
    case OrbType::SpecialCross:
    case OrbType::SpecialColorBomb: m_special = board::Special::ForOrbType(orbType); break;
    default: break;
    }
}

void OrbController::StartSwapMove(engine::Ref<engine::GameObject> to, float speed, Callback callback) {
    // Without a view no coroutine starts, so the callback is not called.
    if (OrbView* view = EnsureView()) StartCoroutine(view->SwapMove(std::move(to), speed, std::move(callback)));
}

void OrbController::StartMove(engine::Ref<engine::GameObject> to, float speed, bool shortAnimation) {
    StartMove(std::move(to), speed, nullptr, 0.f, shortAnimation);
}

void OrbController::StartMove(engine::Ref<engine::GameObject> to, float speed, Callback callback, float callbackWait,
                              bool shortAnimation) {
    if (OrbView* view = EnsureView()) {
        StartCoroutine(
            view->Move(std::move(to), speed, std::nullopt, std::move(callback), callbackWait, shortAnimation));
    }
}

void OrbController::StartInvalidMove(engine::Ref<engine::GameObject> to, float speed, std::vector<Vector2Integer> info,
                                     InvalidMoveCallback callback, float callbackWait) {
    if (OrbView* view = EnsureView()) {
        StartCoroutine(
            view->InvalidMove(std::move(to), speed, std::nullopt, std::move(info), std::move(callback), callbackWait));
    }
}

void OrbController::StartFallMove(float fallTime, float bounceTime, engine::AnimationCurve moveEaseType,
                                  engine::AnimationCurve bounceEaseType, bool shortAnimation) {
    // Taken out before the move starts, so one fall uses it once and a callback set during the
    // fall is kept for the next. A moved-from callback need not be empty, hence the explicit null.
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    if (OrbView* view = EnsureView()) {
        // The orb falls towards its current parent, so it must already be attached to its
        // destination when this is called.
        engine::Ref<engine::GameObject> to(GetGameObject().Parent());
        StartCoroutine(view->FallOrbMove(std::move(to), fallTime, bounceTime, std::move(moveEaseType),
                                         std::move(bounceEaseType), std::move(callback), shortAnimation));
    }
}

float OrbController::Explode(const OrbHitMap& hits, engine::GameObject& parent, float cellHeight) {
    // Detached before the effect runs, so a second call finds nothing attached and returns 0
    // instead of exploding again.
    engine::Ref<engine::Component> attached = std::move(m_specialComponent);
    m_specialComponent = nullptr;
    auto* effect = dynamic_cast<OrbSpecialEffect*>(attached.Get());
    if (effect == nullptr) {
        // The cast also gives null when nothing was attached, which is normal for an orb without
        // an effect; only a component of the wrong kind is logged.
        if (attached) {
            logging::Logger::Instance().Warning("OrbController: " + attached->TypeName() + " on " +
                                                GetGameObject().Path() + " is no special effect");
        }
        return 0.f;
    }
    return effect->Explode(hits, parent, cellHeight);
}

engine::Tween OrbController::StartSuggestAnimation() {
    OrbView* view = EnsureView();
    // Callers get a default tween when there is no view, so they have a value to hold either way.
    return view != nullptr ? view->StartSuggestAnimation() : engine::Tween{};
}

void OrbController::StopAnimations() {
    if (OrbView* view = EnsureView()) view->StopAnimations();
}

void OrbController::RemapReferences(const engine::CloneMap& map) {
    // Keeps a cloned orb from driving the view or effect of the orb it was copied from.
    m_orbView = map.Remap(m_orbView);
    m_specialComponent = map.Remap(m_specialComponent);
}

void OrbController::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_orbView);
    fields.Reference(m_specialComponent);
}

}  // namespace board
