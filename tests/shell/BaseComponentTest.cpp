/*
 * Checks which declared fields a component lets go of when it is destroyed. A Holder declares one
 * field of each interesting kind through DeclareAssetFields, and the fields live in a shared
 * struct that the fixture still owns after the component is gone. Each test fills the struct,
 * destroys a holder and looks at what was emptied. The declared type decides for single
 * references, the first element for lists and dictionaries.
 */
#include "shell/BaseComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "backend/PropsChecker.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Label.h"
#include "json/OrderedMap.h"
#include "logging/Logger.h"
#include "shell/BackButtonManager.h"
#include "shell/SystemConsoleRedirector.h"

namespace shell {
namespace {

using SpriteOrText = std::variant<std::string, std::shared_ptr<engine::Sprite>>;

// Adds nothing to Texture but a type of its own, which is enough for a field declared with it to
// be kept.
class RenderTexture : public engine::Texture {
public:
    using engine::Texture::Texture;
};

class FancyImage : public engine::Image {};

// Stands two steps below the component type, with BaseComponent between them, so a field declared
// with it is kept.
class PanelView : public BaseComponent {};

// Direct subclasses of the engine's component type that nobody registered.
class Spinner : public engine::Component {};

// A container whose clear fails, like a read-only collection.
struct ReadOnlyList {
    // Has to start with a sprite: that makes the list one to be cleared, so the walk gets as far
    // as the clear that throws.
    std::vector<std::shared_ptr<engine::Sprite>> items;
    auto begin() const { return items.begin(); }
    bool empty() const { return items.empty(); }
    void clear() { throw std::logic_error("Collection is read-only."); }
};

// The fields outlive the component, so a test can look at them after the destroy.
struct HolderFields {
    std::shared_ptr<engine::Sprite> sprite;
    std::shared_ptr<engine::Texture> texture;
    std::shared_ptr<RenderTexture> renderTexture;
    engine::Ref<engine::GameObject> object;
    engine::Ref<engine::Image> image;
    engine::Ref<FancyImage> fancyImage;
    engine::Ref<BaseComponent> base;
    engine::Ref<PanelView> panel;
    engine::Ref<BackButtonManager> backButtons;
    engine::Ref<backend::PropsChecker> checker;
    engine::Ref<Spinner> spinner;
    engine::Ref<engine::Graphic> graphic;  // several direct bases, the component type among them
    engine::Ref<engine::Label> label;      // a Graphic, two steps below the component type
    engine::Ref<engine::Component> component;
    // These containers differ in what comes first. A leading sprite or image gets the whole
    // container cleared, with the strings or empty entries behind it, while a leading string or
    // null keeps it whole, even with a sprite further back.
    std::vector<SpriteOrText> spriteFirst;
    std::vector<SpriteOrText> textFirst;
    std::vector<engine::Ref<engine::GameObject>> nullFirst;
    json::OrderedMap<std::string, engine::Ref<engine::Image>> imageFirst;
    json::OrderedMap<std::string, std::shared_ptr<engine::Sprite>> nullValueFirst;
    ReadOnlyList readOnly;
    bool throwInTheMiddle = false;
};

class Holder : public BaseComponent {
public:
    explicit Holder(std::shared_ptr<HolderFields> fields) : m_fields(std::move(fields)) {}

protected:
    // The order of the calls matters, because a failure ends the walk: fields declared before it
    // are already cleared and those after it are untouched.
    void DeclareAssetFields(AssetFields& fields) override {
        HolderFields& f = *m_fields;
        fields.Reference(f.sprite);
        fields.Reference(f.object);
        // Placed after the sprite and the object but before the texture, so the failure test has a
        // field to look at on each side.
        if (f.throwInTheMiddle) {
            fields.List(f.readOnly);
        }
        fields.Reference(f.texture);
        fields.Reference(f.renderTexture);
        fields.Reference(f.image);
        fields.Reference(f.fancyImage);
        fields.Reference(f.base);
        fields.Reference(f.panel);
        fields.Reference(f.backButtons);
        fields.Reference(f.checker);
        fields.Reference(f.spinner);
        fields.Reference(f.graphic);
        fields.Reference(f.label);
        fields.Reference(f.component);
        fields.List(f.spriteFirst);
        fields.List(f.textFirst);
        fields.List(f.nullFirst);
        fields.Dictionary(f.imageFirst);
        fields.Dictionary(f.nullValueFirst);
    }

    std::shared_ptr<HolderFields> m_fields;
};

// Declares the same fields but handles its own destroy, so nothing is cleared.
class SelfCleaningHolder : public Holder {
public:
    using Holder::Holder;

protected:
    // Does not call the base handler, and that handler is what walks the declared fields.
    void OnDestroy() override {}
};

class BaseComponentTest : public ::testing::Test {
protected:
    BaseComponentTest() {
        engine::GameObject& other = m_harness->CreateObject("Other");
        m_fields->sprite = m_sprite;
        m_fields->texture = m_texture;
        m_fields->renderTexture = std::make_shared<RenderTexture>("target", 8, 8);
        m_fields->object = other;
        m_fields->image = other.AddComponent<engine::Image>();
        m_fields->fancyImage = other.AddComponent<FancyImage>();
        PanelView& panel = other.AddComponent<PanelView>();
        // The same PanelView goes into two fields, once as its base type and once as itself. The
        // first is cleared and the second kept, so the field's declared type counts, not the
        // object's real one.
        m_fields->base = engine::Ref<BaseComponent>(panel);
        m_fields->panel = panel;
        m_fields->backButtons = other.AddComponent<BackButtonManager>();
        m_fields->checker = other.AddComponent<backend::PropsChecker>();
        m_fields->spinner = other.AddComponent<Spinner>();
        engine::Label& label = other.CreateChild("Caption").AddComponent<engine::Label>();
        m_fields->graphic = engine::Ref<engine::Graphic>(label);
        m_fields->label = label;
        m_fields->component = engine::Ref<engine::Component>(label);
        m_fields->spriteFirst = {m_sprite, std::string("a"), std::string("b")};
        m_fields->textFirst = {std::string("a"), m_sprite};
        m_fields->nullFirst = {engine::Ref<engine::GameObject>(), m_fields->object};
        // The map keeps insertion order, so the entry named first is the one that decides.
        m_fields->imageFirst = {{"first", m_fields->image}, {"second", {}}};
        m_fields->nullValueFirst = {{"first", nullptr}, {"second", m_sprite}};
        m_fields->readOnly.items = {m_sprite};
    }
    // The console redirection outlives a single test, so it is undone here even for tests that
    // never set it.
    ~BaseComponentTest() override { SystemConsoleRedirector::ResetForTests(); }

    template <class Component>
    void DestroyHolder() {
        engine::GameObject& object = m_harness->CreateObject("Holder");
        object.AddComponent<Component>(m_fields);
        // The step after the destroy lets the engine carry it out before the caller looks at the
        // fields.
        m_harness->Destroy(&object);
        m_harness.Step();
    }

    engine::TestHarness m_harness;
    std::shared_ptr<engine::Texture> m_texture = std::make_shared<engine::Texture>("atlas", 64, 64);
    std::shared_ptr<engine::Sprite> m_sprite = std::make_shared<engine::Sprite>("orb", m_texture, engine::Rect{});
    std::shared_ptr<HolderFields> m_fields = std::make_shared<HolderFields>();
};

// Only the holder is destroyed. The Other object and its components live on, so an empty Ref here
// was cleared by the walk and did not go false because its target died.
TEST_F(BaseComponentTest, DestroyDropsExactlyTheDeclaredAssetKinds) {
    DestroyHolder<Holder>();
    const HolderFields& f = *m_fields;

    EXPECT_EQ(f.sprite, nullptr);
    EXPECT_EQ(f.texture, nullptr);
    EXPECT_FALSE(f.object);
    EXPECT_FALSE(f.image);
    EXPECT_FALSE(f.base) << "declared exactly as the direct component subclass";
    EXPECT_FALSE(f.backButtons) << "a direct component subclass of the shell";
    EXPECT_FALSE(f.checker) << "a direct component subclass of another folder";
    EXPECT_FALSE(f.spinner) << "a direct component subclass nobody registered";
    EXPECT_FALSE(f.graphic) << "one of several direct bases is the component type";
    EXPECT_TRUE(f.spriteFirst.empty());
    EXPECT_TRUE(f.imageFirst.empty());

    // From here on the fields must survive: types derived from the listed ones, the bare component
    // type, and containers whose first entry does not qualify.
    EXPECT_NE(f.renderTexture, nullptr) << "texture subclass";
    EXPECT_TRUE(f.fancyImage) << "image subclass";
    EXPECT_TRUE(f.panel) << "declared as a subclass of BaseComponent";
    EXPECT_TRUE(f.label) << "two steps below the component type";
    EXPECT_TRUE(f.component) << "the component type itself";
    EXPECT_EQ(f.textFirst.size(), 2u);
    EXPECT_EQ(f.nullFirst.size(), 2u);
    EXPECT_EQ(f.nullValueFirst.size(), 2u);
}

TEST_F(BaseComponentTest, OwnDestroyHandlerKeepsEverything) {
    DestroyHolder<SelfCleaningHolder>();
    const HolderFields& f = *m_fields;
    EXPECT_NE(f.sprite, nullptr);
    EXPECT_NE(f.texture, nullptr);
    EXPECT_TRUE(f.object);
    EXPECT_TRUE(f.base);
    EXPECT_TRUE(f.backButtons);
    EXPECT_EQ(f.spriteFirst.size(), 3u);
    EXPECT_EQ(f.imageFirst.size(), 2u);
}

TEST_F(BaseComponentTest, FailureStopsTheWalkAndGoesToTheConsole) {
    logging::ScopedLogCapture log;
    // The failure is reported through the console, so the redirection must be in place before the
    // destroy for the capture to see it.
    SystemConsoleRedirector::Redirect();
    m_fields->throwInTheMiddle = true;

    DestroyHolder<Holder>();

    EXPECT_EQ(m_fields->sprite, nullptr) << "declared before the failing field";
    EXPECT_NE(m_fields->texture, nullptr) << "declared after it";
    // The exception does not leave the destroy. It becomes two lines, one naming the component's
    // class and one with the exception's own text.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Exception in Base destructor Holder", "Collection is read-only."}));
}

}  // namespace
}  // namespace shell
