// The stereo "spread" echo of one output pair: a 2-second mono line read by a full-length tap A
// and a shorter tap B, each with a low-cut/high-cut filter, feedback from tap A only, optional
// tempo sync and a slow sweep that moves the two taps in opposite directions.
#pragma once

#include <cstdint>
#include <memory>

#include "dsp/songtime.h"

namespace drubel {

class DelayEffect {
public:
    DelayEffect();
    ~DelayEffect() = default;
    DelayEffect(const DelayEffect&) = delete;
    DelayEffect& operator=(const DelayEffect&) = delete;

    // Parameter setters, each in the parameter's own range (values outside it are limited).
    void setTime(float time);          // 0..1; the fraction of the line is time squared
    void setSync(float clocks);        // note length in MIDI clocks; 0 is not synced
    void setFeedback(float feedback);  // -1..1
    void setSpread(float spread);      // -0.5..0.5; >= 0 puts tap B on the left
    void setModSpeed(float speed);     // 0..1, i.e. 0.01 Hz to 10 Hz
    void setModDepth(float depth);     // 0..1
    void setLoCut(float loCut);        // 0..1
    void setHiCut(float hiCut);        // 0..1; 1 leaves the highs untouched

    // Hz. Reallocates the line only when its length changes; a failed allocation raises the
    // process-wide out-of-memory flag and leaves the delay silent. Not for the audio thread.
    void setSampleRate(float rate);

    // Clears the taps and restarts the write position and the sweep; the line keeps ringing.
    void reset();

    // Adds the echoes onto left and right and consumes `send` (left at 0). `time` gives the tempo
    // of a synced delay.
    void process(float* left, float* right, float* send, const SongTime& time, int32_t count);
    // The same with the two taps one after the other in plain double arithmetic: the reference
    // that process, which runs them side by side in vector lanes where it can, matches bit for
    // bit.
    void processPlain(float* left, float* right, float* send, const SongTime& time, int32_t count);

private:
    void updateFilterWeights();
    void updateModIncrement();
    double lineFraction(const SongTime& time) const;
    bool silent(const float* send, int32_t count) const;
    template <bool kModulated>
    void runSilent(float* outA, float* outB, int32_t count);
    void countZeroWrites(int32_t count);
    void processWith(bool plain, float* left, float* right, float* send, const SongTime& time,
                     int32_t count);
    template <bool kModulated>
    void run(float* outA, float* outB, float* send, double fullA, double fullB, int32_t count);
    template <bool kModulated>
    void runPaired(float* outA, float* outB, float* send, double fullA, double fullB,
                   int32_t count);

    float timeFraction;
    float syncClocks;
    float spread;
    float feedback;
    float lfoSpeed;
    float lfoDepth;
    float loCutFactor;
    float hiCut;
    float tapOutB = 0;
    float tapOutA = 0;
    float tapPrevB = 0;
    float tapPrevA = 0;
    float coefNow = 1;
    float coefPrev = 0;
    float coefHold = 0;
    std::unique_ptr<float[]> line;
    uint32_t lineMask = 0;
    uint32_t writeIndex = 0;
    uint32_t zeroWrites = 0;  // the latest writes that were all zero bits, up to the line length
    float modPhase = 0;
    float modIncrement = 0;
    float sampleRate;
    float maxDelaySamples = 0;
};

}  // namespace drubel
