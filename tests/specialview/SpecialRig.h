#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/view/EffectTemplates.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/Engine.h"
#include "engine/ObjectTemplate.h"
#include "engine/ResourceRegistry.h"
#include "orbview/OrbRig.h"
#include "shell/PoolObjectList.h"
#include "json/Json.h"

namespace board::testing {

// The orb rig with the effect templates registered and the Gameplay values
// open to change.
class SpecialRig : public OrbRig {
public:
    SpecialRig() { EffectTemplates::Register(m_harness->Resources()); }

    // Reloads the fixture tables with these Gameplay values set, or removed
    // where a value is none.
    void LoadGameplay(const std::vector<std::pair<std::string, std::optional<float>>>& values) {
        json::Value gameplay = data::testing::FixtureTables()["Gameplay"];
        for (const auto& [name, value] : values) {
            if (value) {
                gameplay.Set(name,
                             json::Value::MakeObject({{"Value", json::Value(*value)}, {"Pollo", json::Value(*value)}}));
            } else {
                gameplay = data::testing::Without(gameplay, name);
            }
        }
        const json::Value document = data::testing::With(data::testing::FixtureTables(), "Gameplay", gameplay);
        const json::Result loaded = data::PropsData::Instance().LoadProps(json::Write(document));
        if (!loaded) throw std::runtime_error(loaded.Message());
    }

    template <class T>
    shell::PoolObjectList<T> Pool(const char* path, int count = 2) {
        return shell::PoolObjectList<T>(
            m_harness.GetEngine(), m_harness->Resources().Load<engine::ObjectTemplate>(path), from->Parent(), count);
    }

    // Another cell's anchor under the board object.
    engine::GameObject& Anchor(const std::string& name, engine::Vector3 position) {
        engine::GameObject& anchor = m_harness->CreateObject(name, from->Parent());
        anchor.SetPosition(position);
        return anchor;
    }

    // Whole frames until a wait of `seconds` started between frames has ended.
    static int FramesFor(float seconds) { return static_cast<int>(std::ceil(seconds / k_frame - 1e-3f)); }
};

inline void ExpectNear(engine::Vector3 actual, engine::Vector3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

}  // namespace board::testing
