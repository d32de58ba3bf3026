// Builds the waveform, interpolation and sample-rate tables, and keeps one immutable set per
// sample rate for the whole process so that instances at different rates never disturb each other.
#include "shared/tables.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>

#include "shared/fft.h"

namespace drubel {

namespace {

constexpr int kHalf = kWaveLength / 2;

float naiveValue(int shape, int j) {
    switch (shape) {
        case kWaveSine:
            return static_cast<float>(std::cos(2.0 * M_PI * j / kWaveLength));
        case kWaveTriangle:
            return static_cast<float>(j < kHalf ? 1.0 - j / 128.0 : j / 128.0 - 3.0);
        case kWaveSquare:
            return j < kHalf ? 1.0f : -1.0f;
        default:  // sawtooth: falls from +1 to -0.99609375
            return static_cast<float>(1.0 - j / 256.0);
    }
}

// Level k keeps harmonics 1 to 256 >> k; bins 0 and H+1 to 511-H are cleared.
void bandLimit(WaveTables& t, int shape) {
    float specReal[kWaveLength];
    float specImag[kWaveLength];
    for (int j = 0; j < kWaveLength; ++j) {
        specReal[j] = t.wave[shape][0][j] / kWaveLength;
        specImag[j] = 0.0f;
    }
    fft(specReal, specImag, kWaveLength, -1);
    for (int level = 1; level < kWaveLevels; ++level) {
        const int harmonics = 256 >> level;
        float re[kWaveLength];
        float im[kWaveLength];
        for (int j = 0; j < kWaveLength; ++j) {
            const bool kept = j != 0 && (j <= harmonics || j >= kWaveLength - harmonics);
            re[j] = kept ? specReal[j] : 0.0f;
            im[j] = kept ? specImag[j] : 0.0f;
        }
        fft(re, im, kWaveLength, 1);
        float* table = t.wave[shape][level];
        for (int j = 0; j < kWaveLength; ++j) table[j] = re[j];
        table[kWaveLength] = table[0];
    }
}

int levelFor(int semitone) {
    if (semitone <= 164) return 0;
    if (semitone >= 249) return 8;
    return (semitone - 153) / 12;
}

}  // namespace

void fillWaveTables(WaveTables& t) {
    for (int shape = 0; shape < kWaveShapes; ++shape) {
        for (int j = 0; j < kWaveLength; ++j) t.wave[shape][0][j] = naiveValue(shape, j);
        t.wave[shape][0][kWaveLength] = t.wave[shape][0][0];
    }
    for (int level = 1; level < kWaveLevels; ++level) {
        for (int j = 0; j <= kWaveLength; ++j) {
            t.wave[kWaveSine][level][j] = t.wave[kWaveSine][0][j];
        }
    }
    bandLimit(t, kWaveSawtooth);
    bandLimit(t, kWaveTriangle);
    bandLimit(t, kWaveSquare);
    for (int s = 0; s < 256; ++s) t.levelForSemitone[s] = levelFor(s);
}

void fillInterpolationTables(WaveTables& t) {
    for (int j = 0; j < 256; ++j) t.lerpWeights[j] = static_cast<float>(1.0 - j / 256.0);

    // A windowed sinc low-pass at about 0.707 of the recordings' Nyquist frequency.
    const double delta = 2.221106006378;
    for (int f = 0; f < 256; ++f) {
        double h[8];
        double sum = 0.0;
        for (int tap = 0; tap < 8; ++tap) {
            const double x = (tap - 3 - f / 256.0) * delta;
            const double sinc = x == 0.0 ? 1.0 : std::sin(x) / x;
            const double window = 0.52 + 0.48 * std::cos(M_PI * x / (4.0 * delta));
            h[tap] = sinc * window;
            sum += h[tap];
        }
        for (int tap = 0; tap < 8; ++tap) {
            t.sincKernel[f][tap] = static_cast<float>(h[tap] / sum / 32768.0);
            t.sincKernelWide[f][tap] = t.sincKernel[f][tap];
        }
    }
    for (int shape = 0; shape < kWaveShapes; ++shape) {
        for (int level = 0; level < kWaveLevels; ++level) {
            t.tableSet[shape][level] =
                shape == kWaveSine ? t.wave[kWaveSine][0] : t.wave[shape][level];
        }
    }
}

void fillSampleRateTables(SampleRateTables& t, float rate) {
    if (!(rate > 1.0f)) rate = 44100.0f;
    t.sampleRate = rate;

    // Below 880 Hz even 440 Hz lies above Nyquist, so no entry below it is usable: Nyquist itself
    // stands in. (An entry above 0.5 would overflow the oscillators' 27-bit phase step.)
    long double f = 440.0L;
    for (int s = 189; s <= 256; ++s) {
        float entry = static_cast<float>(f / rate);
        if (entry > 0.5f) entry = s > 189 ? t.pitchIncrement[s - 1] : 0.5f;
        t.pitchIncrement[s] = entry;
        f *= 1.0594631433486938L;
    }
    f = 440.0L;
    for (int s = 189; s >= 0; --s) {
        float entry = std::min(static_cast<float>(f / rate), 0.5f);
        if (!(entry > 0.0f) && s < 189) entry = t.pitchIncrement[s + 1];
        t.pitchIncrement[s] = entry;
        f *= 0.9438742690371031L;
    }
    t.pitchIncrement[257] = t.pitchIncrement[256];

    // Single-precision pi, as the coefficients have always been computed with it. Above the
    // Nyquist frequency 2 sin() would fall again (and turn negative at low rates, which makes the
    // filter unstable), so the argument stops at a quarter turn and the limit 1.9 applies there.
    const long double pi = 3.1415927410125732L;
    const long double up = std::pow(2.0L, 0.08333333333333333L);
    long double g = 440.0L;
    for (int i = 63; i <= 128; ++i) {
        t.filterFrequency[i] = static_cast<float>(g);
        const long double x = std::min(pi * g / rate, pi / 2.0L);
        t.filterCoefficient[i] = static_cast<float>(std::min(2.0L * std::sin(x), 1.9L));
        g *= up;
    }
    g = 440.0L;
    for (int i = 63; i >= 0; --i) {
        t.filterFrequency[i] = static_cast<float>(g);
        const long double x = std::min(pi * g / rate, pi / 2.0L);
        t.filterCoefficient[i] = static_cast<float>(std::max(2.0L * std::sin(x), 0.0005L));
        g /= up;
    }
    t.filterFrequency[129] = t.filterFrequency[128];
    t.filterCoefficient[129] = t.filterCoefficient[128];
}

const WaveTables& waveTables() {
    static const std::unique_ptr<WaveTables> tables = [] {
        auto t = std::make_unique<WaveTables>();
        fillWaveTables(*t);
        fillInterpolationTables(*t);
        return t;
    }();
    return *tables;
}

const SampleRateTables& sampleRateTables(float rate) {
    if (!(rate > 1.0f)) rate = 44100.0f;
    // The sets are small (about 2 KB) and never freed, since another instance's audio thread
    // may still read any of them. A host that steps through thousands of rates gets the 44100
    // set for the rest rather than an ever-growing heap.
    constexpr size_t kMaxSets = 4096;
    static std::mutex mutex;
    static std::list<std::unique_ptr<SampleRateTables>> sets;
    std::lock_guard<std::mutex> lock(mutex);
    const SampleRateTables* fallback = nullptr;
    for (const auto& set : sets) {
        if (set->sampleRate == rate) return *set;
        if (set->sampleRate == 44100.0f) fallback = set.get();
    }
    if (sets.size() >= kMaxSets && fallback != nullptr) return *fallback;
    auto set = std::make_unique<SampleRateTables>();
    fillSampleRateTables(*set, rate);
    sets.push_back(std::move(set));
    return *sets.back();
}

}  // namespace drubel
