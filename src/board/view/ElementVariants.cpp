/*
 * Looks up an element's effect object in a list, turning a bad element number or an expired
 * reference into null plus a warning.
 */
#include "board/view/ElementVariants.h"

#include <string>

#include "logging/Logger.h"

namespace board {

engine::GameObject* ElementVariant(const std::vector<engine::Ref<engine::GameObject>>& variants, ElementType element,
                                   std::string_view owner) {
    const auto index = static_cast<std::size_t>(static_cast<int>(element));
    // Both range tests run before the list is read; a negative element cast to size_t wraps to a
    // huge index.
    engine::GameObject* variant =
        static_cast<int>(element) >= 0 && index < variants.size() ? variants[index].Get() : nullptr;
    if (variant == nullptr) {
        logging::Logger::Instance().Warning(std::string(owner) + ": no variant for element " +
                                            std::to_string(static_cast<int>(element)));
    }
    return variant;
}

}  // namespace board
