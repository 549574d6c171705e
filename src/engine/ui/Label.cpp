/*
 * Measures label text from fixed character widths and strips its inline tags. Both measurements
 * start from ParsedText, split it at line breaks and add up character advances; the height also
 * counts the lines that wrapping adds. Labels join their engine's live list when attached and
 * leave it when destroyed.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Utf8.h"

namespace engine {

namespace {

// At font size 36 an ordinary character takes 18 units and one in the wide range takes 36.
float Advance(char32_t codePoint) {
    const bool wide = codePoint >= 0x2E80u && codePoint <= 0xFFEFu;
    return wide ? 2.f * Label::k_advancePerFontSize : Label::k_advancePerFontSize;
}

std::vector<std::string> SplitLines(const std::string& text) {
    // Starts with one line, so empty text yields one empty line and a trailing break adds another.
    // Splitting by byte works because UTF-8 never uses the '\n' byte inside a longer character.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

float LineWidth(const std::string& line, float fontSize) {
    float width = 0.f;
    for (char32_t c : Utf8::Decode(line)) {
        width += Advance(c) * fontSize;
    }
    return width;
}

}  // namespace

Label::~Label() {
    // The list is null for a label that was never attached, such as a fresh copy.
    if (m_live.list != nullptr) m_live.list->Remove(*this);
}

void Label::Attached() { LiveLabels::Of(GetEngine()).Add(*this); }

std::string Label::ParsedText() const { return m_richText ? StripTags(m_text) : m_text; }

std::string Label::StripTags(std::string_view text, std::string_view spriteMark) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            const std::size_t nextOpen = text.find('<', i + 1);
            // A '<' opens a tag only if a '>' follows before another '<' with something between.
            // So "<>" stays as text, and in "a<b<i>" only "<i>" is removed.
            if (close != std::string::npos && (nextOpen == std::string::npos || close < nextOpen) && close > i + 1) {
                std::string tag(text.substr(i + 1, close - i - 1));
                std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (tag == "br" || tag == "br/") {
                    out.push_back('\n');
                } else if (tag.starts_with("sprite")) {
                    out += spriteMark;
                }
                // Jumps to the '>' so the loop goes on after the tag; tags other than breaks and
                // sprites vanish without output.
                i = close;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

float Label::TextWidth() const {
    float widest = 0.f;
    for (const std::string& line : SplitLines(ParsedText())) {
        widest = std::max(widest, LineWidth(line, m_fontSize));
    }
    return widest;
}

float Label::TextHeight(float width) const {
    const std::string parsed = ParsedText();
    if (parsed.empty()) {
        return 0.f;
    }
    int lineCount = 0;
    for (const std::string& line : SplitLines(parsed)) {
        ++lineCount;
        if (!m_wordWrapping || width <= 0.f) {
            continue;
        }
        // Greedy wrap at blanks; a word wider than the line stands alone.
        float used = 0.f;
        const float blank = Advance(' ') * m_fontSize;
        std::size_t start = 0;
        while (start <= line.size()) {
            std::size_t end = line.find(' ', start);
            if (end == std::string::npos) {
                end = line.size();
            }
            const float word = LineWidth(line.substr(start, end - start), m_fontSize);
            // At font size 20 and width 60, "aaa bbb" needs 30 + 10 + 30 = 70, so it takes two
            // lines. The used > 0 test stops an overlong first word from adding an empty line
            // above itself.
            if (used > 0.f && used + blank + word > width) {
                ++lineCount;
                used = word;
            } else {
                used += (used > 0.f ? blank : 0.f) + word;
            }
            start = end + 1;
        }
    }
    return static_cast<float>(lineCount) * LineHeight();
}

// Wraps to the rectangle's current width, so that width must be settled before heights are read.
float Label::PreferredHeight() const { return TextHeight(m_wordWrapping ? GetGameObject().UiRectSize().x : 0.f); }

}  // namespace engine
