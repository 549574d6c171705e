#include "engine/tween/SeededRandomSource.h"

namespace engine {

float SeededRandomSource::Range(float min, float max) {
    // 24 bits fill a float's mantissa exactly, so u covers 0..1 inclusive evenly.
    const float u = static_cast<float>(m_generator() >> 8) / 16777215.0f;
    return min + (max - min) * u;
}

}  // namespace engine
