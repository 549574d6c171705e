#include "shell/Localize.h"

#include <stdexcept>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Label.h"
#include "engine/ui/LiveLabels.h"
#include "shell/EmojiText.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"

namespace shell {

void Localize::Start() {
    const LocKit& texts = LocKit::Instance();
    const engine::GameObject& root = GetGameObject();
    // The keys first, then their texts: a translation changes labels, and the engine's
    // list of labels is not walked while it does.
    std::vector<engine::Label*> keyed;
    engine::LiveLabels::Of(GetEngine()).ForEach([&](engine::Label& label) {
        if (!label.Text().empty() && label.Text().front() == '#' && !label.IsDestroyPending() &&
            label.GetGameObject().IsChildOf(root)) {
            keyed.push_back(&label);
        }
    });
    for (engine::Label* label : keyed) {
        try {
            EmojiText::SetEmojiText(*label, texts.Get(label->Text()));
        } catch (const std::invalid_argument& error) {
            // A downloaded text that is not valid UTF-8 leaves its label as it was.
            logging::Logger::Instance().Warning("Localize: " + label->Text() + ": " + error.what());
        }
    }
}

}  // namespace shell
