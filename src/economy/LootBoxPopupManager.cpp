/*
 * Presents a loot box as a chest that opens on a tap or by itself, shows the loot in a claim popup
 * and destroys itself when closed. ShowPopup stores the loot and callbacks and starts the
 * coroutines. ShowLoot, called by the chest button or by AutoOpen, raises m_isOpen, which ends the
 * shaking and lets only one opening through, and then starts Claim. The claim popup and the close
 * button both lead to ClosePopup, which m_closed limits to one run.
 */
#include "economy/LootBoxPopupManager.h"

#include <utility>

#include "battle/rules/MatchSetupData.h"
#include "economy/ClaimLootPopup.h"
#include "economy/PopupParts.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/effects/AnimationState.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/SkeletonGraphic.h"
#include "engine/input/Camera.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "shell/ClickSound.h"
#include "shell/LocKit.h"
#include "shell/SoundsDictionary.h"
#include "shell/TopBarManager.h"
#include "shell/UiParts.h"

namespace economy {
namespace {

constexpr engine::Vector2 k_chestSize{420.f, 360.f};

engine::GameObject& Row(engine::GameObject& parent, const char* name, float y) {
    return PopupParts::Row(parent, name, {0.f, y}, {900.f, 190.f});
}

}  // namespace

void LootBoxPopupManager::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
    fields.Reference(m_openChest);
    fields.Reference(m_chestVFX);
    fields.List(m_stars);
}

LootBoxPopupManager& LootBoxPopupManager::Build(engine::GameObject& parent) {
    return Fill(PopupParts::Overlay(parent, "LootBoxPopup", k_sortingOrder));
}

// The template runs the same Fill as Build, so an instantiated popup gets the same contents; only
// the way the root is made differs.
std::shared_ptr<engine::ObjectTemplate> LootBoxPopupManager::MakeTemplate() {
    return std::make_shared<engine::ObjectTemplate>(
        "LootBoxPopup", [](engine::GameObject& root) { Fill(PopupParts::MakeOverlay(root, k_sortingOrder)); });
}

LootBoxPopupManager& LootBoxPopupManager::Fill(engine::GameObject& root) {
    LootBoxPopupManager& popup = root.AddComponent<LootBoxPopupManager>();

    engine::GameObject& stage = shell::UiParts::Child(root, "CNT_ChestStage", {0.f, 0.f}, {1080.f, 1400.f});
    popup.m_parent = stage;
    popup.m_levelCompleted = PopupParts::Text(stage, "TXT_LevelCompleted", {0.f, 560.f}, {900.f, 110.f}, 72.f);
    engine::GameObject& stars = shell::UiParts::Child(stage, "CNT_Stars", {0.f, 400.f}, {420.f, 140.f});
    for (int i = 0; i < 3; ++i) {
        // The stars stand at x -140, 0 and 140 for i of 0, 1 and 2. They start hidden, and m_stars
        // keeps this order, in which ShowStars reveals them.
        engine::Image& star = PopupParts::Icon(stars, "IMG_Star", {-140.f + 140.f * static_cast<float>(i), 0.f},
                                               {120.f, 120.f});
        star.SetColor(PopupParts::k_starColor);
        star.GetGameObject().SetName("IMG_Star_" + std::to_string(i + 1));
        star.GetGameObject().SetActive(false);
        popup.m_stars.emplace_back(star.GetGameObject());
    }
    engine::GameObject& vfx = shell::UiParts::Child(stage, "IMG_ChestVFX", {0.f, 0.f}, {620.f, 620.f});
    vfx.AddComponent<engine::Image>().SetColor({1.f, 0.95f, 0.6f, 0.3f});
    // The glow is larger than the chest; with raycasts off it takes no taps in the margin around
    // it.
    vfx.GetComponent<engine::Image>()->SetRaycastTarget(false);
    popup.m_chestVFX = vfx;
    engine::Button& box = PopupParts::TextButton(stage, "BTN_Chest", {0.f, 0.f}, k_chestSize,
                                                 {1.f, 1.f, 1.f, 1.f}, {}, 0.f);
    box.GetGameObject().GetComponent<engine::Image>()->SetSprite(PopupParts::SpriteNamed("IMG_Chest_Closed"));
    popup.m_box = box;
    // The opened chest is a separate image with the place and size of the closed one, so swapping
    // them does not shift the picture.
    engine::Image& opened = PopupParts::Icon(stage, "IMG_Chest_Open", {0.f, 0.f}, k_chestSize);
    opened.GetGameObject().SetActive(false);
    popup.m_openChest = opened.GetGameObject();
    engine::GameObject& burst = shell::UiParts::Child(stage, "VFX_Opening", {0.f, 0.f}, k_chestSize);
    engine::ParticleSettings burstSettings;
    burstSettings.duration = 0.6f;
    burstSettings.loop = false;
    // The burst neither loops nor starts by itself; ShowLoot plays it.
    burstSettings.playOnAwake = false;
    popup.m_opening = burst.AddComponent<engine::ParticleSystem>(burstSettings);

    engine::GameObject& claimObject = shell::UiParts::Child(root, "CNT_ClaimLoot", {0.f, -120.f}, {1000.f, 900.f});
    ClaimLootPopup& claim = claimObject.AddComponent<ClaimLootPopup>();
    engine::Label& title = PopupParts::Text(claimObject, "TXT_Title", {0.f, 330.f}, {900.f, 100.f}, 64.f, "#claim_title");
    claim.m_popupTitle = title.GetGameObject();
    // Both layouts are built, with rows at y 140 and -70 or at 170, 0 and -170, because the number
    // of rewards is not known yet.
    claim.m_twoRows = {Row(claimObject, "CNT_Row1", 140.f), Row(claimObject, "CNT_Row2", -70.f)};
    claim.m_threeRows = {Row(claimObject, "CNT_Row3_1", 170.f), Row(claimObject, "CNT_Row3_2", 0.f),
                         Row(claimObject, "CNT_Row3_3", -170.f)};
    claim.m_lootItem = PopupParts::RewardIconTemplate();
    claim.m_claimButton = PopupParts::TextButton(claimObject, "BTN_Claim", {0.f, -330.f}, {420.f, 140.f},
                                                 PopupParts::k_playColor, "#claim", 60.f);
    claimObject.SetActive(false);
    popup.m_claimPopup = claim;

    popup.m_closeButton = PopupParts::TextButton(root, "BTN_CloseChest", {430.f, 700.f}, {110.f, 110.f},
                                                 PopupParts::k_closeColor, "X", 64.f);
    // Hidden until the end of Claim, so the popup cannot be dismissed with this button before the
    // loot is shown.
    popup.m_closeButton->GetGameObject().SetActive(false);
    const engine::Ref<LootBoxPopupManager> self(popup);
    popup.m_box->OnClick().AddListener([self] {
        if (LootBoxPopupManager* shown = self.Get()) shown->ShowLoot();
    });
    popup.m_closeButton->OnClick().AddListener([self] {
        if (LootBoxPopupManager* shown = self.Get()) shown->ClosePopup();
    });
    // A straight line from 0 to 1. ShakeLoop uses jump_02 as the ease of its jumps, which
    // therefore run without speeding up or slowing down.
    popup.jump_02 = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
    popup.jump_01 = popup.jump_02;
    popup.m_topBar = shell::TopBarManager::Build(root);
    root.SetActive(false);
    return popup;
}

// Asks the chest stage, not the root, so both a hidden root and a stage switched off by ClosePopup
// read as inactive.
bool LootBoxPopupManager::isActive() const {
    const engine::GameObject* stage = m_parent.Get();
    return stage != nullptr && stage->ActiveInHierarchy();
}

void LootBoxPopupManager::SetCustomTopBar(std::shared_ptr<data::ProfileData> profileData) {
    shell::TopBarManager* bar = m_topBar.Get();
    if (bar == nullptr) return;
    // RefreshData has to come first: the next call is given the pointer by move, which may leave
    // profileData empty.
    bar->RefreshData(profileData);
    bar->SetProfileData(std::move(profileData));
}

// Takes the first of two named objects that carries a Camera; an object without one does not end
// the search. When neither has one, the canvases keep the camera they had.
void LootBoxPopupManager::BindCamera() {
    engine::Camera* camera = nullptr;
    for (const char* name : {"OrtoCamera", "VFXCamera"}) {
        if (engine::GameObject* object = GetEngine().Find(name)) {
            camera = object->GetComponent<engine::Camera>();
            if (camera != nullptr) break;
        }
    }
    if (camera == nullptr) return;
    // The two separate canvases are used only when both are set; otherwise the camera goes to the
    // canvas on the popup's own object.
    if (m_barCanvas && m_lootCanvas) {
        m_barCanvas->SetWorldCamera(camera);
        m_lootCanvas->SetWorldCamera(camera);
    } else if (engine::Canvas* own = GetGameObject().GetComponent<engine::Canvas>()) {
        own->SetWorldCamera(camera);
    }
}

void LootBoxPopupManager::ShowPopup(const data::Loot& lootBox, Action onClose, Action pvpOnOpenEgg,
                                    Action pvpOnEndOpenEgg) {
    BindCamera();
    m_lootBox = lootBox;
    m_onClose = std::move(onClose);
    m_pvpOnOpenEgg = std::move(pvpOnOpenEgg);
    m_pvpOnEndOpenEgg = std::move(pvpOnEndOpenEgg);
    GetGameObject().SetActive(true);
    // ShakeLoop and AutoOpen read this flag, so it is lowered before they start.
    m_isOpen = false;
    // Without a skeleton the chest is made of plain images that ShakeLoop moves. Its resting
    // position and size are taken here, before that coroutine starts.
    if (!m_skeletonGraphic) {
        if (engine::GameObject* stage = m_parent.Get()) stage->SetActive(true);
        if (engine::GameObject* opened = m_openChest.Get()) opened->SetActive(false);
        if (engine::Button* box = m_box.Get()) {
            m_chestPosition = box->GetGameObject().LocalPosition();
            m_chestRect = box->GetGameObject().UiRectSize();
        }
        StartCoroutine(ShakeLoop(), "ShakeLoop");
    }
    const int mission = battle::MatchSetupData::Instance().CurrentMission();
    // A mission of -1 leaves the label unchanged.
    if (engine::Label* text = m_levelCompleted.Get(); text != nullptr && mission != -1) {
        text->SetText(shell::LocKit::Instance().Get("#endlevel_completed", {std::to_string(mission)}));
    }
    StartCoroutine(ShowStars(), "ShowStars");
    StartCoroutine(AutoOpen(), "AutoOpen");
}

// Repeats a round of about 3 seconds until the box opens: a shake, then after 2 seconds the jumps
// with a rotation shake, then 1 second for these to finish. The jumps take 0.6 + 0.3 = 0.9 seconds
// and the rotation 0.7, so both fit into that second.
engine::Routine LootBoxPopupManager::ShakeLoop() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    while (!m_isOpen) {
        engine::Button* box = m_box.Get();
        if (box == nullptr) co_return;
        engine::GameObject& chest = box->GetGameObject();
        // Each round starts from the stored position, so offsets left by the last one do not add
        // up.
        chest.SetLocalPosition(m_chestPosition);
        tweens.ShakePosition(chest, 2.f, 1.f, 15, 90.f, false, false);
        co_await engine::WaitForSeconds{2.f};
        // The box may have been opened or removed during the wait, so both are tested again before
        // the chest is touched.
        if (m_isOpen || !m_box) co_return;
        // The completion callback can run after this coroutine has ended, so it gets a ref and
        // copies instead of reading the popup's members.
        const engine::Ref<engine::GameObject> held(chest);
        const engine::Vector3 rest = m_chestPosition;
        // With a chest 360 high, the first jump gets a power of 360 / 10 = 36 and the follow-up
        // 360 / 25 = 14.4.
        const float height = m_chestRect.y;
        const engine::AnimationCurve ease = jump_02;
        tweens.LocalJump(chest, rest, height / 10.f, 2, 0.6f).SetEase(jump_02).OnComplete([held, rest, height, ease] {
            if (engine::GameObject* target = held.Get()) {
                engine::TweenManager::Of(target->GetEngine())
                    .LocalJump(*target, rest, height / 25.f, 1, 0.3f)
                    .SetEase(ease);
            }
        });
        tweens.ShakeRotation(chest, 0.7f, {0.f, 0.f, -10.f}, 20, 90.f, false);
        co_await engine::WaitForSeconds{1.f};
    }
}

// Reveals the stars one after another: each appears at double its scale and settles to 1 in half a
// second before the next begins, so three take about 1.5 seconds.
engine::Routine LootBoxPopupManager::ShowStars() {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    for (const engine::Ref<engine::GameObject>& held : m_stars) {
        engine::GameObject* star = held.Get();
        if (star == nullptr) continue;
        star->SetActive(true);
        star->SetLocalScale(star->LocalScale() * 2.f);
        engine::Tween grow = tweens.Scale(*star, 1.f, 0.5f).SetEase(engine::Ease::OutExpo);
        co_await grow.WaitForCompletion();
    }
}

engine::Routine LootBoxPopupManager::AutoOpen() {
    co_await engine::WaitForSeconds{k_timeToOpen};
    // A tap may have opened the box during the wait.
    if (!m_isOpen) ShowLoot();
}

void LootBoxPopupManager::ShowLoot() {
    if (m_isOpen) return;
    m_isOpen = true;
    if (engine::SkeletonGraphic* skeleton = m_skeletonGraphic.Get()) {
        // A skeleton without the named animation is left as it is, and the rest of the opening
        // still goes on.
        if (skeleton->HasAnimation(m_openAnimationName)) {
            if (engine::AnimationState* state = skeleton->GetAnimationState()) {
                state->SetAnimation(0, m_openAnimationName, false);
            }
        }
    } else {
        if (engine::ParticleSystem* burst = m_opening.Get()) burst->Play();
        if (engine::GameObject* opened = m_openChest.Get()) opened->SetActive(true);
        if (engine::GameObject* vfx = m_chestVFX.Get()) vfx->SetActive(false);
    }
    // Done with or without a skeleton, so the chest takes no further taps.
    if (engine::Button* box = m_box.Get()) box->GetGameObject().SetActive(false);
    shell::PlayEffectSound(shell::SoundsDictionary::OPEN_CHEST_EFFECT);
    StartCoroutine(Claim(), "Claim");
}

engine::Routine LootBoxPopupManager::Claim() {
    // Only a skeleton has an opening animation to wait for; the plain images were swapped at once.
    if (m_skeletonGraphic) co_await engine::WaitForSeconds{0.4f};
    if (ClaimLootPopup* claim = m_claimPopup.Get()) {
        claim->GetGameObject().SetActive(true);
        // The claim popup's close action leads back to ClosePopup, where the caller's own onClose
        // runs; the egg callbacks are passed on unchanged.
        const engine::Ref<LootBoxPopupManager> self(*this);
        claim->SetLoot(
            m_lootBox,
            [self] {
                if (LootBoxPopupManager* popup = self.Get()) popup->ClosePopup();
            },
            m_pvpOnOpenEgg, m_pvpOnEndOpenEgg);
    }
    // The opened chest stays for one more second after the loot is handed over; then it goes and
    // the close button appears.
    co_await engine::WaitForSeconds{1.f};
    if (engine::SkeletonGraphic* skeleton = m_skeletonGraphic.Get()) {
        skeleton->GetGameObject().SetActive(false);
    } else if (engine::GameObject* opened = m_openChest.Get()) {
        opened->SetActive(false);
    }
    if (engine::Button* close = m_closeButton.Get()) close->GetGameObject().SetActive(true);
}

void LootBoxPopupManager::ClosePopup() {
    if (m_closed) return;
    // Raised before onClose runs, so a callback that calls ClosePopup again returns at once.
    m_closed = true;
    if (m_onClose) {
        // The local copy keeps the action alive while it runs, even if the call replaces
        // m_onClose.
        const Action onClose = m_onClose;
        onClose();
    }
    if (engine::GameObject* stage = m_parent.Get()) stage->SetActive(false);
    if (engine::GameObject* opened = m_openChest.Get()) opened->SetActive(false);
    // The popup serves for one showing: m_closed is not lowered again, and the object goes last
    // because the steps above still use its members.
    GetEngine().Destroy(&GetGameObject());
}

}  // namespace economy
