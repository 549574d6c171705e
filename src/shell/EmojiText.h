#pragma once

#include <string>
#include <string_view>

namespace engine {
class Label;
}

namespace shell {

// Writes texts into rich-text labels so that characters beyond the basic
// multilingual plane (emoji) show as sprites of the label's sprite sheet.
class EmojiText {
public:
    // Throws std::invalid_argument, leaving the label as it was, when `text`
    // is not valid UTF-8 (an unpaired surrogate included).
    static void SetEmojiText(engine::Label& destination, std::string_view text);
    // The converted text: flag letters as "*", other emoji as
    // <sprite name="1f600">, everything else unchanged.
    static std::string Convert(std::string_view text);
};

}  // namespace shell
