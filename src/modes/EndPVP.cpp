/*
 * Builds and runs the result screen of a PvP match, from the banner to the animated league bar.
 * Build assembles the object tree, stores references to its parts in the component and leaves the
 * root inactive. ShowPopup fills in the banner and the estimated trophy change, then requests the
 * result. OnResultReply draws the bar from the old profile, installs the new one, activates the
 * screen and starts the animation, which moves the change into the bar and redraws it. The bar is
 * drawn from the shared current profile both times, so the order of these steps decides which
 * total it shows.
 */
#include "modes/EndPVP.h"

#include <algorithm>
#include <memory>

#include "backend/CommandCaller.h"
#include "backend/CommandManager.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "modes/LeagueController.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace modes {
namespace {

using shell::PopupLayout;

logging::Logger& Log() { return logging::Logger::Instance(); }

constexpr engine::Color k_winColor{0.86f, 0.64f, 0.16f, 1.f};
constexpr engine::Color k_loseColor{0.42f, 0.44f, 0.52f, 1.f};
constexpr engine::Color k_trackColor{0.08f, 0.09f, 0.14f, 1.f};
constexpr engine::Color k_fillColor{0.3f, 0.72f, 0.94f, 1.f};
constexpr engine::Color k_closeColor{0.22f, 0.56f, 0.3f, 1.f};

// Clamping makes a `t` outside 0..1 return an endpoint rather than overshoot. Between 0 and 8, t =
// 0.25 gives 2.
engine::Vector3 Lerp(engine::Vector3 a, engine::Vector3 b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Drops the depth, so that the curve is computed in the z = 0 plane whatever depth the objects
// have.
engine::Vector3 InPlane(engine::Vector3 point) { return {point.x, point.y, 0.f}; }

// "{0} / {1}" with both numbers.
std::string OfGoal(int trophies, int goal) { return std::to_string(trophies) + " / " + std::to_string(goal); }

// Counts a profile that is not there as 0 trophies, so the bar can still be drawn.
int ProfileTrophies() {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    return profile ? profile->Trophies : 0;
}

// Both banners get the same place and size, so just one may be active at a time; ShowPopup
// switches them as a pair. `text` is a localisation key, not the text displayed.
engine::GameObject& Banner(engine::GameObject& panel, const char* name, const char* text, engine::Color color) {
    engine::GameObject& banner = PopupLayout::Child(panel, name, {0.f, 380.f}, {820.f, 220.f});
    PopupLayout::AddImage(banner, "", color);
    engine::GameObject& label = PopupLayout::Child(banner, "Text", {}, {780.f, 180.f});
    PopupLayout::AddLabel(label, shell::LocKit::Instance().Get(text), 96.f);
    return banner;
}

}  // namespace

EndPVP& EndPVP::Build(engine::GameObject& parent) {
    engine::GameObject& root = parent.CreateChild("EndPVP");
    shell::SceneTable::Stretch(root);
    // Its own drawing order, as the PvE result screen: over the battle's creature rows.
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(k_sortingOrder);
    root.AddComponent<engine::GraphicRaycaster>();
    PopupLayout::AddDimmer(root);
    EndPVP& screen = root.AddComponent<EndPVP>();

    engine::GameObject& panel = PopupLayout::Child(root, "IMG_Panel", {0.f, 0.f}, {900.f, 1100.f});
    PopupLayout::AddImage(panel, "", PopupLayout::k_panelColor, true);
    screen.m_win = &Banner(panel, "IMG_Win", k_winText, k_winColor);
    screen.m_lose = &Banner(panel, "IMG_Lose", k_loseText, k_loseColor);

    // The league bar, where the trophy change lands.
    engine::GameObject& bar = PopupLayout::Child(panel, "TrophieProgress", {0.f, -120.f}, {760.f, 70.f});
    PopupLayout::AddImage(bar, "", k_trackColor);
    engine::GameObject& fill = bar.CreateChild("Fill");
    shell::SceneTable::Stretch(fill);
    PopupLayout::AddImage(fill, "", k_fillColor);
    engine::Slider& slider = bar.AddComponent<engine::Slider>();
    slider.SetFillRect(&fill);
    // The bar only displays a value; the player must not be able to drag it.
    slider.SetInteractable(false);
    slider.SetValue(0.f);
    screen.progressSlider = &slider;
    // The label sits in a child because updateProgressBar writes to the labels found among the
    // children of `trophiesText`, not to one on the object itself.
    engine::GameObject& trophies = PopupLayout::Child(panel, "CNT_Trophies", {0.f, -40.f}, {760.f, 80.f});
    engine::GameObject& trophiesLabel = PopupLayout::Child(trophies, "TXT_Trophies", {}, {760.f, 80.f});
    PopupLayout::AddLabel(trophiesLabel, "", 56.f);
    screen.trophiesText = &trophies;

    engine::GameObject& won = PopupLayout::Child(panel, "TXT_WonTrophies", {0.f, 140.f}, {500.f, 150.f});
    screen.wonTrophiesText = &PopupLayout::AddLabel(won, "", 110.f);
    screen.m_lootItem = &won;
    // The curve's control point. It lies at x = 330, to the right of both the trophy change (x =
    // 0) and the bar (x = 0), so the flight bows out to the right instead of dropping straight
    // down.
    screen.bezierCurvePoint = &PopupLayout::Child(panel, "BezierPoint", {330.f, 120.f}, {10.f, 10.f});

    engine::GameObject& close = PopupLayout::Child(panel, "BTN_Close", {0.f, -400.f}, {420.f, 150.f});
    PopupLayout::OnClick(&PopupLayout::AddButton(close, "", k_closeColor, shell::LocKit::Instance().Get(k_closeText)),
                         screen, &EndPVP::Close);

    root.SetActive(false);
    return screen;
}

// Works while the screen is still inactive: it prepares the texts and sends the request, and the
// reply handler does the activating.
void EndPVP::ShowPopup(bool win) {
    if (m_win) m_win->SetActive(win);
    if (m_lose) m_lose->SetActive(!win);
    m_flightDone = false;
    if (wonTrophiesText) {
        // From the multiplier before the match's result arrives.
        const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
        const int multiplier = profile ? profile->TrophiesMultiplier : 0;
        // The multiplier applies to a win alone. With a multiplier of 2 a win reads "+50", while a
        // loss reads "-25" whatever the multiplier; without a profile a win reads "+0".
        wonTrophiesText->SetText(win ? "+" + std::to_string(k_trophiesPerMatch * multiplier)
                                     : "-" + std::to_string(k_trophiesPerMatch));
    }
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("EndPVP: no command queue; the result stays hidden");
        return;
    }
    commands->ProfileBackendCommand(
        k_command, std::string(), "",
        [this](bool error, std::string reply, std::int64_t) { OnResultReply(error, reply); },
        backend::CommandCaller(*this));
}

void EndPVP::OnResultReply(bool error, const std::string& reply) {
    if (error) return;
    data::ProfileResolverResponse response;
    // An unreadable reply ends here, before the current profile is touched.
    if (const json::Result read = json::Read(reply, response); !read) {
        Log().Error("EndPVP: the " + std::string(k_command) + " reply is no profile reply: " + read.Message());
        return;
    }
    // The bar first shows the trophies before the match.
    updateProgressBar();
    // Must come after the first bar update, which reads the profile being replaced here. Moving
    // `profile` out leaves `response.meta`, read below, intact.
    data::PlayerProgressController::Instance().SetProfileData(
        std::make_shared<data::ProfileData>(std::move(response.profile)));
    GetGameObject().SetActive(true);
    data::PvpLoot loot;
    // A reply without meta passes silently and an unreadable one is only logged. Either way the
    // animation runs, since the amount on screen was already set by ShowPopup.
    if (response.meta && !json::Read(*response.meta, loot)) {
        Log().Warning("EndPVP: the result's meta is no trophy change");
    }
    GetNumOfLoots(loot);
    StartCoroutine(addTrophiesToBarAnimation());
}

// Hides nothing itself; leaving the screen is up to the listeners of OnClose.
void EndPVP::Close() { OnClose.Invoke(); }

// Draws label and bar from the current profile. With 120 trophies and a next league goal of 200,
// the label reads "120 / 200".
void EndPVP::updateProgressBar() {
    const int trophies = ProfileTrophies();
    const data::LeaguesInfo current = LeagueController::getCurrentLeague(trophies);
    const data::LeaguesInfo next = LeagueController::getNextLeague(trophies);
    if (trophiesText) {
        for (engine::GameObject* child : trophiesText->Children()) {
            if (engine::Label* label = child->GetComponent<engine::Label>()) label->SetText(OfGoal(trophies, next.Goal));
        }
    }
    if (progressSlider) progressSlider->SetValue(LeagueController::BarValue(trophies, current, next));
}

// The bar is redrawn and the flight marked done even when there is no target or Move gives up
// early, so the new total does not depend on the animation. With a full flight that comes roughly
// 2.8 seconds after the start: 1.5 of delay, 0.3 of hold and 1.0 of flight.
engine::Routine EndPVP::addTrophiesToBarAnimation() {
    co_await engine::WaitForSeconds{k_flightDelay};
    // Looked up by name, so the bar object created in Build has to keep the name in
    // `k_flightTarget`.
    engine::GameObject* target = GetEngine().Find(k_flightTarget);
    if (target != nullptr && wonTrophiesText) {
        co_await Move(wonTrophiesText->GetGameObject(), *target);
    } else {
        Log().Warning("EndPVP: nothing to fly the trophies into");
    }
    updateProgressBar();
    m_flightDone = true;
}

// Grows the item, holds it, then flies it along the curve while it shrinks, and finally hides it.
// The references are kept as Refs so that they can be tested again after each wait, when either
// object may be gone.
engine::Routine EndPVP::Move(engine::GameObject& lootItem, engine::GameObject& finalPosition) {
    const engine::Ref<engine::GameObject> item(lootItem);
    const engine::Ref<engine::GameObject> destination(finalPosition);
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    item->SetAsLastSibling();
    tweens.Scale(*item, k_grownScale, k_growDuration);

    // The hold (0.3 s) outlasts the grow (0.2 s), so the grow has time to finish before the shrink
    // starts on the same scale.
    for (float left = k_holdDuration; left >= 0.f; left -= GetEngine().Clock().DeltaTime()) {
        co_await engine::NextFrame{};
    }
    if (!item || !destination) co_return;

    // Taken after the hold, so that `t` starts near 0; a quarter of a second into the flight it is
    // 0.25.
    const float start = GetEngine().Clock().Time();
    tweens.Scale(*item, k_landedScale, k_flightDuration).SetEase(engine::Ease::InCirc);
    // The start is the item's own position every frame, so it closes in on the
    // target faster than along a fixed curve.
    while (true) {
        co_await engine::WaitForEndOfFrame{};
        if (!item || !destination || !bezierCurvePoint) co_return;
        const float t = (GetEngine().Clock().Time() - start) / k_flightDuration;
        if (t < 1.f) {
            item->SetPosition(InPlane(Bezier(t, InPlane(item->Position()), InPlane(bezierCurvePoint->Position()),
                                             InPlane(destination->Position()))));
        } else {
            // Lands exactly on the target, with the target's own depth, which the in-plane steps
            // had left out.
            item->SetPosition(destination->Position());
            break;
        }
    }
    co_await engine::NextFrame{};
    if (item) item->SetActive(false);
}

// Interpolates along both legs, then between the two results. For a = 0, b = 100, c = 0 and t =
// 0.5 the legs give 50 and 50, so the point is 50: the curve is pulled towards `b` without
// reaching it.
engine::Vector3 EndPVP::Bezier(float t, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) {
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

// Resets both counters, so a repeated call does not add up. A change of 25 gives `m_total` 1 and
// `m_num` 1.
void EndPVP::GetNumOfLoots(const data::PvpLoot& loot) {
    m_num = 0;
    m_total = loot.Trophies > 0 ? 1 : 0;
    AddTrophies("Trophies", loot.Trophies);
}

// Counts entries, not trophies: any change other than 0 adds one, whatever its size or sign. The
// name is ignored.
void EndPVP::AddTrophies(const std::string&, int amount) {
    if (amount != 0) ++m_num;
}

void EndPVP::AddLoot(const std::string&, int amount) {
    if (amount != 0) ++m_num;
}

// Declares the object references alone; the counters and the flight flag are run-time state and
// stay out.
void EndPVP::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_win);
    fields.Reference(m_lose);
    fields.Reference(m_lootItem);
    fields.List(m_lootParents);
    fields.Reference(progressSlider);
    fields.Reference(trophiesText);
    fields.Reference(wonTrophiesText);
    fields.Reference(bezierCurvePoint);
}

}  // namespace modes
