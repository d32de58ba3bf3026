// The per-sample loops of the mixer, the drive and the amplifier, with their gains as plain
// values. The units call them, and so do the lane kernels, compiled once more for each wider
// instruction set; the loops hold no recurrence, so any vector width gives the same bits.
#pragma once

#include <cstdint>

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

}  // namespace

}  // namespace drubel
