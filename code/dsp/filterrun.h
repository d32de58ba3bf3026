// One processing call of the voice filter in double precision: the state it moves and its two
// steps, the update point and the sample. Shared by the filter and the voice lanes, which run the
// same steps for several voices at once and must give the same bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/filter.h"

namespace drubel {

// Everything a processing call reads and moves, held in double precision for the call.
struct FilterRun {
    double f, q, band, low, in1, in2;
    double mix0, mix1, mix2;
    double lowGain, bandGain, highGain, directGain;
    double phase, increment;
    double smoothedAtStart, smoothed, target, keep, step;
    double envDepth, modDepth, resonance;
    int32_t type;
    const float* table;
};

// Internal linkage on purpose: the lane kernels are compiled once per instruction set, and each
// must keep its own copy of these steps.
namespace {

constexpr int32_t kFilterUpdateInterval = 32;  // samples between coefficient updates
constexpr double kFilterInputScale = 0.18;     // headroom for the resonant peak
constexpr double kFilterBandLimit = 0.6;       // keeps the filter bounded when damping vanishes

// Written so that a NaN ends up at 0 and can never index the coefficient table.
inline double clampUnit(double c) {
    return c > 0.0 ? (c < 1.0 ? c : 1.0) : 0.0;
}

// y - floor(y) in [0, 1): for a tiny negative y the difference rounds to 1.0, which is 0.
inline double fracUnit(double y) {
    double f = y - std::floor(y);
    return f < 1.0 ? f : 0.0;
}

inline bool isEqType(int32_t type) {
    return type == kFilterShelving || type == kFilterBell;
}

// Integrator and damping coefficients for a cutoff c in [0, 1].
inline void cutoffCoefficients(const float* table, int32_t type, double resonance, double c,
                               double& f, double& q) {
    double r = 0.0;
    if (!isEqType(type)) {
        double c2 = c * c;
        double c4 = c2 * c2;
        double c8 = c4 * c4;
        // Resonance eases off by up to 90 % toward the top, where the filter would scream.
        r = resonance * (1.0 - 0.9 * (c8 * c8));
    }
    double p = 127.0 * c;
    int32_t i = static_cast<int32_t>(p);
    double phi = p - i;
    f = (1.0 - phi) * table[i] + phi * table[i + 1];
    double d = 1.0 - r;
    double d2 = d * d;
    q = d2 * d2 * (2.0 - f);
}

// One update point: LFO value and advance, one glide step from the call's start value, then the
// coefficients for the summed cutoff.
inline void filterUpdate(FilterRun& run, float envelope) {
    double lfo = std::fabs(run.phase - 0.5) * 4.0 - 1.0;
    run.phase = fracUnit(run.phase + run.increment);
    run.smoothed = run.smoothedAtStart * run.keep + run.target * run.step;
    double c = clampUnit(envelope * run.envDepth + run.smoothed + lfo * run.modDepth);
    cutoffCoefficients(run.table, run.type, run.resonance, c, run.f, run.q);
}

inline float filterSample(FilterRun& run, float input) {
    double x = kFilterInputScale * input;
    double s = run.mix0 * x + run.mix1 * run.in1 + run.mix2 * run.in2;
    double high = s - run.q * run.band - run.low;
    double band = run.band + run.f * high;
    // Two one-sided limits: the same clamp, but they compile to min/max without a branch.
    band = band > kFilterBandLimit ? kFilterBandLimit : band;
    band = band < -kFilterBandLimit ? -kFilterBandLimit : band;
    run.band = band;
    run.low = run.low + run.f * band;
    run.in2 = run.in1;
    run.in1 = x;
    return static_cast<float>(run.directGain * x + run.highGain * high + run.bandGain * band +
                              run.lowGain * run.low);
}

}  // namespace

}  // namespace drubel
