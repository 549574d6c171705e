#include "board/view/BoardTemplates.h"

#include <memory>

#include "board/view/BoardController.h"
#include "board/view/BoardResources.h"
#include "board/view/BoardView.h"
#include "board/view/EffectTemplates.h"
#include "board/view/GameSceneScenarios.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ResourceRegistry.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/effects/SpriteRenderer.h"

namespace board {
namespace {

std::shared_ptr<engine::Sprite> MakeSprite(const std::string& name, int width, int height) {
    auto texture = std::make_shared<engine::Texture>(name, width, height);
    return std::make_shared<engine::Sprite>(
        name, texture, engine::Rect{0.f, 0.f, static_cast<float>(width), static_cast<float>(height)});
}

engine::ObjectTemplate::Builder TileBuilder(std::string spriteName) {
    auto sprite = MakeSprite(spriteName, BoardTemplates::k_tilePixels, BoardTemplates::k_tilePixels);
    return [sprite](engine::GameObject& root) { root.AddComponent<engine::SpriteRenderer>().SetSprite(sprite); };
}

engine::ObjectTemplate::Builder BackgroundBuilder(int world) {
    // A portrait screen's worth of picture behind the board.
    auto sprite = MakeSprite("BG_Battle_World" + std::to_string(world), 1080, 1920);
    return [sprite](engine::GameObject& root) {
        auto& renderer = root.AddComponent<engine::SpriteRenderer>();
        renderer.SetSprite(sprite);
        renderer.SetSortingOrder(-10);
    };
}

}  // namespace

std::string BoardTemplates::BackgroundPath(int world) { return "Board/Backgrounds/World" + std::to_string(world); }

std::vector<std::string> BoardTemplates::BackgroundPaths() {
    std::vector<std::string> paths;
    for (int world = 1; world <= k_worldCount; ++world) {
        paths.push_back(BackgroundPath(world));
    }
    return paths;
}

void BoardTemplates::Register(engine::ResourceRegistry& resources) {
    resources.RegisterTemplate(k_pairTilePath, TileBuilder("TilePair"));
    resources.RegisterTemplate(k_oddTilePath, TileBuilder("TileOdd"));
    for (int world = 1; world <= k_worldCount; ++world) {
        resources.RegisterTemplate(BackgroundPath(world), BackgroundBuilder(world));
    }
    resources.RegisterAsset(k_scenariosPath,
                            std::make_shared<GameSceneScenarios>("GameSceneScenarios", BackgroundPaths()));
    resources.RegisterTemplate(k_boardPath, &BuildBoard);
    EffectTemplates::Register(resources);
}

void BoardTemplates::BuildBoard(engine::GameObject& root) {
    engine::ResourceRegistry& resources = root.GetEngine().Resources();
    root.SetName("Board");

    engine::GameObject& background = root.CreateChild("CNT_Background");
    engine::GameObject& helper = root.CreateChild("BoardHelper");
    helper.SetLocalPosition({-3.5f, 2.5f, 0.f});
    engine::GameObject& helper2 = root.CreateChild("BoardHelper2");
    helper2.SetLocalPosition({3.5f, 2.5f, 0.f});
    engine::GameObject& tiles = root.CreateChild("CNT_Tiles");
    engine::GameObject& orbs = root.CreateChild("CNT_Orbs");
    // Covers the 7 x 5 cells; the clipping component joins it once the engine
    // draws masks.
    engine::GameObject& mask = root.CreateChild("MSK_Board");
    mask.SetLocalScale({7.f, 5.f, 1.f});
    engine::GameObject& glow = root.CreateChild("IMG_OrbGlow");
    glow.AddComponent<engine::SpriteRenderer>().SetSortingOrder(2);
    glow.SetActive(false);

    auto& view = root.AddComponent<BoardView>();
    view.m_boardHelper = helper;
    view.m_boardHelper2 = helper2;
    view.m_tilesParent = tiles;
    view.m_orbsParent = orbs;
    view.m_backgroundContainer = background;
    view.m_orbGlow = glow;
    view.m_masks = {engine::Ref<engine::GameObject>(mask)};
    view.m_pairCellTemplate = resources.Load<engine::ObjectTemplate>(k_pairTilePath);
    view.m_oddCellTemplate = resources.Load<engine::ObjectTemplate>(k_oddTilePath);
    view.m_orbTemplate = resources.Load<engine::ObjectTemplate>(k_orbPath);

    auto& boardResources = root.AddComponent<BoardResources>();
    boardResources.m_scenarios = resources.Load<GameSceneScenarios>(k_scenariosPath);

    auto& controller = root.AddComponent<BoardController>();
    controller.m_boardView = view;
    controller.m_boardResources = boardResources;
}

}  // namespace board
