#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "board/rules/ElementType.h"
#include "logging/Logger.h"

namespace battle {

// The five elements in the order the per-element lists keep them.
inline constexpr std::array<board::ElementType, 5> k_elementsInOrder = {
    board::ElementType::Fire, board::ElementType::Water, board::ElementType::Plant, board::ElementType::Light,
    board::ElementType::Shadow};

// The entry of `element` in a list indexed by element (Fire to Shadow); none,
// logged as `owner`'s missing `what`, when the element lies outside the list,
// as Count does. No caller ever reads past a list on a colour the tables do
// not know.
template <class T>
const T* ElementEntry(const std::vector<T>& list, board::ElementType element, std::string_view owner,
                      std::string_view what) {
    const int index = static_cast<int>(element);
    if (index < 0 || index >= static_cast<int>(list.size())) {
        logging::Logger::Instance().Warning(std::string(owner) + ": no " + std::string(what) + " for element " +
                                            std::to_string(index));
        return nullptr;
    }
    return &list[static_cast<std::size_t>(index)];
}

// The same for a list of shared assets: the asset, or null.
template <class T>
std::shared_ptr<T> ElementAsset(const std::vector<std::shared_ptr<T>>& list, board::ElementType element,
                                std::string_view owner, std::string_view what) {
    const std::shared_ptr<T>* entry = ElementEntry(list, element, owner, what);
    return entry != nullptr ? *entry : nullptr;
}

}  // namespace battle
