// Waveform and sample-rate tables that the oscillators and filters read.
// Every table set is built once, never changed afterwards, and shared by all instances.
#pragma once

#include <cstdint>

namespace drubel {

constexpr int kWaveLength = 512;  // values per cycle; index 512 repeats index 0
constexpr int kWaveLevels = 9;    // level 0 naive, level k keeps harmonics 1..(256 >> k)
constexpr int kWaveShapes = 4;    // the table order follows the oscillator shape numbers

enum WaveShape { kWaveTriangle = 0, kWaveSine = 1, kWaveSquare = 2, kWaveSawtooth = 3 };

// Rate-independent tables.
struct WaveTables {
    float wave[kWaveShapes][kWaveLevels][kWaveLength + 1];
    int32_t levelForSemitone[256];
    float lerpWeights[256];    // W[j] = 1 - j/256
    float sincKernel[256][8];  // recording kernel; each phase sums to 1/32768
    // The same values widened to double, which saves the recordings eight conversions a sample.
    double sincKernelWide[256][8];
    const float* tableSet[kWaveShapes][kWaveLevels];  // the sine set points at its naive table
};

// Tables for one sample rate.
struct SampleRateTables {
    float sampleRate;
    float pitchIncrement[258];     // cycles per sample by semitone position; 189 = 440 Hz
    float filterFrequency[130];    // Hz by filter index; 63 = 440 Hz
    float filterCoefficient[130];  // 2 sin(pi f / rate), limited
};

void fillWaveTables(WaveTables& tables);
void fillInterpolationTables(WaveTables& tables);
void fillSampleRateTables(SampleRateTables& tables, float rate);

// The process-wide rate-independent set, built on first use (thread-safe).
const WaveTables& waveTables();

// The process-wide set for a sample rate (rates of 1.0 or less mean 44100), built on first use
// and kept for the life of the process. Not for the audio thread: it may build and lock.
const SampleRateTables& sampleRateTables(float rate);

}  // namespace drubel
