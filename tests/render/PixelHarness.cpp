/*
 * Draws the engine's interface into an SDL surface in memory and decides from the pixels whether
 * buttons and labels can really be seen. Render fills three things that belong together: the draw
 * list, the surface, and an id buffer naming the object behind each pixel. The checks read these,
 * so Render has to run before them and again after a change to the scene. Screen points count y
 * from the bottom while pixel rows count from the top, hence the repeated "height minus y".
 */
#include "render/PixelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/draw/DrawListBuilder.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiGeometry.h"
#include "platform/sdl/PngWriter.h"
#include "platform/sdl/SdlLibrary.h"

namespace render {

namespace {

// Walks the objects until the id matches; the visitor returns false at that point to end the walk.
// Gives null when no object has the id, for example when it has gone since the frame was drawn.
engine::GameObject* FindById(engine::Engine& engine, int id) {
    engine::GameObject* found = nullptr;
    engine.VisitObjects(true, [&](engine::GameObject& object) {
        if (object.InstanceId() == id) found = &object;
        return found == nullptr;
    });
    return found;
}

// Turns each channel into 0 to 255 before comparing, so 0.16 becomes 41, and allows
// k_colorTolerance either way. Alpha is ignored.
bool Near(const PixelHarness::Rgb& pixel, const engine::Color& color) {
    const auto close = [](int channel, float value) {
        return std::abs(channel - static_cast<int>(std::lround(std::clamp(value, 0.f, 1.f) * 255.f))) <= PixelHarness::k_colorTolerance;
    };
    return close(pixel.r, color.r) && close(pixel.g, color.g) && close(pixel.b, color.b);
}

}  // namespace

PixelHarness::PixelHarness(engine::Engine& engine, int width, int height) : m_engine(engine) {
    // Screen and surface get the same size, which lets screen points and pixels be converted with
    // a flip of y alone.
    engine::Screen::Of(engine).SetResolution(width, height);
    std::string error;
    m_renderer = platform::SceneRenderer::Create({}, error);
    if (!m_renderer) {
        ADD_FAILURE() << "the renderer did not start: " << error;
        // A constructor has no result to report with, and the other methods use the renderer
        // unchecked, so the process ends here.
        std::abort();
    }
    m_sdl = platform::SdlLibrary::Get(error);  // the renderer has loaded it
    // Four bytes per pixel; PixelAt counts on that when it steps through a row. The harness owns
    // the surface and frees it in its destructor.
    m_surface = m_sdl->SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
}

PixelHarness::~PixelHarness() { m_sdl->SDL_FreeSurface(m_surface); }

void PixelHarness::Render() {
    // Layout is brought up to date before the list is built, otherwise the frame would show
    // positions from before the latest change.
    engine::Canvas::ForceUpdateCanvases(m_engine);
    m_list = engine::DrawListBuilder::Build(m_engine);
    m_renderer->Render(m_list, m_surface);
}

PixelHarness::Rgb PixelHarness::PixelAt(int x, int y) const {
    // A point outside the frame gives a default pixel, so callers need not check the edges.
    if (x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return {};
    // Rows are stepped by pitch and not by width times four, as SDL may pad them.
    const Uint32 pixel = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_surface->pixels) +
                                                          static_cast<std::ptrdiff_t>(y) * m_surface->pitch + x * 4);
    Uint8 r = 0, g = 0, b = 0;
    m_sdl->SDL_GetRGB(pixel, m_surface->format, &r, &g, &b);
    return {r, g, b};
}

// Pixels lie row by row, so (x, y) is at y * width + x. It is a copy and stays valid when the
// surface is drawn again.
std::vector<PixelHarness::Rgb> PixelHarness::Snapshot() const {
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(m_surface->w) * m_surface->h);
    for (int y = 0; y < m_surface->h; ++y) {
        for (int x = 0; x < m_surface->w; ++x) pixels.push_back(PixelAt(x, y));
    }
    return pixels;
}

std::size_t PixelHarness::ColorCount() const {
    std::set<int> colors;
    // Packs the channels into one number, so (1, 2, 3) becomes 0x010203. A frame of a single flat
    // colour counts as 1.
    for (const Rgb& p : Snapshot()) colors.insert((p.r << 16) | (p.g << 8) | p.b);
    return colors.size();
}

// Climbs the parents from the object with this id, so an icon or text inside a button counts as
// the button. Id 0 means no object drew there.
bool PixelHarness::IsSelfOrDescendant(int id, const engine::GameObject& ancestor) const {
    if (id == 0) return false;
    for (const engine::GameObject* object = FindById(m_engine, id); object != nullptr; object = object->Parent()) {
        if (object == &ancestor) return true;
    }
    return false;
}

bool PixelHarness::Shows(const engine::GameObject& object) const {
    std::set<int> checked;
    for (int id : m_renderer->IdBuffer()) {
        // Each id is looked up once, however many pixels carry it; the search through the tree
        // would be far too slow per pixel.
        if (id == 0 || !checked.insert(id).second) continue;
        if (IsSelfOrDescendant(id, object)) return true;
    }
    return false;
}

// Looks for one pixel per button that shows the button and where a raycast also meets it first. An
// empty result means every interactable button passed.
std::vector<std::string> PixelHarness::CheckButtons() {
    std::vector<std::string> problems;
    const int height = m_surface->h;
    for (engine::Button* button : m_engine.FindObjectsOfType<engine::Button>()) {
        if (!button->IsInteractable()) continue;
        const engine::GameObject& object = button->GetGameObject();
        const engine::Rect local = object.LocalUiRect();
        bool reachable = false;
        // A grid over the rectangle, in the object's own space, so rotated buttons are sampled inside.
        constexpr int k_steps = 9;
        for (int i = 0; i < k_steps * k_steps && !reachable; ++i) {
            // Samples the middle of each of 81 cells: i = 40 is column 4, row 4, and 4.5 / 9 is
            // the exact centre. The loop ends at the first point that works.
            const engine::Vector2 at{local.x + local.width * ((i % k_steps) + 0.5f) / k_steps,
                                     local.y + local.height * ((i / k_steps) + 0.5f) / k_steps};
            const std::optional<engine::Vector2> screen = engine::UiGeometry::LocalToScreenPoint(object, at);
            // Without a screen position the button stays unreachable and is reported.
            if (!screen) break;
            const int px = static_cast<int>(std::floor(screen->x));
            // With a height of 960, a y of 160.25 falls in row 799.
            const int py = static_cast<int>(std::floor(height - screen->y));
            if (!IsSelfOrDescendant(IdAt(px, py), object)) continue;
            // Goes back from the pixel to its centre, row 799 giving 160.5, so that sight and hit
            // are tested at the same spot.
            const engine::Vector2 centre{px + 0.5f, height - (py + 0.5f)};
            const std::vector<engine::RaycastResult> hits = engine::EventSystem::RaycastAll(m_engine, centre);
            reachable = !hits.empty() && hits.front().gameObject && IsSelfOrDescendant(hits.front().gameObject->InstanceId(), object);
        }
        if (!reachable) problems.push_back("button " + object.Path() + " cannot be both seen and hit");
    }
    return problems;
}

// Judges each drawn text by drawing the frame again without its label and counting the pixels that
// made a difference. Costs one extra render per label tested.
std::vector<std::string> PixelHarness::CheckLabels() {
    std::vector<std::string> problems;
    // List, pixels and ids are copied because the renders inside the loop replace those of the
    // harness.
    const engine::DrawList list = m_list;
    const std::vector<Rgb> shown = Snapshot();
    const int width = m_surface->w;
    const int height = m_surface->h;
    // The last place in the list each object draws at: what lies above a label.
    std::unordered_map<int, std::size_t> lastDrawn;
    for (std::size_t i = 0; i < list.items.size(); ++i) lastDrawn[list.items[i].objectId] = i;
    const std::vector<int> ids = m_renderer->IdBuffer();
    for (std::size_t index = 0; index < list.items.size(); ++index) {
        const engine::DrawItem& item = list.items[index];
        if (item.kind != engine::DrawKind::Text) continue;
        // Also skips empty text, for which all_of is true. The unsigned char keeps bytes of UTF-8
        // letters valid for isspace.
        if (std::all_of(item.text.begin(), item.text.end(), [](unsigned char c) { return std::isspace(c); })) continue;
        engine::GameObject* object = FindById(m_engine, item.objectId);
        engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
        if (label == nullptr) continue;
        engine::Rect area = item.textRect;
        // A collapsed rectangle is reported at once, unlike one that is clipped away, which is
        // skipped further down.
        if (area.width < 1.f || area.height < 1.f) {
            problems.push_back("label " + object->Path() + " (\"" + item.text + "\") has no room to show in");
            continue;
        }
        if (item.clip) {
            // Cuts the rectangle down to the clip: 10 to 110 within 50 to 80 leaves x 50, width
            // 30. Without an overlap the size becomes 0, not negative.
            const float x0 = std::max(area.x, item.clip->x), y0 = std::max(area.y, item.clip->y);
            const float x1 = std::min(area.Max().x, item.clip->Max().x), y1 = std::min(area.Max().y, item.clip->Max().y);
            area = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
        }
        const int px0 = std::max(0, static_cast<int>(std::floor(area.x)));
        const int px1 = std::min(width, static_cast<int>(std::ceil(area.Max().x)));
        // The upper edge gives the first row: y 160 and height 40 in a frame of 960 cover rows 760
        // up to, but not including, 800. Rounding goes outwards so that partly covered pixels
        // count.
        const int py0 = std::max(0, static_cast<int>(std::floor(height - area.Max().y)));
        const int py1 = std::min(height, static_cast<int>(std::ceil(height - area.y)));
        if (px0 >= px1 || py0 >= py1) continue;  // clipped away
        // Wholly covered: no pixel of its own left, most of its rectangle drawn by things above it.
        int own = 0, above = 0;
        for (int y = py0; y < py1; ++y) {
            for (int x = px0; x < px1; ++x) {
                const int id = ids[static_cast<std::size_t>(y) * width + x];
                if (id == item.objectId) ++own;
                // Counts pixels of objects whose last item comes later in the list than this text.
                if (auto it = lastDrawn.find(id); id != 0 && it != lastDrawn.end() && it->second > index) ++above;
            }
        }
        // Nine tenths in whole numbers: a 100 by 20 rectangle needs at least 1800 covered pixels.
        // Such a label lies under something else, like a popup, and is passed over.
        if (own == 0 && above * 10 >= (px1 - px0) * (py1 - py0) * 9) continue;

        label->SetEnabled(false);
        Render();
        // Switched back on straight after the render, so the next label is judged with this one in
        // place.
        label->SetEnabled(true);
        const bool opaque = item.color.a >= 0.99f;
        int count = 0;
        for (int y = py0; y < py1; ++y) {
            for (int x = px0; x < px1; ++x) {
                const Rgb with = shown[static_cast<std::size_t>(y) * width + x];
                const Rgb without = PixelAt(x, y);
                // Opaque text must bring its own colour to a pixel that lacked it, so white on
                // white counts nothing. Translucent text blends with what is behind it, so there
                // any change counts.
                if (opaque ? Near(with, item.color) && !Near(without, item.color) : !(with == without)) ++count;
            }
        }
        if (count < k_minLabelPixels) {
            problems.push_back("label " + object->Path() + " (\"" + item.text + "\") does not show: " +
                               std::to_string(count) + " pixels of its colour");
        }
    }
    // The last render in the loop lacked a label; this one makes surface, list and ids complete
    // again for whoever reads them next.
    Render();
    return problems;
}

// Writes the last rendered frame below the current working directory. A failed write marks the
// test as failed but does not stop it, and the path is returned either way.
std::string PixelHarness::SavePng(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::current_path() / "render-frames";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    const std::string error = platform::SavePng(m_surface, path);
    EXPECT_EQ(error, "") << path;
    return path;
}

}  // namespace render
