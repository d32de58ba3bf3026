// Steady output stages: a unit that, from some state and under a constant input, gave a constant
// output and ended in the state it started from, will give the same output again for any block
// no longer than that one, from the same state and under the same input, since it is
// deterministic. Such blocks (silence above all) are then filled instead of computed; the bits
// are those the computation would give.
#pragma once

#include <cstdint>
#include <cstring>

namespace drubel {

inline uint32_t floatBits(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Whether every sample of buffer[0..count) has the bits of the first, given in `bits`.
inline bool constantBlock(const float* buffer, int32_t count, uint32_t& bits) {
    if (count <= 0) return false;
    bits = floatBits(buffer[0]);
    uint32_t differ = 0;
    for (int32_t i = 0; i < count; ++i) differ |= floatBits(buffer[i]) ^ bits;
    return differ == 0;
}

inline void fillBits(float* buffer, int32_t count, uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    for (int32_t i = 0; i < count; ++i) buffer[i] = value;
}

// The one remembered block of a unit whose state is up to two floats.
struct SteadyBlock {
    bool valid = false;
    uint32_t input = 0;
    uint32_t state[2] = {0, 0};
    uint32_t output = 0;
    int32_t length = 0;

    bool replays(uint32_t in, uint32_t s0, uint32_t s1, int32_t count) const {
        return valid && in == input && s0 == state[0] && s1 == state[1] && count <= length;
    }

    // After computing a block of constant input `in` from state (s0, s1) that ended in (e0, e1)
    // with output `out`.
    void learn(uint32_t in, uint32_t s0, uint32_t s1, uint32_t e0, uint32_t e1, const float* out,
               int32_t count) {
        uint32_t bits;
        if (e0 != s0 || e1 != s1 || !constantBlock(out, count, bits)) return;
        if (valid && in == input && s0 == state[0] && s1 == state[1] && bits == output) {
            if (count > length) length = count;
            return;
        }
        valid = true;
        input = in;
        state[0] = s0;
        state[1] = s1;
        output = bits;
        length = count;
    }
};

}  // namespace drubel
