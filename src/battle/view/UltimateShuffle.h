#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/tween/IRandomSource.h"

namespace battle {

// Shuffles an effect's parts in place, for n from the length down to 2
// swapping the entry at n - 1 with one drawn from 0..n-1. Display only, so it
// draws from the tweens' random source rather than any match's generator.
template <class T>
void ShuffleUltimateParts(std::vector<T>& parts, engine::IRandomSource& random) {
    for (std::size_t n = parts.size(); n >= 2; --n) {
        // Range includes its maximum; the draw of exactly n folds onto n - 1.
        auto pick = static_cast<std::size_t>(random.Range(0.f, static_cast<float>(n)));
        if (pick >= n) pick = n - 1;
        std::swap(parts[n - 1], parts[pick]);
    }
}

}  // namespace battle
