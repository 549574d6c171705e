#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/AlienConfig.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace engine {
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace collection {

enum class AlienFunction : int { Squad = 0, Deck = 1 };

// A creature card: the stage's bubble, level, power and stars, and the food blocks
// toward the next level. Empty until loaded.
class AlienController : public shell::BaseComponent {
public:
    // One owned creature: `config` is the stage at `level` (0-based).
    void LoadAlienController(AlienFunction alienFunction, const data::AlienConfig& config, std::string_view specieName,
                             int level, bool isNew);
    // The food blocks from the profile's stomach for the species; a flash of a full
    // bar after a feeding that completed a level.
    void SetAlienLevelProgress(bool ifFeed);
    // level + 1, held below the number of UpgradeCosts entries.
    int GetNextAlienLevel() const;
    // 0 for an empty card.
    int CalculatePower() const;

    bool IsEmpty() const { return m_empty; }
    int AlienLevel() const { return m_level; }
    const std::string& Name() const { return m_config.Name; }
    const std::string& SpecieName() const { return m_specieName; }
    AlienFunction Function() const { return m_function; }

    engine::Ref<engine::Image> m_bubbleImage;
    engine::Ref<engine::Label> m_levelText, m_powerText;
    std::vector<engine::Ref<engine::GameObject>> m_stars, m_foodBlocks;
    engine::Ref<engine::GameObject> m_content, m_badge;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    engine::Routine FlashBlocks();
    void ShowBlocks(float fill);

    data::AlienConfig m_config;
    std::string m_specieName = "empty";
    int m_level = 0;
    AlienFunction m_function = AlienFunction::Squad;
    bool m_empty = true;
    engine::RoutineHandle m_flash;
};

}  // namespace collection
