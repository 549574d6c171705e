/*
 * Paints a draw list into a 32-bit SDL surface in software and remembers, for each pixel, the
 * object that last covered it. Render clears both buffers, sets the clip box and masks for one
 * item at a time and passes the item to the draw method for its kind. Those methods decide which
 * pixels are covered and leave clipping, colour mixing and id recording to Blend. IdAt then
 * answers from the id buffer until the next Render. Engine positions have y up while pixel rows
 * run down, so conversions subtract y from the surface height.
 */
#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/draw/DrawListBuilder.h"
#include "platform/sdl/SdlLibrary.h"

namespace platform {

namespace {

using engine::Color;
using engine::DrawItem;
using engine::PlaceholderShape;
using engine::Rect;
using engine::Vector2;

constexpr Color k_background{0.07f, 0.07f, 0.09f, 1.f};
// Font clamps sizes to this, which also limits the cache to 400 open fonts.
constexpr int k_maxFontPixels = 400;
constexpr float k_frameShade = 0.6f;  // the frame of a sliced image, as a share of its colour

// Rotates (u, v) a quarter turn so that fill origin `steps` becomes origin 0.
void Rotate(float& u, float& v, int steps) {
    // The mask keeps the count within 0 to 3. One step takes the top left corner (0, 1) to (0, 0),
    // so a corner fill starting there can be tested as one starting at the bottom left.
    for (int i = 0; i < (steps & 3); ++i) {
        const float nu = 1.f - v;
        v = u;
        u = nu;
    }
}

float Degrees(float y, float x) { return std::atan2(y, x) * 180.f / std::numbers::pi_v<float>; }

// fmod keeps the sign of its input, so a negative remainder is moved up by one turn: -90 becomes
// 270.
float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.f);
    return wrapped < 0.f ? wrapped + 360.f : wrapped;
}

// Whether the point (u, v) of the unit square survives the image's fill.
bool InFill(const DrawItem& item, float u, float v) {
    const float amount = item.fillAmount;
    // The two ends are settled before any geometry: a full image skips the angle work, and an
    // empty one loses even the pixels lying exactly on the starting edge.
    if (amount >= 1.f) return true;
    if (amount <= 0.f) return false;
    switch (item.fillMethod) {
        case engine::Image::FillMethod::Horizontal:
            // Origin 1 fills from the far side: with amount 0.25 it keeps u from 0.75 up, while
            // the other origin keeps u up to 0.25.
            return item.fillOrigin == 1 ? u >= 1.f - amount : u <= amount;
        case engine::Image::FillMethod::Vertical:
            return item.fillOrigin == 1 ? v >= 1.f - amount : v <= amount;
        case engine::Image::FillMethod::Radial90: {
            Rotate(u, v, item.fillOrigin);
            const float angle = Degrees(v, u);  // 0 along the bottom edge, 90 up the left
            // Clockwise starts at the left edge and sweeps down to the bottom one, so amount 0.5
            // keeps angles from 45 to 90; the other direction keeps 0 to 45.
            return (item.fillClockwise ? 90.f - angle : angle) <= amount * 90.f;
        }
        case engine::Image::FillMethod::Radial180: {
            Rotate(u, v, item.fillOrigin);
            // The pivot is the middle of the bottom edge, hence u is stretched to -1..1 while v
            // stays 0..1.
            const float angle = Degrees(v, 2.f * u - 1.f);  // 0 to the right, 180 to the left
            return (item.fillClockwise ? 180.f - angle : angle) <= amount * 180.f;
        }
        case engine::Image::FillMethod::Radial360: {
            Rotate(u, v, item.fillOrigin);
            const float angle = Degrees(2.f * v - 1.f, 2.f * u - 1.f);
            // Both forms measure the sweep from straight down, which is -90 degrees here.
            // Clockwise, the left side (180) gives -270, wrapped to 90, so amount 0.25 keeps the
            // quarter between bottom and left.
            const float swept = item.fillClockwise ? Wrap360(-90.f - angle) : Wrap360(angle + 90.f);
            return swept <= amount * 360.f;
        }
    }
    return true;
}

// Tests a point of the unit square against the shape's outline, in coordinates running from -1 to
// 1 around the centre. The square is stretched to the item's rectangle, so a circle here becomes
// an ellipse on a wide item.
bool InShape(PlaceholderShape shape, float u, float v) {
    const float x = 2.f * u - 1.f;
    const float y = 2.f * v - 1.f;
    switch (shape) {
        case PlaceholderShape::Rectangle:
            return true;
        case PlaceholderShape::Ellipse:
            return x * x + y * y <= 1.f;
        case PlaceholderShape::Ring: {
            const float r = x * x + y * y;
            // r is a squared radius, so 0.36 puts the hole's edge at 0.6 of the outer radius.
            return r <= 1.f && r >= 0.36f;
        }
        case PlaceholderShape::Diamond:
            return std::fabs(x) + std::fabs(y) <= 1.f;
        case PlaceholderShape::HorizontalBar:
            return std::fabs(y) <= 0.35f;
        case PlaceholderShape::VerticalBar:
            return std::fabs(x) <= 0.35f;
        case PlaceholderShape::Cross:
            return std::fabs(x) <= 0.3f || std::fabs(y) <= 0.3f;
        case PlaceholderShape::Star: {
            const float r = std::hypot(x, y);
            const float theta = std::atan2(x, y);  // a point straight up
            // The cosine's absolute value peaks every 72 degrees, giving five points that reach
            // radius 1. Halfway between them, at 36 degrees, it is cos(90) = 0 and the outline
            // falls back to 0.4. Cubing narrows the points.
            return r <= 0.4f + 0.6f * std::pow(std::fabs(std::cos(2.5f * theta)), 3.f);
        }
    }
    return true;
}

Uint8 Channel(float value) { return static_cast<Uint8>(std::clamp(value, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

// Returns null with error filled in when the libraries, the font engine or the font file cannot be
// used.
std::unique_ptr<SceneRenderer> SceneRenderer::Create(const SceneRendererOptions& options, std::string& error) {
    const SdlLibrary* sdl = SdlLibrary::Get(error);
    if (sdl == nullptr) return nullptr;
    std::unique_ptr<SceneRenderer> renderer(new SceneRenderer(*sdl));
    if (sdl->TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + sdl->SDL_GetError();
        return nullptr;
    }
    // Set only after TTF_Init succeeded, so the destructor of a half-built renderer does not call
    // TTF_Quit without a matching start.
    renderer->m_ttfStarted = true;
    renderer->m_fontFile = options.fontFile;
    // Opening one size now reports a bad font file here; later, DrawText would just leave the text
    // out. The font stays in the cache.
    if (renderer->Font(16) == nullptr) {
        error = "cannot open the font file " + options.fontFile + ": " + sdl->SDL_GetError();
        return nullptr;
    }
    return renderer;
}

SceneRenderer::~SceneRenderer() {
    // Fonts must be closed while the font library is still running, so this loop precedes
    // TTF_Quit.
    for (auto& [pixels, font] : m_fonts) {
        m_sdl.TTF_CloseFont(font);
    }
    if (m_ttfStarted) {
        m_sdl.TTF_Quit();
    }
}

// Returns the cached font for a pixel size, opening it on first use. The cache owns it, so callers
// must not close it. A failed open returns null and is not remembered, so the next call tries
// again.
TTF_Font* SceneRenderer::Font(int pixels) {
    pixels = std::clamp(pixels, 1, k_maxFontPixels);
    if (auto it = m_fonts.find(pixels); it != m_fonts.end()) {
        return it->second;
    }
    TTF_Font* font = m_sdl.TTF_OpenFont(m_fontFile.c_str(), pixels);
    if (font != nullptr) {
        m_fonts.emplace(pixels, font);
    }
    return font;
}

// Takes surface pixels with y counted from the top. The result is 0 outside the surface and where
// no item left an id.
int SceneRenderer::IdAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_ids[static_cast<std::size_t>(y) * m_width + x];
}

void SceneRenderer::Render(engine::Engine& engine, SDL_Surface* surface) {
    Render(engine::DrawListBuilder::Build(engine), surface);
}

void SceneRenderer::Render(const engine::DrawList& list, SDL_Surface* surface) {
    // Blend reads and writes whole Uint32 pixels, so other depths are refused. The ids of the
    // previous frame then stay as they were.
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        return;
    }
    m_target = surface;
    m_width = surface->w;
    m_height = surface->h;
    // Sized to this surface and zeroed, so no id survives from an earlier frame or another size.
    m_ids.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    m_sdl.SDL_FillRect(
        surface, nullptr,
        m_sdl.SDL_MapRGB(surface->format, Channel(k_background.r), Channel(k_background.g), Channel(k_background.b)));
    const bool locked = SDL_MUSTLOCK(surface) && m_sdl.SDL_LockSurface(surface) == 0;
    // List order is paint order: a later item covers earlier ones in both the colours and the ids.
    for (const DrawItem& item : list.items) {
        // Engine rectangles have y up; pixel rows go down.
        m_clipX0 = 0;
        m_clipY0 = 0;
        m_clipX1 = m_width;
        m_clipY1 = m_height;
        // The clip starts as the whole surface and is only ever narrowed, which is what keeps
        // Blend's writes inside the pixel and id buffers.
        if (item.clip) {
            const PixelBox box = ToPixels(*item.clip);
            m_clipX0 = std::max(m_clipX0, box.x0);
            m_clipX1 = std::min(m_clipX1, box.x1);
            m_clipY0 = std::max(m_clipY0, box.y0);
            m_clipY1 = std::min(m_clipY1, box.y1);
        }
        m_masks.clear();
        if (!item.masks.empty()) {
            // The clip narrows to the box around the masks' union; a pixel in
            // that box but in none of them is left out by Blend.
            PixelBox around{m_width, m_height, 0, 0};
            for (const Rect& mask : item.masks) {
                const PixelBox box = ToPixels(mask);
                // An empty mask adds nothing to the union. If all of them are empty, around keeps
                // its inverted start value, the clip becomes empty and the item is skipped below.
                if (box.x0 >= box.x1 || box.y0 >= box.y1) continue;
                m_masks.push_back(box);
                around = {std::min(around.x0, box.x0), std::min(around.y0, box.y0), std::max(around.x1, box.x1),
                          std::max(around.y1, box.y1)};
            }
            m_clipX0 = std::max(m_clipX0, around.x0);
            m_clipY0 = std::max(m_clipY0, around.y0);
            m_clipX1 = std::min(m_clipX1, around.x1);
            m_clipY1 = std::min(m_clipY1, around.y1);
            // With a single mask the clip box already equals it, so Blend's per-pixel test can be
            // dropped. With masks over columns 0-10 and 20-30 the box spans 0-30, and the list is
            // still needed to reject column 15.
            if (m_masks.size() == 1) m_masks.clear();
        }
        if (m_clipX0 >= m_clipX1 || m_clipY0 >= m_clipY1) continue;
        switch (item.kind) {
            case engine::DrawKind::Shape:
                DrawShape(item);
                break;
            case engine::DrawKind::Text:
                DrawText(item, item.textRect, item.text, static_cast<int>(std::lround(item.fontPixels)), item.alignment,
                         item.wrap, item.color);
                break;
            case engine::DrawKind::Line:
                DrawLine(item);
                break;
            case engine::DrawKind::Marker:
                DrawMarker(item);
                break;
        }
    }
    if (locked) m_sdl.SDL_UnlockSurface(surface);
    // The surface belongs to the caller, so no pointer to it is kept between frames.
    m_target = nullptr;
}

// Every pixel the rectangle touches, rows counted from the top.
SceneRenderer::PixelBox SceneRenderer::ToPixels(const Rect& rect) const {
    // Edges round outwards, and x1 and y1 are exclusive. On a surface 100 high, a rectangle from y
    // 10 to 30.5 covers rows floor(69.5) = 69 up to, but not including, 90.
    return {static_cast<int>(std::floor(rect.x)), static_cast<int>(std::floor(m_height - rect.Max().y)),
            static_cast<int>(std::ceil(rect.Max().x)), static_cast<int>(std::ceil(m_height - rect.y))};
}

// Mixes one pixel over what is already there. Coverage is the share of the pixel that is covered
// and scales the colour's alpha. Callers may pass positions off the surface, as the clip test
// comes before any memory access. Needs m_target, so it works only during Render.
void SceneRenderer::Blend(int x, int y, Color color, float coverage, int id) {
    if (x < m_clipX0 || y < m_clipY0 || x >= m_clipX1 || y >= m_clipY1) return;
    if (!m_masks.empty() && std::none_of(m_masks.begin(), m_masks.end(), [&](const PixelBox& box) {
            return x >= box.x0 && y >= box.y0 && x < box.x1 && y < box.y1;
        })) {
        return;
    }
    const float alpha = std::clamp(color.a * coverage, 0.f, 1.f);
    if (alpha <= 0.f) return;
    const SDL_PixelFormat& format = *m_target->format;
    Uint32& pixel = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(m_target->pixels) +
                                               static_cast<std::ptrdiff_t>(y) * m_target->pitch + x * 4);
    // Takes one 8-bit channel out of the pixel, mixes it as source over destination and shifts it
    // back into place. White at alpha 0.5 over black gives 128.
    const auto mix = [&](Uint32 mask, Uint8 shift, float source) {
        const float destination = static_cast<float>((pixel & mask) >> shift) / 255.f;
        return static_cast<Uint32>(Channel(source * alpha + destination * (1.f - alpha))) << shift;
    };
    // Every channel is read from the old pixel before the assignment; adding Amask leaves the
    // result opaque.
    pixel = mix(format.Rmask, format.Rshift, color.r) | mix(format.Gmask, format.Gshift, color.g) |
            mix(format.Bmask, format.Bshift, color.b) | format.Amask;
    // Faint glyph edges tint the pixel but leave its id to whatever lies beneath.
    if (coverage >= 0.5f) {
        m_ids[static_cast<std::size_t>(y) * m_width + x] = id;
    }
}

void SceneRenderer::DrawShape(const DrawItem& item) {
    // Pixels are mapped back into the item's own rectangle, so rotation and scaling leave no gaps.
    // A transform without an inverse has collapsed the shape to no area, and there is nothing to
    // draw.
    const std::optional<engine::Affine2> inverse = item.transform.Inverse();
    if (!inverse || item.local.width <= 0.f || item.local.height <= 0.f) return;
    const Rect bounds = item.transform.Bounds(item.local);
    const int x0 = std::max(m_clipX0, static_cast<int>(std::floor(bounds.x)));
    const int x1 = std::min(m_clipX1, static_cast<int>(std::ceil(bounds.Max().x)));
    const int y0 = std::max(m_clipY0, static_cast<int>(std::floor(m_height - bounds.Max().y)));
    const int y1 = std::min(m_clipY1, static_cast<int>(std::ceil(m_height - bounds.y)));
    // Three pixels of frame on a sliced image, whatever its scale.
    const float frameU = bounds.width > 0.f ? 3.f / bounds.width : 0.f;
    // Expressed as a share of the bounds to compare with u and v: at 60 pixels wide, the frame
    // takes u below 0.05 and above 0.95.
    const float frameV = bounds.height > 0.f ? 3.f / bounds.height : 0.f;
    const Color frame{item.color.r * k_frameShade, item.color.g * k_frameShade, item.color.b * k_frameShade, item.color.a};
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            // Samples the pixel's centre, with y flipped back to the engine's direction before the
            // inverse is applied.
            const Vector2 local = inverse->Apply({x + 0.5f, m_height - (y + 0.5f)});
            const float u = (local.x - item.local.x) / item.local.width;
            const float v = (local.y - item.local.y) / item.local.height;
            if (u < 0.f || u > 1.f || v < 0.f || v > 1.f || !InShape(item.shape, u, v)) continue;
            if (item.filled && !InFill(item, u, v)) continue;
            const bool onFrame = item.sliced && (u < frameU || u > 1.f - frameU || v < frameV || v > 1.f - frameV);
            Blend(x, y, onFrame ? frame : item.color, 1.f, item.objectId);
        }
    }
    if (!item.caption.empty() && bounds.width >= k_captionMinWidth && bounds.height >= k_captionMinHeight) {
        // Along the lower edge, in black or white, whichever stands out from the shape.
        const float luminance = 0.299f * item.color.r + 0.587f * item.color.g + 0.114f * item.color.b;
        // Yellow has luminance 0.886 and gets black ink; pure blue has 0.114 and gets white.
        const Color ink = luminance > 0.5f ? Color{0.f, 0.f, 0.f, 1.f} : Color{1.f, 1.f, 1.f, 1.f};
        // Built from the bounding box, so the caption stays upright on a rotated shape. With y up,
        // bounds.y is the lower edge; the strip sits 2 pixels above it and 4 in from each side.
        const Rect strip{bounds.x + 4.f, bounds.y + 2.f, bounds.width - 8.f, k_captionPixels * 1.5f};
        DrawText(item, strip, item.caption, k_captionPixels, engine::TextAlignment::Bottom, false, ink);
    }
}

// Renders text to a temporary surface and blends its alpha into the box in the given colour. The
// item supplies only the object id, so its transform does not turn the text.
void SceneRenderer::DrawText(const DrawItem& item, const Rect& box, const std::string& text, int pixels,
                             engine::TextAlignment alignment, bool wrap, Color color) {
    if (text.empty() || pixels <= 0 || box.width < 1.f || box.height < 1.f) return;
    TTF_Font* font = Font(pixels);
    if (font == nullptr) return;
    // Relies on the enum running left to right, then top to bottom: value 5 gives column 2 and row
    // 1, right and middle.
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;     // 0 top, 1 middle, 2 bottom
    // Alignment is stored in the font, which the cache shares between items, so it is set before
    // each rendering.
    m_sdl.TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                        : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                      : TTF_WRAPPED_ALIGN_RIGHT);
    // Only the glyphs' alpha is used, as coverage; the real colour is applied in Blend.
    const SDL_Color white{255, 255, 255, 255};
    // A length of 0 makes the library break lines only at newlines.
    const Uint32 wrapLength = wrap ? static_cast<Uint32>(std::max(1.f, box.width)) : 0u;
    SDL_Surface* rendered = m_sdl.TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, wrapLength);
    if (rendered == nullptr) return;
    // This packed format has alpha in the top byte of each Uint32 on any machine, which the shift
    // by 24 below depends on.
    SDL_Surface* glyphs = m_sdl.SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    m_sdl.SDL_FreeSurface(rendered);
    if (glyphs == nullptr) return;

    const int boxLeft = static_cast<int>(std::lround(box.x));
    const int boxTop = static_cast<int>(std::lround(m_height - box.Max().y));
    const int boxWidth = static_cast<int>(std::lround(box.width));
    const int boxHeight = static_cast<int>(std::lround(box.height));
    // In a box 100 wide, text 40 wide starts at offset 30 when centred and 60 when right-aligned.
    // Text wider than the box gets a negative offset there, and the clip cuts off what sticks out.
    const int left = boxLeft + (column == 0 ? 0 : column == 1 ? (boxWidth - glyphs->w) / 2 : boxWidth - glyphs->w);
    const int top = boxTop + (row == 0 ? 0 : row == 1 ? (boxHeight - glyphs->h) / 2 : boxHeight - glyphs->h);
    // The text is clipped to its own rectangle as well as to the masks.
    const int saved[4] = {m_clipX0, m_clipY0, m_clipX1, m_clipY1};
    m_clipX0 = std::max(m_clipX0, boxLeft);
    m_clipY0 = std::max(m_clipY0, boxTop);
    m_clipX1 = std::min(m_clipX1, boxLeft + boxWidth);
    m_clipY1 = std::min(m_clipY1, boxTop + boxHeight);
    m_sdl.SDL_LockSurface(glyphs);
    for (int y = 0; y < glyphs->h; ++y) {
        const auto* line = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(glyphs->pixels) +
                                                           static_cast<std::ptrdiff_t>(y) * glyphs->pitch);
        for (int x = 0; x < glyphs->w; ++x) {
            const float coverage = static_cast<float>(line[x] >> 24) / 255.f;
            if (coverage > 0.f) Blend(left + x, top + y, color, coverage, item.objectId);
        }
    }
    m_sdl.SDL_UnlockSurface(glyphs);
    m_sdl.SDL_FreeSurface(glyphs);
    // The early returns all come before the clip is narrowed, so each change is undone here and
    // the item's own clip holds again for the caller.
    m_clipX0 = saved[0];
    m_clipY0 = saved[1];
    m_clipX1 = saved[2];
    m_clipY1 = saved[3];
}

// Paints each segment as the pixels whose centres lie within half the width of it. Fewer than two
// points draw nothing.
void SceneRenderer::DrawLine(const DrawItem& item) {
    const float half = item.width * 0.5f;
    for (std::size_t i = 1; i < item.points.size(); ++i) {
        // In pixel space: y flipped.
        const Vector2 a{item.points[i - 1].x, m_height - item.points[i - 1].y};
        const Vector2 b{item.points[i].x, m_height - item.points[i].y};
        const Vector2 ab = b - a;
        const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
        // The segment's box is widened by half the width so that thick edges and ends are not cut
        // off.
        const int x0 = std::max(m_clipX0, static_cast<int>(std::floor(std::min(a.x, b.x) - half)));
        const int x1 = std::min(m_clipX1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half)));
        const int y0 = std::max(m_clipY0, static_cast<int>(std::floor(std::min(a.y, b.y) - half)));
        const int y1 = std::min(m_clipY1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half)));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const Vector2 p{x + 0.5f - a.x, y + 0.5f - a.y};
                // t is the nearest point's position along the segment. Clamping it rounds the
                // ends: for a segment from 0 to 10 of width 6, a centre 2 past the end and 0.5
                // aside gives 4.25 <= 9 and is painted. Equal endpoints would divide by zero, so t
                // is 0 and a disc results.
                const float t = lengthSquared > 0.f ? std::clamp((p.x * ab.x + p.y * ab.y) / lengthSquared, 0.f, 1.f) : 0.f;
                const float dx = p.x - ab.x * t;
                const float dy = p.y - ab.y * t;
                if (dx * dx + dy * dy <= half * half) Blend(x, y, item.color, 1.f, item.objectId);
            }
        }
    }
}

// Draws a diagonal cross centred on the first point; further points are ignored.
void SceneRenderer::DrawMarker(const DrawItem& item) {
    if (item.points.empty()) return;
    const int cx = static_cast<int>(std::floor(item.points[0].x));
    const int cy = static_cast<int>(std::floor(m_height - item.points[0].y));
    // Truncated to whole pixels: width 10 reaches 5 columns to each side, 11 in total.
    const int reach = static_cast<int>(item.width * 0.5f);
    for (int d = -reach; d <= reach; ++d) {
        // Three stacked pixels per column thicken both diagonals. Positions past an edge need no
        // check here, since Blend drops them.
        for (int t = -1; t <= 1; ++t) {
            Blend(cx + d, cy + d + t, item.color, 1.f, item.objectId);
            Blend(cx + d, cy - d + t, item.color, 1.f, item.objectId);
        }
    }
}

}  // namespace platform
