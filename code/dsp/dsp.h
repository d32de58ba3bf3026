// Helpers and constants that several DSP units share: the depth shaping, the NaN-safe limit, the
// anti-denormal offset, the song-time constants and the bit comparison of caches. Header only;
// everything here is inline.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace drubel {

// Added inside the output recursions so that their states stay out of the slow denormal range
// when the input falls silent.
inline constexpr double kAntiDenormal = 1e-11;

// MIDI clocks to a quarter note: sync tables give note lengths in clocks.
inline constexpr double kClocksPerQuarter = 24.0;
// The tempo, in BPM, of synced units when the host gives none that they can use.
inline constexpr double kFallbackTempo = 120.0;

// v^4 of a setting, exact in double: a float squared fits a double's mantissa, so only the
// last product rounds.
inline double fourth(float v) {
    const double x = v;
    const double x2 = x * x;
    return x2 * x2;
}

// Bipolar depth settings are shaped as v^4 with the sign of v, which gives fine control near 0.
inline double signedFourth(float v) {
    return v < 0.0f ? -fourth(v) : fourth(v);
}

// x limited to [lo, hi]. A NaN ends at lo, so that no table index or later conversion sees it.
template <typename T>
inline T limitTo(T x, T lo, T hi) {
    return x > hi ? hi : (x >= lo ? x : lo);
}

// The same bits: a NaN equals the same NaN, and 0 and -0 differ. For caches that must give back
// exactly what a fresh computation would; written as an integer comparison, not a memcmp call.
template <typename T>
inline bool sameBits(const T& a, const T& b) {
    static_assert(sizeof(T) == 4 || sizeof(T) == 8, "a float or a double");
    using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
    Bits x;
    Bits y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

}  // namespace drubel
