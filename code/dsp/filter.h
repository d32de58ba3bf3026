// The voice's multimode filter: a two-integrator state-variable filter with six response types,
// its cutoff steered every 32 samples by the smoothed "Cutoff", an envelope and a built-in
// triangle LFO that can follow the host's tempo and song position.
#pragma once

#include <cstdint>

#include "dsp/songtime.h"
#include "shared/tables.h"

namespace drubel {

enum FilterType : int32_t {
    kFilterLowPass = 0,
    kFilterBandPass = 1,
    kFilterShelving = 2,
    kFilterHighPass = 3,
    kFilterNotch = 4,
    kFilterBell = 5,
};

struct FilterRun;

class VoiceFilter {
public:
    // The running values that a processing call moves, for inspection.
    struct State {
        float cutoffSmoothed;
        float freqCoef;
        float dampCoef;
        float band;
        float low;
        float in1;
        float in2;
        float lfoPhase;
        float lfoIncrement;
        int32_t updateCounter;
    };

    // Starts on the process-wide 44100 Hz tables.
    VoiceFilter();
    VoiceFilter(const VoiceFilter&) = delete;
    VoiceFilter& operator=(const VoiceFilter&) = delete;

    // The coefficient table and the sample rate of this filter (none means the 44100 Hz set).
    // The tables must outlive the filter.
    void setRateTables(const SampleRateTables* tables);

    // "Filter Type", truncated to a code; codes outside 0..5 filter as low pass.
    void setType(float value);
    // "Cutoff", 0 to 1 on a semitone scale from about 11.6 Hz to 18.8 kHz at 44100 Hz.
    void setCutoff(float value);
    // "Resonance", 0 to 1; for the two EQ types it is the boost (above 0.5) or cut.
    void setResonance(float value);
    // "Filter Env" and "Filter Env Vel", -1 to 1, shaped as signed v^4.
    void setEnvAmount(float value);
    void setEnvVelocity(float value);
    // "Filter Mod Speed", 0 to 1: 0.01 Hz to 1 kHz; exactly 0 stops the free-running LFO.
    void setModSpeed(float value);
    // The LFO cycle in MIDI clocks (24 to a quarter note) when above 0; 0 runs free, -1
    // restarts the cycle at every note.
    void setModSync(float value);
    // "Filter Mod Depth", -1 to 1, shaped as signed v^4.
    void setModDepth(float value);

    // Note start with its velocity, 0 to 1: places the LFO phase, then resets.
    void trigger(float velocity);
    // Clears the signal state and restarts the update grid; the LFO phase is kept.
    void reset();

    // Filters `count` samples in place. `env` holds one envelope value per sample; `time` steers
    // a synced LFO.
    void process(float* buffer, const float* env, const SongTime& time, int32_t count);
    // The same result with the update-point test on every sample; kept to check `process`.
    void processReference(float* buffer, const float* env, const SongTime& time, int32_t count);

    // Lane rendering (the filters of several voices at once): the set-up and the tear-down of
    // one processing call, and the samples until its first update point (1 to 32).
    void beginRun(FilterRun& run, const SongTime& time) const { loadRun(run, time); }
    void endRun(const FilterRun& run, int32_t counter) {
        updateCounter = counter;
        storeRun(run);
    }
    int32_t samplesToUpdate() const { return updateCounter; }

    State state() const;
    float envelopeDepth() const { return totalEnvAmount; }

private:
    void applyType(int32_t code);
    void updateEnvelopeDepth();
    void computeFreeIncrement();
    void loadRun(FilterRun& run, const SongTime& time) const;
    void storeRun(const FilterRun& run);

    float velocity = 1.0f;
    int32_t type = kFilterLowPass;
    float cutoffTarget = 0.9f;
    float resonance = 0.0f;
    float envAmount = 0.0f;
    float envVelAmount = 0.0f;
    float totalEnvAmount = 0.0f;
    float modSpeed = 0.1f;
    float modSync = 0.0f;
    float modDepth = 0.0f;
    float lfoPhase = 0.0f;       // cycles, 0 to 1
    float lfoIncrement = 0.1f;   // cycles per update point
    float freeIncrement = 0.1f;  // the free-running LFO's, from "Filter Mod Speed" and the rate
    float glideKeep = 0.75f;
    float glideStep = 0.25f;
    float cutoffSmoothed = 0.9f;
    float freqCoef = 0.0f;
    float dampCoef = 0.0f;
    float band = 0.0f;
    float low = 0.0f;
    float in1 = 0.0f;
    float in2 = 0.0f;
    float inMix0 = 0.5f;
    float inMix1 = 1.0f;
    float inMix2 = 0.5f;
    float lowGain = 0.0f;
    float bandGain = 0.0f;
    float highGain = 0.0f;
    float directGain = 0.0f;
    int32_t updateCounter = 1;  // samples until the next update point, 1 to 32
    const SampleRateTables* tables = nullptr;
    float sampleRate = 44100.0f;
};

}  // namespace drubel
