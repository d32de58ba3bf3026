// The oscillators' span loops for the wavetables (each sample's two table values in one load),
// the unfiltered noise (its random states as powers of 3, without a serial chain, so that the
// compiler vectorises it) and the recordings (the eight taps of several samples side by side);
// included by lanes_<set>.cpp, compiled for each instruction set.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace drubel {

// The rendering state of one span (at most one control block, 32 samples) of a wavetable.
struct WaveSpan {
    const float* table;  // kWaveLength + 1 values
    const float* fmIn;   // null: no FM
    double fmScale;      // FM depth times 2^27
    uint32_t step;
    uint32_t phase;  // moved by the call
};

// The noise of pitch 0.5 and above, not gated: out = g1 * previous white + g0 * white.
struct NoiseSpan {
    double g0, g1;
    uint32_t seed;  // the next three move with the call
    int32_t raw;
    float white;
    float out;
};

// A span (at most one control block, 32 samples) of a recording that has not finished: eight
// taps around each position, those at or past the end reading 0, summed from tap 0 to tap 7 in
// double precision.
struct RecordingSpan {
    const int16_t* samples;
    uint32_t length;
    const double (*kernel)[8];  // the taps of each of the 256 fractions
    const float* fmIn;          // null: no FM
    double fmScale;             // FM depth times 2^18
    uint32_t step;
    uint32_t phase;      // position with 14 fraction bits, moved by the call
    uint32_t lastIndex;  // set by the call: the position of its last sample
};

constexpr int32_t kSpanLength = 32;

// Internal linkage on purpose: each instruction set keeps its own copy.
namespace {

// The interpolation weights as pairs {w[f], w[255 - f]}: the weights table holds 1 - f/256
// (shared/tables.cpp), exact in float and in double.
struct WeightPairs {
    alignas(16) double w[256][2];
    constexpr WeightPairs() : w() {
        for (int f = 0; f < 256; ++f) {
            w[f][0] = 1.0 - f / 256.0;
            w[f][1] = 1.0 - (255 - f) / 256.0;
        }
    }
};
constexpr WeightPairs kWeightPairs{};

// A sample reads its two table values in one load and converts them in one instruction; the
// sum is t[i] * w[f] + t[i + 1] * w[255 - f], as in the plain form.
#if defined(__SSE2__)
inline __m128d wavePair(const float* t, uint32_t phase) {
    const __m128d x = _mm_cvtps_pd(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + (phase >> 18)))));
    return _mm_mul_pd(x, _mm_load_pd(kWeightPairs.w[(phase >> 10) & 255u]));
}

inline float waveSample(const float* t, uint32_t phase) {
    const __m128d y = wavePair(t, phase);
    return _mm_cvtss_f32(_mm_cvtsd_ss(_mm_setzero_ps(), _mm_add_sd(y, _mm_unpackhi_pd(y, y))));
}

// Two samples: both sums in one addition, both roundings to float in one conversion.
inline void waveTwo(const float* t, uint32_t phase0, uint32_t phase1, float* out) {
    const __m128d y0 = wavePair(t, phase0);
    const __m128d y1 = wavePair(t, phase1);
    const __m128d v = _mm_add_pd(_mm_unpacklo_pd(y0, y1), _mm_unpackhi_pd(y0, y1));
    _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(v));
}
#else
inline float waveSample(const float* t, uint32_t phase) {
    const uint32_t i = phase >> 18;
    const uint32_t f = (phase >> 10) & 255u;
    return static_cast<float>(double(t[i]) * kWeightPairs.w[f][0] +
                              double(t[i + 1]) * kWeightPairs.w[f][1]);
}

inline void waveTwo(const float* t, uint32_t phase0, uint32_t phase1, float* out) {
    out[0] = waveSample(t, phase0);
    out[1] = waveSample(t, phase1);
}
#endif

inline void waveSpanScalar(WaveSpan& s, float* out, int32_t count) {
    constexpr uint32_t kMask = (1u << 27) - 1;
    const float* t = s.table;
    const uint32_t step = s.step;
    uint32_t phase = s.phase;
    int32_t k = 0;
    if (s.fmIn != nullptr) {
        const double scale = s.fmScale;
        const float* fm = s.fmIn;
        // Round to nearest even through 1.5 * 2^52, keeping the low 32 bits (as
        // Oscillator::roundToInt32).
        auto advance = [&](int32_t at) {
            const double shifted = fm[at] * scale + 6755399441055744.0;
            uint64_t bits;
            std::memcpy(&bits, &shifted, sizeof bits);
            return step + static_cast<uint32_t>(bits);
        };
#if defined(__SSE2__)
        // Both advances of a pair from one conversion, as the low halves of their two lanes.
        const __m128d scales = _mm_set1_pd(scale);
        const __m128d shift = _mm_set1_pd(6755399441055744.0);
        const __m128i steps = _mm_set1_epi32(static_cast<int32_t>(step));
        for (; k + 2 <= count; k += 2) {
            const __m128d x = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fm + k))));
            const __m128i a =
                _mm_add_epi32(_mm_castpd_si128(_mm_add_pd(_mm_mul_pd(x, scales), shift)), steps);
            const uint32_t next = (phase + static_cast<uint32_t>(_mm_cvtsi128_si32(a))) & kMask;
            waveTwo(t, phase, next, out + k);
            phase =
                (next + static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(a, 2)))) & kMask;
        }
#else
        for (; k + 2 <= count; k += 2) {
            const uint32_t next = (phase + advance(k)) & kMask;
            waveTwo(t, phase, next, out + k);
            phase = (next + advance(k + 1)) & kMask;
        }
#endif
        if (k < count) {
            out[k] = waveSample(t, phase);
            phase = (phase + advance(k)) & kMask;
        }
    } else {
        for (; k + 2 <= count; k += 2) {
            const uint32_t next = (phase + step) & kMask;
            waveTwo(t, phase, next, out + k);
            phase = (next + step) & kMask;
        }
        if (k < count) {
            out[k] = waveSample(t, phase);
            phase = (phase + step) & kMask;
        }
    }
    s.phase = phase;
}

// AVX2 and AVX-512 compute a span's phases first, eight lanes at a time: the plain form's chain
// of masked sums is a running sum modulo 2^32 masked afterwards (the mask keeps low bits, which
// carries from above never reach). Then the table reads, in a second pass: one pass measured
// slower, its chain from the FM input to the output too long for the out-of-order window to
// overlap enough groups. The samples after the last whole group go through the scalar loop.
// SSE2 keeps the scalar loop: the two passes in four lanes measured no faster there (slower
// without FM).
#if defined(__AVX2__)

// The inclusive running sum of eight lanes.
inline __m256i runningSum8(__m256i a) {
    a = _mm256_add_epi32(a, _mm256_slli_si256(a, 4));
    a = _mm256_add_epi32(a, _mm256_slli_si256(a, 8));
    const __m256i lowLast = _mm256_shuffle_epi32(a, 0xff);
    return _mm256_add_epi32(a, _mm256_permute2x128_si256(lowLast, lowLast, 0x08));
}

// The advances of eight samples under FM: step plus fm * scale rounded to nearest even through
// 1.5 * 2^52, its low 32 bits (as Oscillator::roundToInt32).
inline __m256i fmAdvances8(const float* fm, __m256d scale, __m256i step) {
    const __m256d shift = _mm256_set1_pd(6755399441055744.0);
    const __m256d low =
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(fm)), scale), shift);
    const __m256d high =
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(fm + 4)), scale), shift);
    // The low halves of the eight 64-bit lanes, in order.
    const __m256 halves = _mm256_shuffle_ps(_mm256_castpd_ps(low), _mm256_castpd_ps(high), 0x88);
    return _mm256_add_epi32(step, _mm256_permute4x64_epi64(_mm256_castps_si256(halves), 0xd8));
}

// AVX-512 converts eight fractions in one instruction and keeps them as floats; AVX2 writes them
// as doubles with integer operations, which saves a conversion of four (measured faster without
// FM on Zen 2, where a conversion of four costs as much as one of two).
#if defined(__AVX512F__)
using WaveFraction = float;
#else
using WaveFraction = double;
#endif

// Eight samples' table indices, and their fractions f as 1 + f/256 (f put into the mantissa of
// 1.0), at the (unmasked) phases p.
inline void wavePositions8(__m256i p, uint32_t* index, WaveFraction* fraction) {
    const __m256i masked = _mm256_and_si256(p, _mm256_set1_epi32((1 << 27) - 1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), _mm256_srli_epi32(masked, 18));
#if defined(__AVX512F__)
    const __m256i bits = _mm256_and_si256(_mm256_slli_epi32(p, 5), _mm256_set1_epi32(255 << 15));
    _mm256_store_si256(reinterpret_cast<__m256i*>(fraction),
                       _mm256_or_si256(bits, _mm256_set1_epi32(0x3f800000)));
#else
    // The upper halves of the doubles: 1.0's, f in their low mantissa bits 12 to 19.
    const __m256i high =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi32(p, 2), _mm256_set1_epi32(255 << 12)),
                        _mm256_set1_epi32(0x3ff00000));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_unpacklo_epi32(zero, high);  // samples 0, 1, 4, 5
    const __m256i b = _mm256_unpackhi_epi32(zero, high);  // samples 2, 3, 6, 7
    _mm256_store_si256(reinterpret_cast<__m256i*>(fraction), _mm256_permute2x128_si256(a, b, 0x20));
    _mm256_store_si256(reinterpret_cast<__m256i*>(fraction + 4),
                       _mm256_permute2x128_si256(a, b, 0x31));
#endif
}

// The value pairs {t[i], t[i + 1]} of samples j and j + 1, each from one 64-bit load.
inline __m128 tablePairs(const float* t, const uint32_t* index, int j) {
    return _mm_loadh_pi(
        _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + index[j]))),
        reinterpret_cast<const __m64*>(t + index[j + 1]));
}

// Four samples: each value pair from one 64-bit load (gathers are slower on the CPUs measured),
// two pairs to a register, then regrouped so that one vector holds the t[i] and one the
// t[i + 1], each converted in one instruction. The weights 1 - f/256 = 2 - (1 + f/256) and
// (f + 1)/256 = 1 - (255 - f)/256 = (1 + f/256) - 255/256 are exact, so that the sums are the
// plain form's.
inline __m128 waveFour(const float* t, const uint32_t* index, const double* fraction) {
    const __m128 x = tablePairs(t, index, 0);
    const __m128 y = tablePairs(t, index, 2);
    const __m256d v0 = _mm256_cvtps_pd(_mm_shuffle_ps(x, y, 0x88));
    const __m256d v1 = _mm256_cvtps_pd(_mm_shuffle_ps(x, y, 0xdd));
    const __m256d m = _mm256_load_pd(fraction);
    const __m256d w0 = _mm256_sub_pd(_mm256_set1_pd(2.0), m);
    const __m256d w1 = _mm256_sub_pd(m, _mm256_set1_pd(255.0 / 256.0));
    return _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(v0, w0), _mm256_mul_pd(v1, w1)));
}

// Returns the phase after the first `whole` samples (a multiple of 8), unmasked.
inline uint32_t wavePositions(const WaveSpan& s, int32_t whole, uint32_t* index,
                              WaveFraction* fraction) {
    const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(s.step));
    __m256i base = _mm256_set1_epi32(static_cast<int32_t>(s.phase));
    if (s.fmIn != nullptr) {
        const __m256d scale = _mm256_set1_pd(s.fmScale);
        const __m256i last = _mm256_set1_epi32(7);
        for (int32_t k = 0; k < whole; k += 8) {
            const __m256i a = fmAdvances8(s.fmIn + k, scale, step);
            const __m256i sum = runningSum8(a);
            wavePositions8(_mm256_add_epi32(base, _mm256_sub_epi32(sum, a)), index + k,
                           fraction + k);
            base = _mm256_add_epi32(base, _mm256_permutevar8x32_epi32(sum, last));
        }
    } else {
        const __m256i ramp = _mm256_mullo_epi32(step, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i stride = _mm256_slli_epi32(step, 3);
        for (int32_t k = 0; k < whole; k += 8) {
            wavePositions8(_mm256_add_epi32(base, ramp), index + k, fraction + k);
            base = _mm256_add_epi32(base, stride);
        }
    }
    return static_cast<uint32_t>(_mm256_cvtsi256_si32(base));
}

#if defined(__AVX512F__)
// Eight samples: the pairs of samples j and j + 1 in one register, t[i] and t[i + 1] regrouped by
// one shuffle each; the rest as in waveFour, in vectors of eight.
inline __m256 waveEight(const float* t, const uint32_t* index, const float* fraction) {
    const __m256 x = _mm256_insertf128_ps(_mm256_castps128_ps256(tablePairs(t, index, 0)),
                                          tablePairs(t, index, 4), 1);
    const __m256 y = _mm256_insertf128_ps(_mm256_castps128_ps256(tablePairs(t, index, 2)),
                                          tablePairs(t, index, 6), 1);
    const __m512d v0 = _mm512_cvtps_pd(_mm256_shuffle_ps(x, y, 0x88));
    const __m512d v1 = _mm512_cvtps_pd(_mm256_shuffle_ps(x, y, 0xdd));
    const __m512d m = _mm512_cvtps_pd(_mm256_load_ps(fraction));
    const __m512d w0 = _mm512_sub_pd(_mm512_set1_pd(2.0), m);
    const __m512d w1 = _mm512_sub_pd(m, _mm512_set1_pd(255.0 / 256.0));
    return _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(v0, w0), _mm512_mul_pd(v1, w1)));
}

inline void waveValues(const float* t, int32_t whole, const uint32_t* index, const float* fraction,
                       float* out) {
    for (int32_t k = 0; k < whole; k += 8) {
        _mm256_storeu_ps(out + k, waveEight(t, index + k, fraction + k));
    }
}
#else
inline void waveValues(const float* t, int32_t whole, const uint32_t* index, const double* fraction,
                       float* out) {
    for (int32_t k = 0; k < whole; k += 4) {
        _mm_storeu_ps(out + k, waveFour(t, index + k, fraction + k));
    }
}
#endif

inline void waveSpan(WaveSpan& s, float* out, int32_t count) {
    const int32_t whole = std::min(count, kSpanLength) & ~7;
    if (whole == 0) {
        waveSpanScalar(s, out, count);
        return;
    }
    alignas(32) uint32_t index[kSpanLength];
    alignas(32) WaveFraction fraction[kSpanLength];
    const uint32_t phase = wavePositions(s, whole, index, fraction);
    waveValues(s.table, whole, index, fraction, out);
    s.phase = phase & ((1u << 27) - 1);
    if (whole < count) {
        WaveSpan rest = s;
        if (rest.fmIn != nullptr) rest.fmIn += whole;
        waveSpanScalar(rest, out + whole, count - whole);
        s.phase = rest.phase;
    }
}
#else
inline void waveSpan(WaveSpan& s, float* out, int32_t count) {
    waveSpanScalar(s, out, count);
}
#endif

// For loops that are worth copying into their caller, or a copy with constants of their own.
#if defined(__GNUC__)
#define DRUBEL_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define DRUBEL_ALWAYS_INLINE inline
#endif

// 3^k modulo 2^32: sample k of a span draws on the span's state times 3^(k+1).
struct PowersOfThree {
    uint32_t p[kSpanLength + 1];
    constexpr PowersOfThree() : p() {
        uint32_t x = 1u;
        for (int32_t k = 0; k <= kSpanLength; ++k) {
            p[k] = x;
            x *= 3u;
        }
    }
};
constexpr PowersOfThree kPowersOfThree{};

// Sample k draws on the span's state times 3^(k+1), so the states of a vector of samples come
// in one multiplication. Each sample's previous white value is the vector of white values moved
// one lane in registers, the lane shifted out carried into the next vector, and the span's last
// white value and output leave in registers too: a load one sample off the stores, or one from
// inside a wider store, waits for them to retire instead of being forwarded.
//
// The white values are read back as double(float(w)). Instead of two conversions (the loop's
// bottleneck on CPUs with few conversion units) that is c - (c - w) with c = (2^29 + 1) w:
// Veltkamp's split, which rounds w to the 24 bits of a float. It rounds to nearest but may break
// a tie either way, so it is used only because it gives double(float(w)) for every value w takes
// here, an int32 times 9e-10 (checked for all of them by the oscillator's tests, through
// noiseWhiteSplit).
constexpr double kWhiteScale = 9e-10;
constexpr double kWhiteSplit = 536870913.0;  // 2^29 + 1

inline double noiseWhiteSplit(double w) {
    const double c = w * kWhiteSplit;
    return c - (c - w);
}

// Samples k to count - 1 one by one (those after the last whole vector), then the state the span
// leaves; `last` is sample k - 1.
inline void finishNoiseSpan(NoiseSpan& s, float* out, int32_t k, int32_t count, float last) {
    const uint32_t seed = s.seed;
    float before =
        k > 0 ? static_cast<float>(static_cast<int32_t>(seed * kPowersOfThree.p[k]) * kWhiteScale)
              : s.white;
    for (; k < count; ++k) {
        const double w = static_cast<int32_t>(seed * kPowersOfThree.p[k + 1]) * kWhiteScale;
        last = static_cast<float>(s.g1 * before + s.g0 * w);
        out[k] = last;
        before = static_cast<float>(w);
    }
    s.seed = seed * kPowersOfThree.p[count];
    s.raw = static_cast<int32_t>(s.seed);
    s.white = static_cast<float>(s.raw * kWhiteScale);
    s.out = last;
}

#if defined(__AVX2__)
inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    if (count <= 0) return;
    const uint32_t seed = s.seed;
    const double g0 = s.g0;
    const double g1 = s.g1;
    const __m256i seeds = _mm256_set1_epi32(static_cast<int32_t>(seed));
    int32_t k = 0;
    float last = 0.0f;
#if defined(__AVX512F__)
    const __m512d scale = _mm512_set1_pd(kWhiteScale);
    const __m512d split = _mm512_set1_pd(kWhiteSplit);
    const __m512d g0s = _mm512_set1_pd(g0);
    const __m512d g1s = _mm512_set1_pd(g1);
    // Lane 7: the white value before the next vector.
    __m512i carried = _mm512_castpd_si512(_mm512_set1_pd(s.white));
    __m256 outs = _mm256_setzero_ps();
    for (; k + 8 <= count; k += 8) {
        const __m256i raw = _mm256_mullo_epi32(
            seeds, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPowersOfThree.p + k + 1)));
        const __m512d w = _mm512_mul_pd(_mm512_cvtepi32_pd(raw), scale);
        const __m512d c = _mm512_mul_pd(w, split);
        const __m512i white = _mm512_castpd_si512(_mm512_sub_pd(c, _mm512_sub_pd(c, w)));
        const __m512d before = _mm512_castsi512_pd(_mm512_alignr_epi64(white, carried, 7));
        carried = white;
        outs = _mm512_cvtpd_ps(_mm512_add_pd(_mm512_mul_pd(g1s, before), _mm512_mul_pd(g0s, w)));
        _mm256_storeu_ps(out + k, outs);
    }
    if (k > 0) last = _mm256_cvtss_f32(_mm256_permutevar8x32_ps(outs, _mm256_set1_epi32(7)));
#else
    const __m256d scale = _mm256_set1_pd(kWhiteScale);
    const __m256d split = _mm256_set1_pd(kWhiteSplit);
    const __m256d g0s = _mm256_set1_pd(g0);
    const __m256d g1s = _mm256_set1_pd(g1);
    // Lane 0: the white value before the next vector (the high half's white values rotated).
    __m256d carried = _mm256_set1_pd(s.white);
    __m128 outs = _mm_setzero_ps();
    for (; k + 8 <= count; k += 8) {
        const __m256i raw = _mm256_mullo_epi32(
            seeds, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPowersOfThree.p + k + 1)));
        const __m128i rawLow = _mm256_castsi256_si128(raw);
        const __m128i rawHigh = _mm256_extracti128_si256(raw, 1);
        const __m256d wLow = _mm256_mul_pd(_mm256_cvtepi32_pd(rawLow), scale);
        const __m256d wHigh = _mm256_mul_pd(_mm256_cvtepi32_pd(rawHigh), scale);
        const __m256d cLow = _mm256_mul_pd(wLow, split);
        const __m256d cHigh = _mm256_mul_pd(wHigh, split);
        // Lanes {3, 0, 1, 2} of each half's white values.
        const __m256d low =
            _mm256_permute4x64_pd(_mm256_sub_pd(cLow, _mm256_sub_pd(cLow, wLow)), 0x93);
        const __m256d high =
            _mm256_permute4x64_pd(_mm256_sub_pd(cHigh, _mm256_sub_pd(cHigh, wHigh)), 0x93);
        const __m256d beforeLow = _mm256_blend_pd(low, carried, 1);
        const __m256d beforeHigh = _mm256_blend_pd(high, low, 1);
        carried = high;
        const __m128 oLow =
            _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(g1s, beforeLow), _mm256_mul_pd(g0s, wLow)));
        outs = _mm256_cvtpd_ps(
            _mm256_add_pd(_mm256_mul_pd(g1s, beforeHigh), _mm256_mul_pd(g0s, wHigh)));
        _mm_storeu_ps(out + k, oLow);
        _mm_storeu_ps(out + k + 4, outs);
    }
    if (k > 0) last = _mm_cvtss_f32(_mm_shuffle_ps(outs, outs, 0xff));
#endif
    finishNoiseSpan(s, out, k, count, last);
}
#elif defined(__SSE2__)
// SSE2 has no 32-bit multiplication of four lanes: the states of lanes 0 and 2, then of 1 and 3,
// as 64-bit products, whose low halves are the states modulo 2^32.
inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    if (count <= 0) return;
    const uint32_t seed = s.seed;
    const double g0 = s.g0;
    const double g1 = s.g1;
    const __m128i seeds = _mm_set1_epi32(static_cast<int32_t>(seed));
    const __m128d scale = _mm_set1_pd(kWhiteScale);
    const __m128d split = _mm_set1_pd(kWhiteSplit);
    const __m128d g0s = _mm_set1_pd(g0);
    const __m128d g1s = _mm_set1_pd(g1);
    // Lane 1: the white value before the next vector.
    __m128d carried = _mm_set1_pd(s.white);
    __m128 outs = _mm_setzero_ps();
    int32_t k = 0;
    auto pair = [&](__m128i raw) {
        const __m128d w = _mm_mul_pd(_mm_cvtepi32_pd(raw), scale);
        const __m128d c = _mm_mul_pd(w, split);
        const __m128d white = _mm_sub_pd(c, _mm_sub_pd(c, w));
        const __m128d before = _mm_shuffle_pd(carried, white, 1);
        carried = white;
        return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(g1s, before), _mm_mul_pd(g0s, w)));
    };
    for (; k + 4 <= count; k += 4) {
        const __m128i powers =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPowersOfThree.p + k + 1));
        const __m128i even = _mm_mul_epu32(seeds, powers);
        const __m128i odd = _mm_mul_epu32(seeds, _mm_srli_epi64(powers, 32));
        const __m128i raw =
            _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
        const __m128 low = pair(raw);
        const __m128 high = pair(_mm_shuffle_epi32(raw, 0xee));
        outs = _mm_movelh_ps(low, high);
        _mm_storeu_ps(out + k, outs);
    }
    float last = _mm_cvtss_f32(_mm_shuffle_ps(outs, outs, 0xff));
    finishNoiseSpan(s, out, k, count, last);
}
#else
inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    if (count > 0) finishNoiseSpan(s, out, 0, count, 0.0f);
}
#endif

// One sample of a recording at p (the position with 8 fraction bits), as the plain form sums it.
inline double recordingSample(const RecordingSpan& s, uint32_t p) {
    const uint32_t i = p >> 8;
    const double* k = s.kernel[p & 255u];
    double acc = 0.0;
    if (i + 8 <= s.length) {
        const int16_t* x = s.samples + i;
        for (int t = 0; t < 8; ++t) acc += double(x[t]) * k[t];
    } else if (i < s.length) {
        for (uint32_t t = 0; t < 8; ++t) {
            const double x = i + t < s.length ? s.samples[i + t] : 0;
            acc += x * k[t];
        }
    }
    return acc;
}

// kRecordingGroup samples whose taps all lie inside the recording: each sample's eight products
// in vectors, transposed so that a vector holds one tap of every sample, then summed tap by tap
// from 0.0 in the plain order (the first addition keeps a lone -0.0 product at +0.0, as there).
#if defined(__AVX512F__)
constexpr int kRecordingGroup = 8;
// The products of 8 samples, t[n] holding tap n of each.
DRUBEL_ALWAYS_INLINE void recordingTaps(const RecordingSpan& s, const uint32_t* p, __m512d* t) {
    __m512d r[8];
    for (int j = 0; j < 8; ++j) {
        const __m128i x =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.samples + (p[j] >> 8)));
        r[j] = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_cvtepi16_epi32(x)),
                             _mm512_loadu_pd(s.kernel[p[j] & 255u]));
    }
    // a[2m] holds taps 0, 2, 4, 6 of samples 2m and 2m + 1; a[2m + 1] taps 1, 3, 5, 7.
    __m512d a[8];
    for (int m = 0; m < 4; ++m) {
        a[2 * m] = _mm512_unpacklo_pd(r[2 * m], r[2 * m + 1]);
        a[2 * m + 1] = _mm512_unpackhi_pd(r[2 * m], r[2 * m + 1]);
    }
    // b: taps {0, 4}, {2, 6}, {1, 5}, {3, 7} of samples 0-3, then the same of samples 4-7.
    const __m512i even = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i odd = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    __m512d b[8];
    for (int h = 0; h < 2; ++h) {
        b[4 * h] = _mm512_permutex2var_pd(a[4 * h], even, a[4 * h + 2]);
        b[4 * h + 1] = _mm512_permutex2var_pd(a[4 * h], odd, a[4 * h + 2]);
        b[4 * h + 2] = _mm512_permutex2var_pd(a[4 * h + 1], even, a[4 * h + 3]);
        b[4 * h + 3] = _mm512_permutex2var_pd(a[4 * h + 1], odd, a[4 * h + 3]);
    }
    t[0] = _mm512_shuffle_f64x2(b[0], b[4], 0x44);
    t[4] = _mm512_shuffle_f64x2(b[0], b[4], 0xee);
    t[2] = _mm512_shuffle_f64x2(b[1], b[5], 0x44);
    t[6] = _mm512_shuffle_f64x2(b[1], b[5], 0xee);
    t[1] = _mm512_shuffle_f64x2(b[2], b[6], 0x44);
    t[5] = _mm512_shuffle_f64x2(b[2], b[6], 0xee);
    t[3] = _mm512_shuffle_f64x2(b[3], b[7], 0x44);
    t[7] = _mm512_shuffle_f64x2(b[3], b[7], 0xee);
}

DRUBEL_ALWAYS_INLINE void recordingGroup(const RecordingSpan& s, const uint32_t* p, float* out) {
    __m512d t[8];
    recordingTaps(s, p, t);
    __m512d acc = _mm512_add_pd(_mm512_setzero_pd(), t[0]);
    for (int n = 1; n < 8; ++n) acc = _mm512_add_pd(acc, t[n]);
    _mm256_storeu_ps(out, _mm512_cvtpd_ps(acc));
}

#elif defined(__AVX2__)
constexpr int kRecordingGroup = 4;
// Rows to columns of four vectors of four.
inline void transpose4(__m256d* r) {
    const __m256d a0 = _mm256_unpacklo_pd(r[0], r[1]);
    const __m256d a1 = _mm256_unpackhi_pd(r[0], r[1]);
    const __m256d a2 = _mm256_unpacklo_pd(r[2], r[3]);
    const __m256d a3 = _mm256_unpackhi_pd(r[2], r[3]);
    r[0] = _mm256_permute2f128_pd(a0, a2, 0x20);
    r[1] = _mm256_permute2f128_pd(a1, a3, 0x20);
    r[2] = _mm256_permute2f128_pd(a0, a2, 0x31);
    r[3] = _mm256_permute2f128_pd(a1, a3, 0x31);
}

DRUBEL_ALWAYS_INLINE void recordingGroup(const RecordingSpan& s, const uint32_t* p, float* out) {
    __m256d low[4], high[4];
    for (int j = 0; j < 4; ++j) {
        const __m256i x = _mm256_cvtepi16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.samples + (p[j] >> 8))));
        const double* k = s.kernel[p[j] & 255u];
        low[j] = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(x)), _mm256_loadu_pd(k));
        high[j] = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(x, 1)),
                                _mm256_loadu_pd(k + 4));
    }
    transpose4(low);
    transpose4(high);
    __m256d acc = _mm256_add_pd(_mm256_setzero_pd(), low[0]);
    acc = _mm256_add_pd(acc, low[1]);
    acc = _mm256_add_pd(acc, low[2]);
    acc = _mm256_add_pd(acc, low[3]);
    acc = _mm256_add_pd(acc, high[0]);
    acc = _mm256_add_pd(acc, high[1]);
    acc = _mm256_add_pd(acc, high[2]);
    acc = _mm256_add_pd(acc, high[3]);
    _mm_storeu_ps(out, _mm256_cvtpd_ps(acc));
}
#elif defined(__SSE2__)
constexpr int kRecordingGroup = 2;
DRUBEL_ALWAYS_INLINE void recordingGroup(const RecordingSpan& s, const uint32_t* p, float* out) {
    __m128d r[2][4];
    for (int j = 0; j < 2; ++j) {
        const __m128i x =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.samples + (p[j] >> 8)));
        // Sign extension to 32 bits: each value into the upper half, shifted back down.
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
        const double* k = s.kernel[p[j] & 255u];
        r[j][0] = _mm_mul_pd(_mm_cvtepi32_pd(low), _mm_loadu_pd(k));
        r[j][1] = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0xee)), _mm_loadu_pd(k + 2));
        r[j][2] = _mm_mul_pd(_mm_cvtepi32_pd(high), _mm_loadu_pd(k + 4));
        r[j][3] = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0xee)), _mm_loadu_pd(k + 6));
    }
    __m128d acc = _mm_setzero_pd();
    for (int q = 0; q < 4; ++q) {
        acc = _mm_add_pd(acc, _mm_unpacklo_pd(r[0][q], r[1][q]));
        acc = _mm_add_pd(acc, _mm_unpackhi_pd(r[0][q], r[1][q]));
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(acc));
}
#else
constexpr int kRecordingGroup = 1;
DRUBEL_ALWAYS_INLINE void recordingGroup(const RecordingSpan& s, const uint32_t* p, float* out) {
    out[0] = static_cast<float>(recordingSample(s, p[0]));
}
#endif

inline void recordingSpan(RecordingSpan& s, float* out, int32_t count) {
    if (count <= 0) return;
    // The positions first (8 fraction bits), then the taps.
    uint32_t p[kSpanLength];
    uint32_t phase = s.phase;
    const uint32_t step = s.step;
    uint32_t lowest = UINT32_MAX;
    uint32_t highest = 0;
    if (s.fmIn != nullptr) {
        const double scale = s.fmScale;
        for (int32_t k = 0; k < count; ++k) {
            p[k] = phase >> 6;
            lowest = std::min(lowest, p[k]);
            highest = std::max(highest, p[k]);
            // Round to nearest even through 1.5 * 2^52, keeping the low 32 bits.
            const double shifted = s.fmIn[k] * scale + 6755399441055744.0;
            uint64_t bits;
            std::memcpy(&bits, &shifted, sizeof bits);
            phase += step + static_cast<uint32_t>(bits);
        }
    } else {
        for (int32_t k = 0; k < count; ++k) {
            p[k] = (phase + static_cast<uint32_t>(k) * step) >> 6;
            lowest = std::min(lowest, p[k]);
            highest = std::max(highest, p[k]);
        }
        phase += static_cast<uint32_t>(count) * step;
    }
    s.phase = phase;
    s.lastIndex = p[count - 1] >> 8;
    // Past the end the span is silent; a group whose taps all lie inside the recording runs side
    // by side, and when every group does, none is checked.
    if ((lowest >> 8) >= s.length) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    const uint32_t inside = s.length >= 8 ? s.length - 7 : 0;
    int32_t k = 0;
    if ((highest >> 8) < inside) {
        for (; k + kRecordingGroup <= count; k += kRecordingGroup) {
            recordingGroup(s, p + k, out + k);
        }
    }
    for (; k + kRecordingGroup <= count; k += kRecordingGroup) {
        bool all = true;
        for (int j = 0; j < kRecordingGroup; ++j) all &= (p[k + j] >> 8) < inside;
        if (all) {
            recordingGroup(s, p + k, out + k);
        } else {
            for (int j = 0; j < kRecordingGroup; ++j) {
                out[k + j] = static_cast<float>(recordingSample(s, p[k + j]));
            }
        }
    }
    for (; k < count; ++k) out[k] = static_cast<float>(recordingSample(s, p[k]));
}

}  // namespace

}  // namespace drubel
