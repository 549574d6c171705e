/*
 * Fills one enemy preview from a creature's name, level and element, with a skeleton if one exists
 * and a still pose otherwise. SetAlien must come first: it stores the skeleton and decides whether
 * a skin is due. TryToChangeSkin can then be called repeatedly until NeedsToChangeSkin turns
 * false.
 */
#include "modes/PveAlien.h"

#include <array>
#include <exception>
#include <string>
#include <utility>

#include "battle/view/AlienGenerator.h"
#include "battle/view/AlienSkeletonGraphic.h"
#include "data/PropsData.h"
#include "data/GameTables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "logging/Console.h"
#include "logging/Logger.h"

namespace modes {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> k_skins{{
    {"_r", "Red"}, {"_g", "Green"}, {"_b", "Blue"}, {"_y", "Yellow"}, {"_p", "Purple"}}};

// "Zorg_r" gives "Red"; a name without a listed ending gives an empty view. The size test comes
// first because subtracting from a shorter name would wrap around and make substr throw.
std::string_view SkinOf(std::string_view stageName) {
    for (const auto& [suffix, skin] : k_skins) {
        if (stageName.size() >= suffix.size() && stageName.substr(stageName.size() - suffix.size()) == suffix) {
            return skin;
        }
    }
    return {};
}

// A failed lookup is logged and becomes an empty name, which callers treat as a stage without a
// skin.
std::string StageName(std::string_view name, int level) {
    try {
        return data::PropsData::Instance().Tables()->Catalogue.GetAlienConfig(name, level).Name;
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("PveAlien: ") + error.what());
        return {};
    }
}

}  // namespace

void PveAlien::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_elementImage);
    fields.Reference(m_alienTransform);
    fields.Reference(m_alienImage);
    fields.List(m_elements);
}

void PveAlien::SetAlien(std::string_view name, int level, board::ElementType element) {
    const std::string stage = StageName(name, level);
    // Drops only the reference; destroying the skeleton's object is the work of ClearSkeleton.
    m_skeletonAnimation.Reset();
    if (engine::GameObject* holder = m_alienTransform.Get()) {
        if (battle::AlienSkeletonGraphic* skeleton =
                battle::AlienGenerator::InstantiateSkeletonGraphicIfExists(element, name, level, *holder)) {
            m_skeletonAnimation = *skeleton;
        }
    }
    if (engine::Image* pose = m_alienImage.Get()) {
        pose->SetSprite(std::make_shared<engine::Sprite>("Pose_" + (stage.empty() ? std::string(name) : stage), nullptr,
                                                         engine::Rect{0.f, 0.f, 64.f, 64.f}));
        // The pose stays active and is hidden by zero alpha alone.
        pose->SetColor(m_skeletonAnimation ? engine::Color{1.f, 1.f, 1.f, 0.f} : engine::Color{1.f, 1.f, 1.f, 1.f});
    }
    const auto index = static_cast<std::size_t>(element);
    // The element's numeric value is the index into m_elements; a value beyond the list leaves the
    // icon as it was.
    if (engine::Image* icon = m_elementImage.Get(); icon != nullptr && index < m_elements.size()) {
        icon->SetSprite(m_elements[index]);
    }
    m_needsToChangeSkin = !SkinOf(stage).empty();
}

void PveAlien::TryToChangeSkin(std::string_view name, int level) {
    if (!m_needsToChangeSkin) return;
    const std::string stage = StageName(name, level);
    battle::AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get();
    if (skeleton == nullptr) {
        logging::Console::WriteLine(std::string(name) + " skeleton is not ready :|");
        return;
    }
    // The request stays open when SetSkin answers false, so the next call tries again.
    m_needsToChangeSkin = !skeleton->SetSkin(SkinOf(stage));
}

void PveAlien::ClearSkeleton() {
    if (battle::AlienSkeletonGraphic* skeleton = m_skeletonAnimation.Get()) {
        GetEngine().Destroy(&skeleton->GetGameObject());
    }
    m_skeletonAnimation.Reset();
}

}  // namespace modes
