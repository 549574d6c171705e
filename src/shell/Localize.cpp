#include "shell/Localize.h"

#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/ui/Label.h"
#include "shell/EmojiText.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"

namespace shell {

void Localize::Start() {
    const LocKit& texts = LocKit::Instance();
    for (engine::Label* label : GetGameObject().GetComponentsInChildren<engine::Label>(true)) {
        if (!label->Text().empty() && label->Text().front() == '#') {
            try {
                EmojiText::SetEmojiText(*label, texts.Get(label->Text()));
            } catch (const std::invalid_argument& error) {
                // A downloaded text that is not valid UTF-8 leaves its label as it was.
                logging::Logger::Instance().Warning("Localize: " + label->Text() + ": " + error.what());
            }
        }
    }
}

}  // namespace shell
