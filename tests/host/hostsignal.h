// Measuring what the plug-in plays: long renders in host-sized blocks, levels of sample windows
// and the frequency of a steady tone from its zero crossings.
#pragma once

#include <array>
#include <cmath>
#include <vector>

#include "testhost.h"

namespace drubel::test {

using Buses = std::array<std::vector<float>, TestHost::kOutputs>;

// Renders `frames` samples in blocks of `block`, sending `midi` before the first block.
inline Buses renderFor(TestHost& host, int frames, int block = 256,
                       const std::vector<TestHost::Midi>& midi = {}) {
    Buses out;
    if (!midi.empty()) host.sendMidi(midi);
    for (int done = 0; done < frames; done += block) {
        const int n = std::min(block, frames - done);
        host.render(n);
        for (int o = 0; o < TestHost::kOutputs; ++o) {
            out[o].insert(out[o].end(), host.outputs[o].begin(), host.outputs[o].end());
        }
    }
    return out;
}

inline double rms(const std::vector<float>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

inline double rms(const std::vector<float>& x) {
    return rms(x, 0, x.size());
}

// RMS of the first difference: how much the signal moves. A tone cut off leaves the output DC
// blocker with an offset that creeps back to 0 over a fraction of a second; that hardly moves,
// so it reads as silence here, while a 100 Hz tone of level 0.01 reads as 4e-5.
inline double level(const std::vector<float>& x, size_t from, size_t to) {
    to = std::min(to, x.size());
    if (to <= from + 1) return 0.0;
    double sum = 0.0;
    for (size_t i = from + 1; i < to; ++i) {
        const double d = static_cast<double>(x[i]) - x[i - 1];
        sum += d * d;
    }
    return std::sqrt(sum / static_cast<double>(to - from - 1));
}

inline double level(const std::vector<float>& x) {
    return level(x, 0, x.size());
}

// Thresholds of level().
constexpr double kSilent = 1e-6;
constexpr double kSounding = 1e-4;

// Index of the first sample above `threshold` in magnitude, or -1.
inline long firstAbove(const std::vector<float>& x, double threshold = 1e-6) {
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) return static_cast<long>(i);
    }
    return -1;
}

// Frequency in Hz of a steady tone in [from, to), from its upward zero crossings, each placed
// between samples by linear interpolation.
inline double frequency(const std::vector<float>& x, size_t from, size_t to, double rate) {
    to = std::min(to, x.size());
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return (crossings - 1) * rate / (last - first);
}

}  // namespace drubel::test
