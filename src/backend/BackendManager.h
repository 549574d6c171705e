#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/ui/Label.h"

namespace data {
class PlayerProgressController;
class ProfileResolver;
}  // namespace data

namespace backend {

// An idle scene component: it takes the profile holder and the rules holder
// when it wakes and does nothing else; scenes still carry it.
class BackendManager final : public engine::Component {
public:
    data::PlayerProgressController* ProfileHolder() const { return m_playerProgress; }
    const data::ProfileResolver* RulesHolder() const { return m_profileResolver; }

    // A label the scene may set; nothing writes it.
    engine::Ref<engine::Label> m_label;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BackendManager>(*this); }

protected:
    void Awake() override;

private:
    data::PlayerProgressController* m_playerProgress = nullptr;
    const data::ProfileResolver* m_profileResolver = nullptr;
};

}  // namespace backend
