#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/LiveLabels.h"

namespace engine {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The rich-text label: UTF-8 text with inline tags ("<b>", "<color=#fff>",
// "<size=30>", "<br>"), a font size, a colour, an alignment and a font material
// (outline, underlay and other look properties such as "_OutlineColor" and
// "_UnderlayColor").
//
// Headless there is no font, so sizes for the layout pass come from fixed
// metrics: every character advances half the font size (a full one for wide
// CJK characters), a line is LineHeight() tall, and tags take no room.
class Label : public Graphic {
public:
    Label() = default;
    Label(const Label&) = default;
    Label& operator=(const Label&) = delete;
    ~Label() override;

    static constexpr float k_advancePerFontSize = 0.5f;
    static constexpr float k_lineHeightPerFontSize = 1.2f;

    const std::string& Text() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    float FontSize() const { return m_fontSize; }
    void SetFontSize(float size) { m_fontSize = size; }
    TextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TextAlignment alignment) { m_alignment = alignment; }
    bool RichText() const { return m_richText; }
    void SetRichText(bool rich) { m_richText = rich; }
    bool WordWrapping() const { return m_wordWrapping; }
    void SetWordWrapping(bool wrap) { m_wordWrapping = wrap; }
    // Extra space between lines, in font-size units (0 = none).
    float LineSpacing() const { return m_lineSpacing; }
    void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }

    // The font material (the graphic's material under its text name).
    const std::shared_ptr<Material>& FontSharedMaterial() const { return SharedMaterial(); }
    void SetFontMaterial(std::shared_ptr<Material> material) { SetMaterial(std::move(material)); }
    // This label's own copy, made on first use.
    const std::shared_ptr<Material>& FontMaterial() { return GetMaterial(); }

    // The text as shown: tags removed when rich text is on, "<br>" as a line break.
    std::string ParsedText() const;
    // `text` with its tags removed, "<br>" as a line break and each sprite tag
    // ("<sprite=3>", "<sprite name=coin>") as `spriteMark`.
    static std::string StripTags(std::string_view text, std::string_view spriteMark = {});
    float LineHeight() const { return m_fontSize * (k_lineHeightPerFontSize + m_lineSpacing); }
    // Width of the widest line without wrapping, and the height of the text
    // when wrapped to `width` (no wrapping when width <= 0 or wrapping is off).
    float TextWidth() const;
    float TextHeight(float width) const;

    float MinWidth() const override { return 0.f; }
    float PreferredWidth() const override { return TextWidth(); }
    float MinHeight() const override { return 0.f; }
    float PreferredHeight() const override;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Label>(*this); }

protected:
    const char* DefaultMaterialName() const override { return "Default Font Material"; }

private:
    friend class LiveLabels;

    // This label's place in its engine's LiveLabels. A copy starts outside any list.
    struct LiveLink {
        LiveLabels* list = nullptr;
        Label* previous = nullptr;
        Label* next = nullptr;

        LiveLink() = default;
        LiveLink(const LiveLink&) {}
        LiveLink& operator=(const LiveLink&) = delete;
    };

    void Attached() override;

    LiveLink m_live;
    std::string m_text;
    float m_fontSize = 36.f;
    TextAlignment m_alignment = TextAlignment::TopLeft;
    bool m_richText = true;
    bool m_wordWrapping = true;
    float m_lineSpacing = 0.f;
};

template <class Visit>
void LiveLabels::ForEach(Visit&& visit) const {
    for (Label* label = m_first; label != nullptr; label = label->m_live.next) visit(*label);
}

}  // namespace engine
