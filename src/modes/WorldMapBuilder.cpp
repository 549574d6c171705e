/*
 * Builds the world map's whole object tree in code and wires its references. Build makes a pager
 * with one card per world plus a coming-soon card, one closed stage map per world, and the match
 * popup, and hands them all to a WorldScreen. Cards and maps are made under an inactive root,
 * which is switched on once the references are set. The stage maps get only templates here;
 * StagesScreen makes the tiles from them later. Object names matter where other code looks
 * children up by name.
 */
#include "modes/WorldMapBuilder.h"

#include <memory>
#include <string>
#include <vector>

#include "collection/AlienController.h"
#include "collection/BTN_Feed_Script.h"
#include "collection/EvolvePopup.h"
#include "collection/SquadSelector.h"
#include "economy/BuyFoodPopup.h"
#include "engine/effects/ParticleSystem.h"
#include "data/GameTables.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/HorizontalScrollSnap.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "modes/NodeController.h"
#include "modes/PveAlien.h"
#include "modes/StagesScreen.h"
#include "modes/TileNodeController.h"
#include "modes/WorldItem.h"
#include "modes/WorldScreen.h"
#include "shell/BottonBarMenu.h"
#include "shell/SceneTable.h"
#include "shell/TopBarManager.h"
#include "shell/UiParts.h"

namespace modes {
namespace {

using shell::UiParts;

constexpr float k_pageWidth = 1080.f;
constexpr engine::Vector2 k_cardSize{760.f, 1040.f};
// Tiles stack without a break in the path: the last node of one sits at y 320 and the first of the
// next at -340 + 900 = 560, both at x -250.
constexpr engine::Vector2 k_tileSize{1080.f, 900.f};
constexpr engine::Vector2 k_nodeSize{170.f, 170.f};
constexpr float k_finishHeight = 620.f;
// The slot counts go with the fixed offsets used where the slots are built; a larger count would
// run past the panel unless the spacing changes too.
constexpr int k_squadSlots = 4;
constexpr int k_previewSlots = 3;
constexpr int k_squadTabs = 3;
// Canvas units between the bars: the top bar's 200 and the bottom bar's 220.
constexpr float k_topBar = 200.f;
constexpr float k_bottomBar = 220.f;

constexpr engine::Color k_cardColor{0.18f, 0.44f, 0.62f, 1.f};
constexpr engine::Color k_mapColor{0.22f, 0.48f, 0.3f, 1.f};
constexpr engine::Color k_tileColor{0.27f, 0.55f, 0.34f, 1.f};
constexpr engine::Color k_startColor{0.45f, 0.38f, 0.25f, 1.f};
constexpr engine::Color k_finishColor{0.4f, 0.25f, 0.42f, 1.f};
constexpr engine::Color k_panelColor{0.15f, 0.17f, 0.27f, 1.f};
constexpr engine::Color k_slotColor{0.24f, 0.27f, 0.4f, 1.f};
constexpr engine::Color k_shade{0.f, 0.f, 0.f, 0.72f};
constexpr engine::Color k_closeColor{0.78f, 0.26f, 0.24f, 1.f};
constexpr engine::Color k_playColor{0.26f, 0.62f, 0.3f, 1.f};
constexpr engine::Color k_starColor{1.f, 0.84f, 0.2f, 1.f};
constexpr engine::Color k_lockColor{0.1f, 0.1f, 0.12f, 0.7f};

// Node positions of a tile's path, bottom to top, as a zigzag. An open map hides the lobby's
// side tabs, which would lie over its left column.
constexpr engine::Vector2 k_path[StagesScreen::k_nodesInATile] = {
    {-250.f, -340.f}, {30.f, -200.f}, {300.f, -40.f}, {30.f, 140.f}, {-250.f, 320.f}};

// Each call makes a new sprite object, even for a name used before; parts made in large numbers
// should share one, as the map nodes do.
std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
}

// Images ignore touches unless asked, so decoration drawn over a button or a scroll area does not
// swallow its taps.
engine::Image& AddImage(engine::GameObject& object, engine::Color colour, bool raycast = false) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetColor(colour);
    image.SetRaycastTarget(raycast);
    return image;
}

engine::Label& AddText(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                       float fontSize, std::string_view text = {}) {
    return UiParts::AddLabel(UiParts::Child(parent, std::move(name), position, size), text, fontSize);
}

engine::Button& AddButton(engine::GameObject& parent, std::string name, engine::Vector2 position, engine::Vector2 size,
                          engine::Color colour, std::string_view text, float fontSize) {
    // The image takes touches because it is the button's hit area. An empty text makes no label
    // child, which suits buttons that get icons and labels of their own.
    engine::GameObject& object = UiParts::Child(parent, std::move(name), position, size);
    AddImage(object, colour, true);
    engine::Button& button = object.AddComponent<engine::Button>();
    if (!text.empty()) {
        engine::GameObject& label = object.CreateChild("Text");
        shell::SceneTable::Stretch(label);
        UiParts::AddLabel(label, text, fontSize);
    }
    return button;
}

// The sprites every node of a map starts with, made once for all its tiles: a world map
// has over a thousand nodes.
struct NodeSprites {
    std::shared_ptr<engine::Sprite> locked = SpriteNamed("IMG_Node_Locked");
    std::shared_ptr<engine::Sprite> star = SpriteNamed("IMG_Star");
};

// One node: its button and image, the highlight behind it, the number and three stars.
NodeController& BuildNode(engine::GameObject& tile, int index, const NodeSprites& sprites) {
    // `index` goes straight into k_path, so it must be 0 to 4; the object's name counts from 1.
    engine::GameObject& object = UiParts::Child(tile, "BTN_Node_" + std::to_string(index + 1), k_path[index], k_nodeSize);
    // At 230 against the node's 170 the highlight shows as a rim 30 wide on each side. It starts
    // hidden, as no node is current yet.
    engine::GameObject& highlight = UiParts::Child(object, "IMG_Highlight", {0.f, 0.f}, {230.f, 230.f});
    engine::Image& highlightImage = AddImage(highlight, {1.f, 1.f, 0.7f, 1.f});
    highlight.SetActive(false);
    engine::Image& nodeImage = AddImage(object, {1.f, 1.f, 1.f, 1.f}, true);
    nodeImage.SetSprite(sprites.locked);
    engine::Button& button = object.AddComponent<engine::Button>();
    // Until a map makes it a play node, a node is locked.
    button.SetInteractable(false);
    engine::Label& number = AddText(object, "TXT_Number", {0.f, 0.f}, {150.f, 90.f}, 60.f, "");

    NodeController& node = object.AddComponent<NodeController>();
    node.m_nodeImage = nodeImage;
    node.m_highlightImage = highlightImage;
    node.m_nodeNumber = number;
    engine::GameObject& stars = UiParts::Child(object, "CNT_Stars", {0.f, -110.f}, {180.f, 50.f});
    node.m_starsParent = stars;
    // The stars stand at x -60, 0 and 60, and 48 wide they leave gaps of 12. They go into m_stars
    // from left to right, all hidden at first.
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& star = UiParts::Child(stars, "IMG_Star_" + std::to_string(i + 1),
                                                  {-60.f + 60.f * static_cast<float>(i), 0.f}, {48.f, 48.f});
        AddImage(star, k_starColor).SetSprite(sprites.star);
        star.SetActive(false);
        node.m_stars.emplace_back(star);
    }
    // An empty holder above the node; nothing is drawn here until something is placed in it.
    engine::GameObject& boss = UiParts::Child(object, "CNT_NodeBoss", {0.f, 140.f}, {120.f, 120.f});
    node.m_boss = boss;
    return node;
}

std::shared_ptr<engine::ObjectTemplate> TileTemplate(std::string name, engine::Color colour,
                                                     std::shared_ptr<const NodeSprites> sprites) {
    // The lambda runs after this function has returned, so it takes the colour and the shared
    // pointer by value; the template thereby keeps the sprites alive for tiles made later.
    return std::make_shared<engine::ObjectTemplate>(name, [colour, sprites](engine::GameObject& root) {
        root.SetUiRectSize(k_tileSize);
        AddImage(root, colour);
        TileNodeController& tile = root.AddComponent<TileNodeController>();
        // Nodes are added in path order, from bottom to top. RemoveUnnecessaryNodes and the node
        // numbering in StagesScreen both rely on that order.
        for (int i = 0; i < StagesScreen::k_nodesInATile; ++i) tile.m_nodes.emplace_back(BuildNode(root, i, *sprites));
    });
}

// Has no TileNodeController, so it adds no play nodes. StagesScreen finds the boss holder by the
// name "CNT_Boss", so both places must change together.
std::shared_ptr<engine::ObjectTemplate> FinishTemplate() {
    return std::make_shared<engine::ObjectTemplate>("FinishNodeTile", [](engine::GameObject& root) {
        root.SetUiRectSize({k_tileSize.x, k_finishHeight});
        AddImage(root, k_finishColor);
        UiParts::Child(root, "CNT_Boss", {0.f, 40.f}, {360.f, 360.f});
    });
}

StagesScreen& BuildStageMap(engine::GameObject& parent, int world) {
    engine::GameObject& map = parent.CreateChild("CNT_NodeMap_World" + std::to_string(world));
    shell::SceneTable::Stretch(map);
    // On a canvas 1920 high this leaves 1920 - 420 = 1500. Moving the centre up by (220 - 200) / 2
    // = 10 puts the map's edges exactly at the two bars.
    map.UiRect().sizeDelta = {0.f, -(k_topBar + k_bottomBar)};
    map.UiRect().anchoredPosition = {0.f, (k_bottomBar - k_topBar) * 0.5f};
    AddImage(map, k_mapColor, true);

    engine::GameObject& viewport = map.CreateChild("Viewport");
    shell::SceneTable::Stretch(viewport);
    // The 300 taken off is the header's 140 plus the footer's 160.
    viewport.UiRect().sizeDelta = {0.f, -300.f};
    viewport.UiRect().anchoredPosition = {0.f, 20.f};
    // The mask needs an image for its shape, but the image itself is not shown. It also takes
    // touches, so a drag that starts between nodes still scrolls.
    AddImage(viewport, {1.f, 1.f, 1.f, 1.f}, true);
    viewport.AddComponent<engine::Mask>().SetShowMaskGraphic(false);
    engine::GameObject& content = viewport.CreateChild("Content");
    // Anchored at the viewport's bottom, so the start tile rests there.
    content.UiRect().anchorMin = {0.5f, 0.f};
    content.UiRect().anchorMax = {0.5f, 0.f};
    content.UiRect().pivot = {0.5f, 0.f};
    content.SetUiRectSize({k_tileSize.x, k_tileSize.y});
    engine::VerticalLayoutGroup& layout = content.AddComponent<engine::VerticalLayoutGroup>();
    // The group only places the tiles and leaves their sizes alone, because the finish tile is 620
    // high and the others 900.
    layout.SetChildControlWidth(false);
    layout.SetChildControlHeight(false);
    layout.SetChildForceExpandWidth(false);
    layout.SetChildForceExpandHeight(false);
    // Lets the content grow with its tiles, which the scroll range depends on. A world of 23 nodes
    // has the finish tile and six others, 620 + 6 * 900 = 6020 high.
    content.AddComponent<engine::ContentSizeFitter>().SetVerticalFit(engine::ContentSizeFitter::FitMode::PreferredSize);
    engine::ScrollRect& scroll = viewport.AddComponent<engine::ScrollRect>();
    scroll.SetContent(&content);
    scroll.SetViewport(&viewport);
    scroll.SetHorizontal(false);
    scroll.SetVertical(true);

    engine::GameObject& header = UiParts::Child(map, "CNT_Header", {0.f, 0.f}, {1080.f, 140.f});
    header.UiRect().anchorMin = {0.5f, 1.f};
    header.UiRect().anchorMax = {0.5f, 1.f};
    // Half the header's height of 140, so its top edge meets the map's top edge; the footer's 80
    // does the same at the bottom.
    header.UiRect().anchoredPosition = {0.f, -70.f};
    AddImage(header, {0.1f, 0.2f, 0.14f, 0.9f});
    StagesScreen& stages = map.AddComponent<StagesScreen>();
    stages.m_worldNameText = AddText(header, "TXT_WorldName", {60.f, 30.f}, {700.f, 70.f}, 50.f);
    stages.m_stageProgressionText = AddText(header, "TXT_Stages", {60.f, -35.f}, {700.f, 56.f}, 36.f);
    stages.m_backButton = AddButton(header, "BTN_Back", {-440.f, 0.f}, {150.f, 110.f}, k_closeColor, "<", 64.f);

    engine::GameObject& footer = UiParts::Child(map, "CNT_Footer", {0.f, 0.f}, {1080.f, 160.f});
    footer.UiRect().anchorMin = {0.5f, 0.f};
    footer.UiRect().anchorMax = {0.5f, 0.f};
    footer.UiRect().anchoredPosition = {0.f, 80.f};
    stages.m_playButton = AddButton(footer, "BTN_Play_Node", {0.f, 0.f}, {420.f, 130.f}, k_playColor, "PLAY", 60.f);

    stages.m_worldContent = content;
    // One set of sprites serves all templates of this map, so its tiles share them.
    const auto sprites = std::make_shared<const NodeSprites>();
    // GenerateWorld alternates between these two, which gives neighbouring full tiles different
    // colours.
    stages.m_NodeTileTemplate = {TileTemplate("NodeTile_A", k_tileColor, sprites),
                                 TileTemplate("NodeTile_B", {0.25f, 0.5f, 0.38f, 1.f}, sprites)};
    // Used twice by GenerateWorld: trimmed, for the nodes that do not fill a tile, and whole, for
    // the start of the path, whose nodes stay locked.
    stages.m_StartNodeTileTemplate = TileTemplate("StartNodeTile", k_startColor, sprites);
    stages.m_FinishNodeTileTemplate = FinishTemplate();
    stages.m_currentStage = SpriteNamed("IMG_Node_Current");
    stages.m_currentStageHighlighted = SpriteNamed("IMG_Node_Highlight");
    stages.m_completedStage = SpriteNamed("IMG_Node_Completed");
    stages.m_lockedStage = SpriteNamed("IMG_Node_Locked");
    // Closed before the screen is switched on; otherwise every map would open at once and its
    // OnEnable would hide the lobby's side panel.
    map.SetActive(false);
    return stages;
}

// `index` counts from 1 like the worlds. Pages are placed from the content's left edge, so page 3
// starts at 1080 * 2 = 2160, and the card, 760 wide, sits in its middle with 160 free on each
// side.
WorldItem& BuildCard(engine::GameObject& content, int index) {
    engine::GameObject& page = UiParts::Child(content, "Page_" + std::to_string(index),
                                              {k_pageWidth * static_cast<float>(index - 1), 0.f},
                                              {k_pageWidth, k_cardSize.y});
    page.UiRect().anchorMin = {0.f, 0.5f};
    page.UiRect().anchorMax = {0.f, 0.5f};
    page.UiRect().pivot = {0.f, 0.5f};
    engine::GameObject& card = UiParts::Child(page, "CNT_WorldItem_" + std::to_string(index), {0.f, 0.f}, k_cardSize);
    AddImage(card, k_cardColor, true).SetSprite(SpriteNamed("IMG_World_" + std::to_string(index)));
    WorldItem& item = card.AddComponent<WorldItem>();
    item.m_worldButton = card.AddComponent<engine::Button>();
    engine::GameObject& vfx = UiParts::Child(card, "IMG_Vfx", {0.f, 120.f}, {560.f, 560.f});
    item.m_vfx = AddImage(vfx, {1.f, 1.f, 0.8f, 0.35f});
    // Made before the title so that it is drawn beneath it, shifted 4 to the right and 4 down.
    item.m_worldTittleShadow.emplace_back(AddText(card, "TXT_TitleShadow", {4.f, 376.f}, {700.f, 100.f}, 64.f));
    item.m_worldTittleShadow.back()->SetColor({0.f, 0.f, 0.f, 0.6f});
    item.m_worldTittle.emplace_back(AddText(card, "TXT_Title", {0.f, 380.f}, {700.f, 100.f}, 64.f));
    item.m_worldProgressionStage.emplace_back(AddText(card, "TXT_Stages", {0.f, -330.f}, {640.f, 70.f}, 48.f));
    item.m_worldProgressionStars.emplace_back(AddText(card, "TXT_Stars", {0.f, -410.f}, {640.f, 70.f}, 48.f));
    // Made last so that it covers the rest of the card. SetWorld switches the whole object on or
    // off.
    engine::GameObject& lock = UiParts::Child(card, "IMG_Lock", {0.f, 100.f}, {260.f, 260.f});
    item.m_lock = AddImage(lock, k_lockColor);
    item.m_lock->SetSprite(SpriteNamed("IMG_Lock"));
    return item;
}

// `index` counts from 0. Four cards stand at x -330, -110, 110 and 330, and 200 wide they span 860
// of the grid's 900.
collection::AlienController& BuildSquadCard(engine::GameObject& grid, int index) {
    engine::GameObject& object = UiParts::Child(grid, "CNT_SquadAlien_" + std::to_string(index + 1),
                                                {-330.f + 220.f * static_cast<float>(index), 0.f}, {200.f, 300.f});
    AddImage(object, k_slotColor, true);
    object.AddComponent<engine::Button>();
    collection::AlienController& card = object.AddComponent<collection::AlienController>();
    engine::GameObject& content = UiParts::Child(object, "CNT_Content", {0.f, 0.f}, {200.f, 300.f});
    card.m_content = content;
    engine::GameObject& bubble = UiParts::Child(content, "IMG_Bubble", {0.f, 60.f}, {150.f, 150.f});
    card.m_bubbleImage = AddImage(bubble, {1.f, 1.f, 1.f, 1.f});
    card.m_levelText = AddText(content, "TXT_Level", {-60.f, 125.f}, {70.f, 44.f}, 32.f);
    card.m_powerText = AddText(content, "TXT_Power", {0.f, -40.f}, {180.f, 44.f}, 32.f);
    // Five blocks from x -72 to 72 in steps of 36; at 30 wide they leave gaps of 6. All start
    // hidden.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& block = UiParts::Child(content, "IMG_Food_" + std::to_string(i + 1),
                                                   {-72.f + 36.f * static_cast<float>(i), -78.f}, {30.f, 16.f});
        AddImage(block, {0.95f, 0.6f, 0.2f, 1.f});
        block.SetActive(false);
        card.m_foodBlocks.emplace_back(block);
    }
    // White is the untinted look: the button's own sprite shows.
    engine::Button& feed = AddButton(object, "BTN_Feed", {0.f, -118.f}, {180.f, 60.f}, {1.f, 1.f, 1.f, 1.f}, "", 32.f);
    // AddButton puts an image on every button it makes, so the component is there to take the
    // sprite.
    feed.GetGameObject().GetComponent<engine::Image>()->SetSprite(SpriteNamed("BTN_Feed"));
    engine::GameObject& food = UiParts::Child(feed.GetGameObject(), "FoodImage", {-56.f, 0.f}, {44.f, 44.f});
    AddImage(food, {1.f, 1.f, 1.f, 1.f}).SetSprite(SpriteNamed("IMG_Food"));
    AddText(feed.GetGameObject(), "TXT_FoodAmount", {24.f, 0.f}, {110.f, 50.f}, 34.f);
    collection::BTN_Feed_Script& press = feed.GetGameObject().AddComponent<collection::BTN_Feed_Script>();
    press.m_parent = feed.GetGameObject();
    // A single burst of half a second that does not start by itself, so showing the card plays
    // nothing.
    engine::ParticleSettings crumbs;
    crumbs.duration = 0.5f;
    crumbs.loop = false;
    crumbs.playOnAwake = false;
    press.m_particleSystem01 =
        UiParts::Child(feed.GetGameObject(), "VFX_Feed", {0.f, 30.f}, {180.f, 120.f}).AddComponent<engine::ParticleSystem>(crumbs);
    // An unused slot stays out of sight until something switches its card on.
    object.SetActive(false);
    return card;
}

}  // namespace

MatchPopupController& WorldMapBuilder::BuildMatchPopup(engine::GameObject& canvasObject) {
    engine::GameObject& root = canvasObject.CreateChild("CNT_MatchPopup");
    shell::SceneTable::Stretch(root);
    engine::Canvas& canvas = root.AddComponent<engine::Canvas>();
    // The popup sorts on its own canvas, apart from the screen it covers. Such a nested canvas
    // needs its own raycaster, or the popup's buttons get no touches.
    canvas.SetOverrideSorting(true);
    canvas.SetSortingOrder(WorldMapBuilder::k_sortingOrder);
    root.AddComponent<engine::GraphicRaycaster>();
    // The shade fills the canvas and takes touches, so taps beside the panel do not reach the map
    // behind it.
    AddImage(root, k_shade, true);

    engine::GameObject& panel = UiParts::Child(root, "Panel", {0.f, -60.f}, {1000.f, 1500.f});
    AddImage(panel, k_panelColor);
    MatchPopupView& view = panel.AddComponent<MatchPopupView>();
    engine::GameObject& background = UiParts::Child(panel, "IMG_WorldBG", {0.f, 380.f}, {960.f, 660.f});
    view.m_worldBG = AddImage(background, {0.3f, 0.3f, 0.35f, 1.f});
    view.m_levelText = AddText(panel, "TXT_Level", {0.f, 670.f}, {700.f, 90.f}, 60.f);
    // Three slots at x -300, 0 and 300, each hidden at first, so a team with fewer enemies can
    // leave slots out.
    for (int i = 0; i < k_previewSlots; ++i) {
        engine::GameObject& slot = UiParts::Child(background, "CNT_Enemy_" + std::to_string(i + 1),
                                                  {-300.f + 300.f * static_cast<float>(i), -60.f}, {240.f, 300.f});
        PveAlien& preview = slot.AddComponent<PveAlien>();
        engine::GameObject& holder = UiParts::Child(slot, "CNT_Skeleton", {0.f, -20.f}, {220.f, 240.f});
        preview.m_alienTransform = holder;
        // Alpha 0 keeps the pose image invisible until its colour is changed; without that a plain
        // white box would show.
        preview.m_alienImage = AddImage(UiParts::Child(holder, "IMG_Pose", {0.f, 0.f}, {220.f, 240.f}), {1.f, 1.f, 1.f, 0.f});
        engine::GameObject& element = UiParts::Child(slot, "IMG_Element", {80.f, 120.f}, {64.f, 64.f});
        preview.m_elementImage = AddImage(element, {1.f, 1.f, 1.f, 1.f});
        for (const char* name : {"IMG_Element_Fire", "IMG_Element_Water", "IMG_Element_Plant", "IMG_Element_Light",
                                 "IMG_Element_Shadow"}) {
            preview.m_elements.push_back(SpriteNamed(name));
        }
        slot.SetActive(false);
        view.m_enemyTeam.emplace_back(preview);
    }
    engine::GameObject& stars = UiParts::Child(panel, "CNT_Stars", {-200.f, -10.f}, {300.f, 90.f});
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& star = UiParts::Child(stars, "IMG_Star_" + std::to_string(i + 1),
                                                  {-95.f + 95.f * static_cast<float>(i), 0.f}, {80.f, 80.f});
        AddImage(star, k_starColor).SetSprite(SpriteNamed("IMG_Star"));
        view.m_stars.emplace_back(star);
    }
    engine::GameObject& locked = UiParts::Child(panel, "IMG_ChestLocked", {200.f, -20.f}, {110.f, 100.f});
    AddImage(locked, {0.55f, 0.4f, 0.2f, 1.f}).SetSprite(SpriteNamed("IMG_Chest_Closed"));
    view.m_ChestLocked = locked;
    // Lies exactly over the closed chest and starts hidden, so the two must be switched together
    // for only one to show.
    engine::GameObject& unlocked = UiParts::Child(panel, "IMG_ChestUnlocked", {200.f, -20.f}, {110.f, 100.f});
    AddImage(unlocked, {0.9f, 0.75f, 0.3f, 1.f}).SetSprite(SpriteNamed("IMG_Chest_Open"));
    unlocked.SetActive(false);
    view.m_ChestUnlocked = unlocked;

    AddText(panel, "TXT_SquadPowerTitle", {-260.f, -110.f}, {300.f, 60.f}, 40.f, "POWER");
    view.m_squadPower = AddText(panel, "SquadPower", {-40.f, -110.f}, {200.f, 60.f}, 44.f);
    engine::GameObject& tabs = UiParts::Child(panel, "CNT_SquadTabs", {270.f, -110.f}, {330.f, 80.f});
    // Gathered here because the controller that owns the tabs is added only after the panel's
    // parts are made; the list is moved into it below.
    std::vector<engine::Ref<collection::SquadSelector>> squadTabs;
    for (int i = 0; i < k_squadTabs; ++i) {
        engine::Button& button = AddButton(tabs, "BTN_Squad_" + std::to_string(i + 1),
                                           {-110.f + 110.f * static_cast<float>(i), 0.f}, {100.f, 76.f},
                                           k_slotColor, std::to_string(i + 1), 44.f);
        collection::SquadSelector& tab = button.GetGameObject().AddComponent<collection::SquadSelector>();
        // Squad numbers start at 1 and match the digit on the tab.
        tab.m_squadNumber = i + 1;
        tab.m_button = button;
        engine::GameObject& selected = UiParts::Child(button.GetGameObject(), "IMG_Selected", {0.f, -32.f}, {90.f, 10.f});
        AddImage(selected, k_starColor);
        selected.SetActive(false);
        tab.m_selectedImage = selected;
        // Both markers share one place. The tabs start as not selected, so the squad in use still
        // has to be marked when the popup opens.
        engine::GameObject& idle = UiParts::Child(button.GetGameObject(), "IMG_NotSelected", {0.f, -32.f}, {90.f, 10.f});
        AddImage(idle, {0.1f, 0.1f, 0.15f, 1.f});
        tab.m_notSelectedImage = idle;
        squadTabs.emplace_back(tab);
    }
    engine::GameObject& grid = UiParts::Child(panel, "CNT_Squad", {0.f, -330.f}, {900.f, 320.f});
    for (int i = 0; i < k_squadSlots; ++i) view.m_upSquadControllers.emplace_back(BuildSquadCard(grid, i));

    // The controller sits on the root and the view on the panel, so the controller can show or
    // hide everything, shade included, through m_parent.
    MatchPopupController& popup = root.AddComponent<MatchPopupController>();
    popup.m_matchPopupView = view;
    popup.m_parent = root;
    popup.m_squadSelectors = std::move(squadTabs);
    popup.m_evolvePopup = collection::EvolvePopup::Template();
    popup.m_buyFoodPopup = economy::BuyFoodPopup::Template();
    // Made without a text because the button shows the energy icon and a lives label instead.
    engine::Button& play = AddButton(panel, "BTN_Play", {120.f, -620.f}, {460.f, 150.f}, k_playColor, "", 56.f);
    popup.m_playButton = play;
    engine::GameObject& energy = UiParts::Child(play.GetGameObject(), "IMG_Energy", {-110.f, 0.f}, {90.f, 90.f});
    popup.m_lifeImage = AddImage(energy, {1.f, 1.f, 1.f, 1.f});
    popup.m_normalLivesSprite = SpriteNamed("IMG_Energy");
    view.m_livesText = AddText(play.GetGameObject(), "TXT_Lives", {40.f, 0.f}, {200.f, 100.f}, 64.f);
    popup.m_closeButton = AddButton(panel, "BTN_Close", {430.f, 690.f}, {110.f, 110.f}, k_closeColor, "X", 64.f);
    engine::GameObject& foodCounter = UiParts::Child(panel, "CNT_Food", {-320.f, -620.f}, {240.f, 100.f});
    AddImage(foodCounter, k_slotColor);
    engine::GameObject& foodIcon = UiParts::Child(foodCounter, "IMG_Food", {-70.f, 0.f}, {70.f, 70.f});
    AddImage(foodIcon, {1.f, 1.f, 1.f, 1.f}).SetSprite(SpriteNamed("IMG_Food"));
    view.m_foodText = AddText(foodCounter, "TXT_Food", {35.f, 0.f}, {140.f, 70.f}, 44.f);

    // The popup has a top bar of its own, built after the panel so that it lies above it. The
    // refill popup is taken from this bar, so the bar must exist first.
    shell::TopBarManager& bar = shell::TopBarManager::Build(root);
    popup.m_topBar = bar;
    popup.m_refillEnergyPopup = bar.m_refillEnergyPopup;
    // Handed back closed; showing it is left to the code that opens a match.
    root.SetActive(false);
    return popup;
}

namespace {

// Zero without a Worlds table; the screen then has just the coming-soon card and no stage maps.
int WorldCount() {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return tables->Worlds.Has() ? static_cast<int>(tables->Worlds->size()) : 0;
}

}  // namespace

WorldScreen& WorldMapBuilder::Build(engine::GameObject& canvas) {
    engine::GameObject& screenObject = canvas.CreateChild("WorldScreen");
    shell::SceneTable::Stretch(screenObject);
    // Hooks wait for the references below.
    screenObject.SetActive(false);
    const int worlds = WorldCount();

    engine::GameObject& pager = UiParts::Child(screenObject, "CNT_Worlds", {0.f, 10.f}, {k_pageWidth, k_cardSize.y});
    // Invisible but open to touches, so a swipe that starts beside a card still turns the page.
    AddImage(pager, {1.f, 1.f, 1.f, 0.f}, true);
    engine::GameObject& cards = pager.CreateChild("Content");
    cards.UiRect().anchorMin = {0.f, 0.5f};
    cards.UiRect().anchorMax = {0.f, 0.5f};
    cards.UiRect().pivot = {0.f, 0.5f};
    // One page per world and one for the coming-soon card: 3 worlds give 4 * 1080 = 4320. The
    // snap's element count below must agree, or the last page could not be reached.
    cards.SetUiRectSize({k_pageWidth * static_cast<float>(worlds + 1), k_cardSize.y});
    engine::HorizontalScrollSnap& snap = pager.AddComponent<engine::HorizontalScrollSnap>();
    snap.SetContent(&cards);
    snap.SetPageWidth(k_pageWidth);
    snap.SetElementCount(worlds + 1);

    WorldScreen& screen = screenObject.AddComponent<WorldScreen>();
    screen.m_scrollSnap = snap;
    engine::Ref<WorldScreen> self(screen);
    for (int i = 1; i <= worlds + 1; ++i) {
        WorldItem& card = BuildCard(cards, i);
        // The listener carries no index: all cards call the same method, and the screen decides
        // which world to open. The Ref is checked at each tap in case the screen is gone.
        card.m_worldButton->OnClick().AddListener([self] {
            if (WorldScreen* world = self.Get()) world->LoadCurrentStage();
        });
        screen.m_worlds.emplace_back(card);
    }
    // Only real worlds get a map, so m_stagesScreen is one shorter than m_worlds. In both lists
    // world n stands at index n - 1.
    for (int world = 1; world <= worlds; ++world) screen.m_stagesScreen.emplace_back(BuildStageMap(screenObject, world));

    // The popup hangs from the canvas, not from the world screen, so hiding the screen does not
    // hide the popup with it.
    MatchPopupController& popup = BuildMatchPopup(canvas);
    if (MatchPopupView* view = popup.m_matchPopupView.Get()) {
        // The backgrounds are loaded once here and kept by the view.
        view->m_backgrounds = GameSceneBackgrounds::Load(canvas.GetEngine().Resources());
    }
    screen.m_matchPopup = popup;
    screenObject.SetActive(true);
    return screen;
}

}  // namespace modes
