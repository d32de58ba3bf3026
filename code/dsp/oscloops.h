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

inline void waveSpan(WaveSpan& s, float* out, int32_t count) {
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
        for (; k + 2 <= count; k += 2) {
            const uint32_t next = (phase + advance(k)) & kMask;
            waveTwo(t, phase, next, out + k);
            phase = (next + advance(k + 1)) & kMask;
        }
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
#if defined(__AVX2__)
inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    if (count <= 0) return;
    constexpr double kScale = 9e-10;
    const uint32_t seed = s.seed;
    const double g0 = s.g0;
    const double g1 = s.g1;
    const __m256i seeds = _mm256_set1_epi32(static_cast<int32_t>(seed));
    const __m256i rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    // Lane 0: the white value before the next vector (lanes 1-7 unread).
    __m256 carried = _mm256_set1_ps(s.white);
    __m256 outs = _mm256_setzero_ps();
    int32_t k = 0;
#if defined(__AVX512F__)
    const __m512d scale = _mm512_set1_pd(kScale);
    const __m512d g0s = _mm512_set1_pd(g0);
    const __m512d g1s = _mm512_set1_pd(g1);
    for (; k + 8 <= count; k += 8) {
        const __m256i raw = _mm256_mullo_epi32(
            seeds, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPowersOfThree.p + k + 1)));
        const __m512d w = _mm512_mul_pd(_mm512_cvtepi32_pd(raw), scale);
        const __m256 rotated = _mm256_permutevar8x32_ps(_mm512_cvtpd_ps(w), rotate);
        const __m256 before = _mm256_blend_ps(rotated, carried, 1);
        carried = rotated;
        outs = _mm512_cvtpd_ps(
            _mm512_add_pd(_mm512_mul_pd(g1s, _mm512_cvtps_pd(before)), _mm512_mul_pd(g0s, w)));
        _mm256_storeu_ps(out + k, outs);
    }
#else
    const __m256d scale = _mm256_set1_pd(kScale);
    const __m256d g0s = _mm256_set1_pd(g0);
    const __m256d g1s = _mm256_set1_pd(g1);
    for (; k + 8 <= count; k += 8) {
        const __m256i raw = _mm256_mullo_epi32(
            seeds, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPowersOfThree.p + k + 1)));
        const __m256d wLow = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(raw)), scale);
        const __m256d wHigh =
            _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(raw, 1)), scale);
        const __m256 white = _mm256_set_m128(_mm256_cvtpd_ps(wHigh), _mm256_cvtpd_ps(wLow));
        const __m256 rotated = _mm256_permutevar8x32_ps(white, rotate);
        const __m256 before = _mm256_blend_ps(rotated, carried, 1);
        carried = rotated;
        const __m256d oLow =
            _mm256_add_pd(_mm256_mul_pd(g1s, _mm256_cvtps_pd(_mm256_castps256_ps128(before))),
                          _mm256_mul_pd(g0s, wLow));
        const __m256d oHigh =
            _mm256_add_pd(_mm256_mul_pd(g1s, _mm256_cvtps_pd(_mm256_extractf128_ps(before, 1))),
                          _mm256_mul_pd(g0s, wHigh));
        outs = _mm256_set_m128(_mm256_cvtpd_ps(oHigh), _mm256_cvtpd_ps(oLow));
        _mm256_storeu_ps(out + k, outs);
    }
#endif
    float white = _mm256_cvtss_f32(carried);
    float last = _mm256_cvtss_f32(_mm256_permutevar8x32_ps(outs, rotate));
    for (; k < count; ++k) {
        const double w = static_cast<int32_t>(seed * kPowersOfThree.p[k + 1]) * kScale;
        last = static_cast<float>(g1 * white + g0 * w);
        out[k] = last;
        white = static_cast<float>(w);
    }
    s.seed = seed * kPowersOfThree.p[count];
    s.raw = static_cast<int32_t>(s.seed);
    s.white = white;
    s.out = last;
}
#elif defined(__SSE2__)
// SSE2 has no 32-bit multiplication of four lanes: the states of lanes 0 and 2, then of 1 and 3,
// as 64-bit products, whose low halves are the states modulo 2^32.
inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    if (count <= 0) return;
    constexpr double kScale = 9e-10;
    const uint32_t seed = s.seed;
    const double g0 = s.g0;
    const double g1 = s.g1;
    const __m128i seeds = _mm_set1_epi32(static_cast<int32_t>(seed));
    const __m128d scale = _mm_set1_pd(kScale);
    const __m128d g0s = _mm_set1_pd(g0);
    const __m128d g1s = _mm_set1_pd(g1);
    // Lane 3: the white value before the next vector.
    __m128 carried = _mm_set1_ps(s.white);
    __m128 outs = _mm_setzero_ps();
    int32_t k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i powers =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPowersOfThree.p + k + 1));
        const __m128i even = _mm_mul_epu32(seeds, powers);
        const __m128i odd = _mm_mul_epu32(seeds, _mm_srli_epi64(powers, 32));
        const __m128i raw =
            _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
        const __m128d wLow = _mm_mul_pd(_mm_cvtepi32_pd(raw), scale);
        const __m128d wHigh = _mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(raw, 0xee)), scale);
        const __m128 white = _mm_movelh_ps(_mm_cvtpd_ps(wLow), _mm_cvtpd_ps(wHigh));
        const __m128 before =
            _mm_castsi128_ps(_mm_or_si128(_mm_slli_si128(_mm_castps_si128(white), 4),
                                          _mm_srli_si128(_mm_castps_si128(carried), 12)));
        carried = white;
        const __m128d oLow =
            _mm_add_pd(_mm_mul_pd(g1s, _mm_cvtps_pd(before)), _mm_mul_pd(g0s, wLow));
        const __m128d oHigh = _mm_add_pd(
            _mm_mul_pd(g1s, _mm_cvtps_pd(_mm_movehl_ps(before, before))), _mm_mul_pd(g0s, wHigh));
        outs = _mm_movelh_ps(_mm_cvtpd_ps(oLow), _mm_cvtpd_ps(oHigh));
        _mm_storeu_ps(out + k, outs);
    }
    float white = _mm_cvtss_f32(_mm_shuffle_ps(carried, carried, 0xff));
    float last = _mm_cvtss_f32(_mm_shuffle_ps(outs, outs, 0xff));
    for (; k < count; ++k) {
        const double w = static_cast<int32_t>(seed * kPowersOfThree.p[k + 1]) * kScale;
        last = static_cast<float>(g1 * white + g0 * w);
        out[k] = last;
        white = static_cast<float>(w);
    }
    s.seed = seed * kPowersOfThree.p[count];
    s.raw = static_cast<int32_t>(s.seed);
    s.white = white;
    s.out = last;
}
#else
inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    constexpr double kScale = 9e-10;
    const uint32_t seed = s.seed;
    float white = s.white;
    for (int32_t k = 0; k < count; ++k) {
        const double w = static_cast<int32_t>(seed * kPowersOfThree.p[k + 1]) * kScale;
        out[k] = static_cast<float>(s.g1 * white + s.g0 * w);
        white = static_cast<float>(w);
    }
    if (count <= 0) return;
    s.seed = seed * kPowersOfThree.p[count];
    s.raw = static_cast<int32_t>(s.seed);
    s.white = white;
    s.out = out[count - 1];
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
