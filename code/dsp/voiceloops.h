// The per-sample loops of the mixer, the drive and the amplifier, with their gains as plain
// values. The units call them, and so do the lane kernels, compiled once more for each wider
// instruction set; the loops hold no recurrence, so any vector width gives the same bits.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace drubel {

struct MixGains {
    double osc1Level, osc2Level, depth, ringModLevel, crackLevel, crackKeep;
};

struct DriveGains {
    bool bypass;  // "Drive" 0: the block stays untouched, clipping included
    double gain, upper, lower;
};

struct AmpGains {
    bool single;  // a single output: left only, no pan and no delay send
    double gain, left, right, send;
};

// Internal linkage on purpose: each instruction set keeps its own copy.
namespace {

inline void mixSamples(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                       const float* crack, int32_t count) {
    const double osc1Level = g.osc1Level;
    const double osc2Level = g.osc2Level;
    const double depth = g.depth;
    const double ringModLevel = g.ringModLevel;
    const double crackLevel = g.crackLevel;
    const double crackKeep = g.crackKeep;
    for (int32_t i = 0; i < count; ++i) {
        // Oscillator 2's gain never turns negative or above unity, whatever the envelope does.
        // Two selects ahead of the other loads: in this form the compiler vectorises the loop.
        double e = levelEnv[i] * depth + osc2Level;
        e = e < 0.0 ? 0.0 : e;
        e = e > 1.0 ? 1.0 : e;
        const double a = io[i];
        const double b = osc2[i];
        const double s = osc1Level * a + ringModLevel * a * b + e * b;
        io[i] = static_cast<float>(s * (crackKeep + crack[i] * crackLevel));
    }
}

// mixSamples for a block in which every crack sample gives the same factor (crackKeep + crack *
// crackLevel, computed once by the caller as there): the same bits without the crack's samples.
inline void mixSamplesScaled(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                             double scale, int32_t count) {
    const double osc1Level = g.osc1Level;
    const double osc2Level = g.osc2Level;
    const double depth = g.depth;
    const double ringModLevel = g.ringModLevel;
    for (int32_t i = 0; i < count; ++i) {
        double e = levelEnv[i] * depth + osc2Level;
        e = e < 0.0 ? 0.0 : e;
        e = e > 1.0 ? 1.0 : e;
        const double a = io[i];
        const double b = osc2[i];
        const double s = osc1Level * a + ringModLevel * a * b + e * b;
        io[i] = static_cast<float>(s * scale);
    }
}

// Above the ceiling: ceiling, else below the floor: floor (the ceiling wins when the limits
// cross). A NaN compares false both times and passes through.
inline float driveSample(float x, double gain, double upper, double lower) {
    double y = x * gain;
    double floored = y < lower ? lower : y;
    return static_cast<float>(y > upper ? upper : floored);
}

inline void driveSamples(const DriveGains& g, float* buffer, int32_t count) {
    if (g.bypass) return;
    const double gain = g.gain;
    const double upper = g.upper;
    const double lower = g.lower;
    for (int32_t i = 0; i < count; ++i) buffer[i] = driveSample(buffer[i], gain, upper, lower);
}

inline void ampSamples(const AmpGains& g, float* left, float* right, float* send,
                       const float* signal, const float* env, int32_t count) {
    if (g.single) {
        const double gain = g.gain;
        for (int32_t i = 0; i < count; ++i)
            left[i] = static_cast<float>(left[i] + static_cast<double>(signal[i]) * env[i] * gain);
        return;
    }
    const double leftGain = g.left;
    const double rightGain = g.right;
    const double sendGain = g.send;
    for (int32_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(signal[i]) * env[i];
        right[i] = static_cast<float>(right[i] + rightGain * x);
        left[i] = static_cast<float>(left[i] + leftGain * x);
        send[i] = static_cast<float>(send[i] + sendGain * x);
    }
}

// The mixer and the amplifier written out in vectors for the lane kernels (the units keep the
// loops above, the reference). GCC turned the mixer's clamps into compares, masks and blends
// and loaded every input twice, once for each half of a vector; here each clamp is one max or
// min in the operand order that keeps a NaN as the selects do (maxpd returns its second operand
// unless the first is greater), each input is one converting load, and each output one store.
// The samples after the last whole vector go through the loops above.
#if defined(__AVX2__)
#define DRUBEL_VOICE_VECTORS 1
struct Doubles {
    using V = __m256d;
    static constexpr int32_t kWidth = 4;
    static V set1(double x) { return _mm256_set1_pd(x); }
    static V load(const float* p) { return _mm256_cvtps_pd(_mm_loadu_ps(p)); }
    static void store(float* p, V x) { _mm_storeu_ps(p, _mm256_cvtpd_ps(x)); }
    static V add(V a, V b) { return _mm256_add_pd(a, b); }
    static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
    static V max(V a, V b) { return _mm256_max_pd(a, b); }
    static V min(V a, V b) { return _mm256_min_pd(a, b); }
};
#elif defined(__SSE2__)
#define DRUBEL_VOICE_VECTORS 1
struct Doubles {
    using V = __m128d;
    static constexpr int32_t kWidth = 2;
    static V set1(double x) { return _mm_set1_pd(x); }
    static V load(const float* p) {
        return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
    }
    static void store(float* p, V x) {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(x));
    }
    static V add(V a, V b) { return _mm_add_pd(a, b); }
    static V mul(V a, V b) { return _mm_mul_pd(a, b); }
    static V max(V a, V b) { return _mm_max_pd(a, b); }
    static V min(V a, V b) { return _mm_min_pd(a, b); }
};
#endif

#if defined(DRUBEL_VOICE_VECTORS)
// osc1Level * a + ringModLevel * a * b + e * b before the crack's factor, as mixSamples sums it.
template <typename D>
struct MixVectors {
    using V = typename D::V;
    V osc1Level, osc2Level, depth, ringModLevel, zero, one;
    explicit MixVectors(const MixGains& g)
        : osc1Level(D::set1(g.osc1Level)),
          osc2Level(D::set1(g.osc2Level)),
          depth(D::set1(g.depth)),
          ringModLevel(D::set1(g.ringModLevel)),
          zero(D::set1(0.0)),
          one(D::set1(1.0)) {}
    V sum(const float* io, const float* osc2, const float* levelEnv) const {
        V e = D::add(D::mul(D::load(levelEnv), depth), osc2Level);
        e = D::max(zero, e);  // e < 0 ? 0 : e
        e = D::min(one, e);   // e > 1 ? 1 : e
        const V a = D::load(io);
        const V b = D::load(osc2);
        return D::add(D::add(D::mul(osc1Level, a), D::mul(D::mul(ringModLevel, a), b)),
                      D::mul(e, b));
    }
};

inline void mixVectors(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                       const float* crack, int32_t count) {
    using D = Doubles;
    const MixVectors<D> m(g);
    const D::V crackLevel = D::set1(g.crackLevel);
    const D::V crackKeep = D::set1(g.crackKeep);
    int32_t i = 0;
    for (; i + D::kWidth <= count; i += D::kWidth) {
        const D::V s = m.sum(io + i, osc2 + i, levelEnv + i);
        D::store(io + i, D::mul(s, D::add(crackKeep, D::mul(D::load(crack + i), crackLevel))));
    }
    mixSamples(g, io + i, osc2 + i, levelEnv + i, crack + i, count - i);
}

inline void mixVectorsScaled(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                             double scale, int32_t count) {
    using D = Doubles;
    const MixVectors<D> m(g);
    const D::V factor = D::set1(scale);
    int32_t i = 0;
    for (; i + D::kWidth <= count; i += D::kWidth) {
        D::store(io + i, D::mul(m.sum(io + i, osc2 + i, levelEnv + i), factor));
    }
    mixSamplesScaled(g, io + i, osc2 + i, levelEnv + i, scale, count - i);
}

// The three buses in the plain order, right, left, send, each vector stored before the next
// bus's is loaded: the same sums when a host or a sound routes two of them to one bus.
inline void ampVectors(const AmpGains& g, float* left, float* right, float* send,
                       const float* signal, const float* env, int32_t count) {
    using D = Doubles;
    int32_t i = 0;
    if (g.single) {
        const D::V gain = D::set1(g.gain);
        for (; i + D::kWidth <= count; i += D::kWidth) {
            const D::V x = D::mul(D::mul(D::load(signal + i), D::load(env + i)), gain);
            D::store(left + i, D::add(D::load(left + i), x));
        }
        // A single output's other buses are never read and may be null: no offset on them.
        ampSamples(g, left + i, right, send, signal + i, env + i, count - i);
        return;
    }
    const D::V leftGain = D::set1(g.left);
    const D::V rightGain = D::set1(g.right);
    const D::V sendGain = D::set1(g.send);
    for (; i + D::kWidth <= count; i += D::kWidth) {
        const D::V x = D::mul(D::load(signal + i), D::load(env + i));
        D::store(right + i, D::add(D::load(right + i), D::mul(rightGain, x)));
        D::store(left + i, D::add(D::load(left + i), D::mul(leftGain, x)));
        D::store(send + i, D::add(D::load(send + i), D::mul(sendGain, x)));
    }
    ampSamples(g, left + i, right + i, send + i, signal + i, env + i, count - i);
}
#else
inline void mixVectors(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                       const float* crack, int32_t count) {
    mixSamples(g, io, osc2, levelEnv, crack, count);
}
inline void mixVectorsScaled(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                             double scale, int32_t count) {
    mixSamplesScaled(g, io, osc2, levelEnv, scale, count);
}
inline void ampVectors(const AmpGains& g, float* left, float* right, float* send,
                       const float* signal, const float* env, int32_t count) {
    ampSamples(g, left, right, send, signal, env, count);
}
#endif

}  // namespace

}  // namespace drubel
