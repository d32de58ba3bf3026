// The tests' deterministic noise: a linear congruential generator read as a signed 32-bit value
// scaled to [-1, 1), then times `gain` plus `offset`, so that a seed always gives the same block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace drubel::test {

inline std::vector<float> noise(size_t n, uint32_t seed, float gain = 1.0f, float offset = 0.0f) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f) * gain + offset;
    }
    return v;
}

}  // namespace drubel::test
