/*
 * Sets up everything one orb needs to move, glow and make sounds inside a test engine. The
 * constructor fills the shared table and login singletons, builds the board objects and runs a few
 * frames; the destructor resets those two singletons. Tests then act on the public pointers and
 * advance time through Frames.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "board/view/OrbController.h"
#include "board/view/OrbView.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/audio/AudioClip.h"
#include "engine/effects/SpriteRenderer.h"
#include "engine/testing/TestHarness.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/ClipType.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace board::testing {

// Two anchors two units apart on a board object and one orb hung under the
// first, with the fixture tables loaded, the landing clips registered and
// sound effects on.
class OrbRig {
public:
    static constexpr float k_frame = engine::TestHarness::k_frameTime;

    OrbRig() {
        const auto loaded = data::PropsData::Instance().LoadProps(data::testing::FixtureTablesText());
        // Throws because a constructor cannot use the ASSERT macros, and going on without tables
        // would make later checks fail for misleading reasons.
        if (!loaded) throw std::runtime_error(loaded.Message());
        m_harness->Resources().RegisterAsset(
            "audio_references", std::make_shared<shell::AudioReferences>(std::vector<shell::AudioClipRef>{}));
        for (const std::string& path : shell::SoundsDictionary::LAND_ORB) {
            m_harness->Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
        }
        m_sound = &shell::SoundService::Instance(m_harness.GetEngine(), m_preferences);
        // The order matters: the old login state is cleared and the save checked before the login
        // data is changed.
        backend::LoginHandler::Instance().Reset();
        backend::LoginHandler::Instance().CheckSaveFile();
        backend::LoginHandler::LoginData()->SoundFxEnabled = true;

        engine::GameObject& board = m_harness->CreateObject("Board");
        from = &m_harness->CreateObject("0,0", &board);
        to = &m_harness->CreateObject("1,0", &board);
        to->SetPosition(engine::Vector3{2.f, 0.f, 0.f});
        orbObject = &m_harness->CreateObject("Orb", from);
        orbObject->AddComponent<engine::SpriteRenderer>();
        view = &orbObject->AddComponent<OrbView>();
        orb = &orbObject->AddComponent<OrbController>();
        // These frames pass before the test body, so tests count theirs from here.
        m_harness.RunFrames(3);
    }
    // The singletons outlive the rig, and their contents would otherwise reach the next test.
    ~OrbRig() {
        backend::LoginHandler::Instance().Reset();
        data::PropsData::Instance().Reset();
    }

    void Frames(int count) { m_harness.RunFrames(count); }

    // Names of the clips playing now; empty slots and silent sources are skipped.
    std::vector<std::string> PlayingEffects() const {
        std::vector<std::string> playing;
        for (const auto& source : m_sound->EffectSources()) {
            if (source && source->IsPlaying()) playing.push_back(source->Clip()->Name());
        }
        return playing;
    }

    engine::TestHarness m_harness;
    platform::MemoryPreferences m_preferences;
    shell::SoundService* m_sound = nullptr;
    // These pointers only observe objects created through the harness, so they must not be used
    // after the rig is gone.
    engine::GameObject* from = nullptr;
    engine::GameObject* to = nullptr;
    engine::GameObject* orbObject = nullptr;
    OrbView* view = nullptr;
    OrbController* orb = nullptr;
};

}  // namespace board::testing
