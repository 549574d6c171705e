/*
 * Sets up one engine scene in which creature tests can run. Constructing the rig registers
 * templates and clips, turns sound effects on and builds the vault, the text manager and the
 * canvas. Tests then take a creature from Spawn or an empty row from Row, and move time forward
 * with Frames or RunFor. Playing, PlayingAny and ShownTexts read the resulting sounds and floating
 * texts back. The login handler is shared between tests, so the rig resets it both when it starts
 * and when it goes away.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "battle/rules/GameAlienModel.h"
#include "battle/view/AlienTemplates.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/GameAlienView.h"
#include "battle/view/ReferenceVault.h"
#include "creatureview/CreatureRig.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/GraphicRaycaster.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace alienview_test {

// The creature rig's tables (with the skeleton species) and templates, plus
// the battle's own: the scene registry with the creature looks and the
// floating texts ready, the ultimate effects' parent, sound effects on with
// the defeat and ultimate clips registered, and a battle canvas.
class AlienRig {
public:
    static constexpr float k_frame = engine::TestHarness::k_frameTime;
    static constexpr const char* k_crabyDefeat = "Audio/Craby_Defeat_07_Defeat";

    AlienRig() {
        // The variable may share its name with the namespace: lookup of a name before :: ignores
        // variables, so engine::AudioClip still resolves below. Inside the class a plain Engine
        // means the method, hence the qualified type.
        engine::Engine& engine = Engine();
        engine.MakeCurrent();
        battle::BattleTemplates::Register(engine.Resources());
        battle::AlienTemplates::Register(engine.Resources());
        engine.Resources().RegisterAsset("audio_references",
                                         std::make_shared<shell::AudioReferences>(std::vector<shell::AudioClipRef>{}));
        std::vector<std::string> clips{k_crabyDefeat, "Audio/Craby_Celebration"};
        for (const std::string& path : shell::SoundsDictionary::ULTI_RED) clips.push_back(path);
        for (const std::string& path : clips) {
            // The path is both the asset key and the clip's first argument, because Playing()
            // later compares it with the clip's Name().
            engine.Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
        }
        m_sound = &shell::SoundService::Instance(engine, m_preferences);
        // Reset comes before CheckSaveFile and the flag is written last, so login data left by an
        // earlier test cannot decide whether this rig has sound.
        backend::LoginHandler::Instance().Reset();
        backend::LoginHandler::Instance().CheckSaveFile();
        backend::LoginHandler::LoginData()->SoundFxEnabled = true;

        battle::CreatureTemplates::BuildUltimatesParent(engine.CreateObject("UltimatesParent"));
        engine::GameObject& vaultObject = engine.CreateObject("ReferenceVault");
        auto& vault = vaultObject.AddComponent<battle::ReferenceVault>();
        vault.m_alienResources = battle::BattleTemplates::AddGameAlienResources(vaultObject);
        texts = &battle::BattleTemplates::AddInGameTextManager(vaultObject);
        vault.m_inGameTextManager = *texts;
        canvas = &engine.CreateObject("Canvas_Aliens");
        canvas->UiRect();
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::GraphicRaycaster>();
        // The new objects live through two frames before the text manager's Init runs.
        Frames(2);
        texts->Init();
    }
    ~AlienRig() { backend::LoginHandler::Instance().Reset(); }
    AlienRig(const AlienRig&) = delete;
    AlienRig& operator=(const AlienRig&) = delete;

    engine::Engine& Engine() { return m_creatures.harness.GetEngine(); }
    engine::TestHarness& Harness() { return m_creatures.harness; }
    void Frames(int count, float delta = k_frame) { m_creatures.harness.RunFrames(count, delta); }
    void RunFor(double seconds) { m_creatures.harness.RunFor(seconds); }

    // A live creature of the skeleton family: 100 energy, 10 mana, an area
    // attack with power 140.
    static battle::GameAlienModel Model(battle::GroupType side = battle::GroupType::Ally) {
        battle::GameAlienModel model;
        model.Name = "Craby";
        model.SpecieName = "Craby";
        model.Alive = true;
        model.Level = 2;
        model.Attack = 30;
        // Total and current energy start equal, so a hit of exactly 100 kills and a hit of 30
        // leaves 70.
        model.TotalEnergy = model.CurrentEnergy = 100;
        model.Mana = 10.f;
        model.UltimatePower = 140;
        model.AlienType = board::ElementType::Fire;
        model.UltimateType = battle::UltimateType::AreaAttack;
        model.GroupType = side;
        model.Size = 1.f;
        return model;
    }

    // The creature template instantiated under the canvas and loaded, its first frames run.
    battle::GameAlienController& Spawn(const battle::GameAlienModel& model,
                                       battle::GameMode mode = battle::GameMode::PVE) {
        auto source = Engine().Resources().Load<engine::ObjectTemplate>(battle::AlienTemplates::k_alienPath);
        engine::GameObject& object = Engine().Instantiate(*source, canvas);
        auto* alien = object.GetComponent<battle::GameAlienController>();
        // This frame falls between instantiation and loading, so the load works on a creature that
        // has already been through one engine frame. The returned reference does not pass
        // ownership to the caller.
        Frames(1);
        alien->LoadGameAlienController(model, mode);
        return *alien;
    }

    // Instantiates the row's template under the canvas but puts no creatures in it; the caller
    // does that with Initialize. A side other than Ally gets the enemy template.
    battle::GameAlienGroup& Row(battle::GroupType side) {
        auto source = Engine().Resources().Load<engine::ObjectTemplate>(side == battle::GroupType::Ally
                                                                            ? battle::AlienTemplates::k_allyRowPath
                                                                            : battle::AlienTemplates::k_enemyRowPath);
        engine::GameObject& object = Engine().Instantiate(*source, canvas);
        return *object.GetComponent<battle::GameAlienGroup>();
    }

    // How many effect sources are playing the clip at `path`.
    int Playing(const std::string& path) const {
        int count = 0;
        for (const auto& source : m_sound->EffectSources()) {
            if (source && source->IsPlaying() && source->Clip() && source->Clip()->Name() == path) ++count;
        }
        return count;
    }
    int PlayingAny() const {
        int count = 0;
        // The conditional covers the whole && expression, so an empty or silent source adds 0.
        for (const auto& source : m_sound->EffectSources()) count += source && source->IsPlaying() ? 1 : 0;
        return count;
    }

    // The floating texts in use, in the order they were taken: the outer label's string.
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> shown;
        engine::GameObject* container = texts->m_poolText->GetContainer();
        for (engine::GameObject* text : container->Children()) {
            // The pool's container also holds labels that are not in use, and being active is what
            // tells a shown text from a waiting one.
            if (text->ActiveSelf()) shown.push_back(text->GetComponent<engine::Label>()->Text());
        }
        return shown;
    }

    engine::GameObject* canvas = nullptr;
    battle::InGameTextManager* texts = nullptr;

private:
    // Declared before m_preferences, so the harness and its engine are destroyed after it. The raw
    // pointers in this class own nothing and must not be used once the rig is gone.
    battle::testing::CreatureRig m_creatures;
    platform::MemoryPreferences m_preferences;
    shell::SoundService* m_sound = nullptr;
};

}  // namespace alienview_test
