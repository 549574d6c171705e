/*
 * Keeps one tooltip object per engine, made on demand from a registered template, and moves it to
 * whichever shop item asks. Instance finds or creates the object and leaves a new one inactive;
 * ShowTooltip places, mirrors, fills and activates it, then starts the routine that hides it at
 * the next press. The frame scale recorded by InitTooltip is the base for later mirroring, so it
 * must be taken before the first one.
 */
#include "shell/Tooltip.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace shell {
namespace {

// Held per engine through Services(); the weak reference lets a destroyed tooltip read as absent.
struct TooltipSlot {
    engine::Ref<Tooltip> tooltip;
};

// Above this share of the camera's half-height the frame opens downward.
constexpr float k_topShare = 0.75f;

}  // namespace

Tooltip* Tooltip::Instance() {
    engine::Engine* engine = engine::Engine::Current();
    return engine != nullptr ? Instance(*engine) : nullptr;
}

Tooltip* Tooltip::Instance(engine::Engine& engine) {
    TooltipSlot& slot = engine.Services().Get<TooltipSlot>();
    // A tooltip already marked for destruction may still resolve but is about to vanish, so it
    // counts as gone.
    if (Tooltip* live = slot.tooltip.Get(); live != nullptr && !live->IsDestroyPending()) {
        return live;
    }
    const auto source = engine.Resources().Load<engine::ObjectTemplate>(k_resourceName);
    if (!source) {
        logging::Logger::Instance().Error(std::string("Tooltip: no resource ") + k_resourceName);
        return nullptr;
    }
    engine::GameObject& object = engine.Instantiate(*source);
    Tooltip* tooltip = object.GetComponent<Tooltip>();
    if (tooltip == nullptr) {
        logging::Logger::Instance().Error(std::string("Tooltip: the resource ") + k_resourceName + " holds no tooltip");
        // The slot stays empty on this path, so without the removal each further call would leave
        // one more useless object behind.
        engine.Destroy(&object);
        return nullptr;
    }
    // Nothing to show until a shop item asks.
    object.SetActive(false);
    engine.DontDestroyOnLoad(object);
    slot.tooltip = tooltip;
    return tooltip;
}

void Tooltip::RegisterResource(engine::ResourceRegistry& resources) {
    resources.RegisterTemplate(k_resourceName, &Build);
}

void Tooltip::Build(engine::GameObject& root) {
    // The root is the item's point; the frame sits beside it.
    root.UiRect();
    // Clear of a 180 x 180 shop icon centred on the point, the pointer
    // bridging the gap between the icon's corner and the frame.
    engine::GameObject& arrow = PopupLayout::Child(root, "IMG_Arrow", {50.f, 80.f}, {56.f, 56.f});
    arrow.SetLocalEulerAngles({0.f, 0.f, 45.f});
    PopupLayout::AddImage(arrow, "", PopupLayout::k_tooltipColor);
    // Must stay the second child made, because InitTooltip and ShowTooltip find the frame at index
    // 1.
    engine::GameObject& frame = PopupLayout::Child(root, "IMG_Frame", {230.f, 200.f}, {460.f, 200.f});
    PopupLayout::AddImage(frame, "", PopupLayout::k_tooltipColor);
    engine::GameObject& text = PopupLayout::Child(frame, "TXT_Tooltip", {}, {420.f, 170.f});
    PopupLayout::AddLabel(text, "", 36.f).SetColor({0.1f, 0.1f, 0.14f, 1.f});
    root.AddComponent<Tooltip>();
}

bool Tooltip::InitTooltip() {
    engine::GameObject& self = GetGameObject();
    engine::GameObject* frame = self.Child(1);
    if (frame == nullptr || !frame->HasUiRect()) {
        logging::Logger::Instance().Error("Tooltip: " + self.Name() + " has no rectangle frame at child 1");
        return false;
    }
    // Setting this also marks the set-up as done, so the scale below is read once, before
    // ShowTooltip flips the frame.
    m_tooltip = &self;
    m_parentScale = {1.f, 1.f, 1.f};
    m_tooltipScale = frame->LocalScale();
    return true;
}

void Tooltip::ShowTooltip(engine::GameObject& parent, engine::GameObject& item, const std::string& lockitID) {
    if (!m_tooltip && !InitTooltip()) {
        return;
    }
    // HideAtNextTouch leaves m_selectedItem set. A press on the same item closes the tooltip, the
    // call that follows ends here and clears the item, and the call after that shows it again.
    if (m_selectedItem.Get() == &item) {
        m_selectedItem.Reset();
        HideTooltip();
        return;
    }
    m_selectedItem = &item;
    engine::GameObject& tooltip = *m_tooltip;
    // The parent comes first: the world position and the place among the siblings both have to
    // hold under the new parent.
    tooltip.SetParent(&parent);
    const engine::Vector3 itemPosition = item.Position();
    tooltip.SetPosition(itemPosition);
    tooltip.SetAsLastSibling();

    // An item exactly at x = 0 opens to the right.
    const float horizontal = itemPosition.x > 0.f ? -1.f : 1.f;
    float vertical = 1.f;
    if (const engine::Camera* camera = engine::Camera::Main(GetEngine())) {
        // With an orthographic size of 5, items above y = 3.75 open downward.
        vertical = itemPosition.y > k_topShare * camera->OrthographicSize() ? -1.f : 1.f;
    } else {
        logging::Logger::Instance().Warning("Tooltip: no main camera, the tooltip opens upward");
    }
    // The depth scale stays as it is: a flat z scale would leave the tooltip's
    // transform without an inverse, and with it the placing of its children.
    tooltip.SetLocalScale({horizontal * m_parentScale.x, vertical * m_parentScale.y, m_parentScale.z});
    if (engine::GameObject* frame = tooltip.Child(1)) {
        // Flipped a second time to undo the root's flip. For an item on the right the root's -1
        // carries the frame from x 230 to -230, and the frame's own -1 turns the text back so that
        // it reads normally.
        frame->SetLocalScale({horizontal * m_tooltipScale.x, vertical * m_tooltipScale.y, m_tooltipScale.z});
    }

    if (engine::Label* label = tooltip.GetComponentInChildren<engine::Label>(true)) {
        label->SetText(LocKit::Instance().Get(lockitID));
    }
    // Activated before the coroutine starts, since an inactive object runs none.
    tooltip.SetActive(true);
    StartCoroutine(HideAtNextTouch());
}

engine::Routine Tooltip::HideAtNextTouch() {
    // Lets the current frame pass, so that a press which opened the tooltip is not taken for the
    // one that closes it.
    co_await engine::WaitForEndOfFrame{};
    engine::Input& input = engine::Input::Of(GetEngine());
    engine::WaitUntil touched{[&input] { return input.GetMouseButtonDown(0); }};
    co_await touched;
    HideTooltip();
}

void Tooltip::HideTooltip() { GetGameObject().SetActive(false); }

void Tooltip::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_tooltip);
    fields.Reference(m_selectedItem);
}

}  // namespace shell
