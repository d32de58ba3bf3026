// The "crack" of a voice: a burst of back-to-back squared ramps (1 to 5000 per second) that the
// mixer uses to chop the sound into repeated pulses, as in a hand clap or a snare's rattle.
#pragma once

#include <cstdint>

#include "dsp/powercache.h"

namespace drubel {

class CrackGenerator {
public:
    CrackGenerator() = default;
    CrackGenerator(const CrackGenerator&) = delete;
    CrackGenerator& operator=(const CrackGenerator&) = delete;

    // Hz; 1.0 or less means 44100. Takes effect at the next trigger or speed change.
    void setSampleRate(float rate);
    // 0..1: 5000^v pulses per second; a change during a burst acts from the next sample.
    void setSpeed(float v);
    // "Cycles" 0..50: the burst has trunc(v) + 1 pulses; 50 means endless. A change during a
    // burst acts at the next pulse end.
    void setLength(float v);
    // Powers through a cache shared with other units (null: none); it must outlive its use.
    void usePowerCache(PowerCache* cache) { powers_ = cache; }
    void trigger();
    void reset();

    // Writes count samples: the pulses, then 1.0 once the burst is over. Renders a pulse's
    // samples from its start and the step, without the sample-to-sample chain where that gives
    // the same bits; same output and state as processPlain.
    void process(float* buffer, int32_t count);
    void processPlain(float* buffer, int32_t count);
    // Moves the state on by count samples exactly as process would, writing nothing: for a
    // voice whose mixer does not read the crack (its level is zero), so that a level raised
    // later finds the burst where it would be.
    void advance(int32_t count);

    // Whether every sample the next process() call writes gives the same product with `level`
    // (a steady block, or a level of zero while the pulses stay within [0, 1]), and a sample
    // that gives it; `steady` tells whether that call would only fill the block, leaving the
    // state as it is.
    bool uniformProduct(double level, float& sample, bool& steady) const;

private:
    void computeStep();
    bool exactStretches(double ramp, double step) const;
    template <bool kWrite>
    void renderBlock(float* buffer, int32_t count);
    template <bool kWrite>
    void renderChain(float* buffer, int32_t count);
    static void endPulse(double& ramp, double& step, int32_t& cycle, int32_t length);

    float speed_ = 0.1f;
    int32_t length_ = 4;
    int32_t cycle_ = 10;     // pulses completed since the trigger
    float ramp_ = 1.0f;      // falls from 1 to 0 over one pulse
    float rampStep_ = 0.0f;  // 0 when no burst runs
    float sampleRate_ = 44100.0f;
    PowerCache* powers_ = nullptr;
    float burstStep_ = -1.0f;  // the step of the current speed and rate; below 0: not yet known
};

}  // namespace drubel
