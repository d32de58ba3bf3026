// The oscillators' span loops for the wavetables (each sample's two table values in one load) and
// the unfiltered noise (its random states as powers of 3, without a serial chain, so that the
// compiler vectorises it); included by lanes_<set>.cpp, compiled for each instruction set.
#pragma once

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

// 3^(k+1) modulo 2^32: the random state k + 1 draws on.
struct PowersOfThree {
    uint32_t p[kSpanLength];
    constexpr PowersOfThree() : p() {
        uint32_t x = 3u;
        for (int32_t k = 0; k < kSpanLength; ++k) {
            p[k] = x;
            x *= 3u;
        }
    }
};
constexpr PowersOfThree kPowersOfThree{};

inline void noiseSpan(NoiseSpan& s, float* out, int32_t count) {
    if (count <= 0) return;
    constexpr double kScale = 9e-10;
    const uint32_t seed = s.seed;
    float white[kSpanLength + 1];
    double w[kSpanLength];
    white[0] = s.white;
    for (int32_t k = 0; k < count; ++k) {
        w[k] = static_cast<int32_t>(seed * kPowersOfThree.p[k]) * kScale;
        white[k + 1] = static_cast<float>(w[k]);
    }
    const double g0 = s.g0;
    const double g1 = s.g1;
    for (int32_t k = 0; k < count; ++k) out[k] = static_cast<float>(g1 * white[k] + g0 * w[k]);
    s.seed = seed * kPowersOfThree.p[count - 1];
    s.raw = static_cast<int32_t>(s.seed);
    s.white = white[count];
    s.out = out[count - 1];
}

}  // namespace

}  // namespace drubel
