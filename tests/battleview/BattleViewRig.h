#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/ElementTypeDamageCalculator.h"
#include "battle/view/BattleTemplates.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

namespace battleview_test {

// A fresh engine on the fake clock with the fixture tables loaded (or the
// given document), the battle's templates registered and a screen canvas to
// hang UI pieces under. The tables and the published multipliers go back to
// nothing afterwards.
class BattleViewRig {
public:
    static constexpr float k_frame = engine::TestHarness::k_frameTime;

    explicit BattleViewRig(std::string_view tables = data::testing::FixtureTablesText()) {
        const auto loaded = data::PropsData::Instance().LoadProps(tables);
        if (!loaded) throw std::runtime_error(loaded.Message());
        engine::Engine& engine = m_harness.GetEngine();
        engine.MakeCurrent();
        battle::BattleTemplates::Register(engine.Resources());
        canvas = &engine.CreateObject("Canvas_Aliens");
        canvas->UiRect();
        canvas->AddComponent<engine::Canvas>();
    }
    ~BattleViewRig() {
        battle::ElementTypeDamageCalculator::SetTables(nullptr);
        data::PropsData::Instance().Reset();
    }
    BattleViewRig(const BattleViewRig&) = delete;
    BattleViewRig& operator=(const BattleViewRig&) = delete;

    engine::Engine& Engine() { return m_harness.GetEngine(); }
    engine::TestHarness& Harness() { return m_harness; }
    void RunFor(double seconds) { m_harness.RunFor(seconds); }
    void Frames(int count, float delta = k_frame) { m_harness.RunFrames(count, delta); }

    // A UI rectangle of `size` under the canvas, its centre at `position`.
    engine::GameObject& Rect(std::string name, engine::Vector2 position, engine::Vector2 size) {
        engine::GameObject& object = canvas->CreateChild(std::move(name));
        object.UiRect().anchoredPosition = position;
        object.SetUiRectSize(size);
        return object;
    }

    engine::GameObject& Instantiate(std::string_view path, engine::GameObject* parent = nullptr) {
        auto source = Engine().Resources().Load<engine::ObjectTemplate>(path);
        if (!source) throw std::runtime_error("no template " + std::string(path));
        return Engine().Instantiate(*source, parent);
    }

    static std::string SpriteName(const engine::Image* image) {
        return image != nullptr && image->GetSprite() ? image->GetSprite()->Name() : std::string();
    }

    engine::GameObject* canvas = nullptr;

private:
    engine::TestHarness m_harness;
};

}  // namespace battleview_test
