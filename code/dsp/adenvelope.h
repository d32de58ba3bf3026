// Attack-decay envelope of a voice, with a release that replaces the decay on a note-off.
// Envelope 1 modulates pitch, FM and cutoff; envelope 2 is the amplitude and the voice's loudness.
#pragma once

#include <cstdint>

#include "dsp/powercache.h"

namespace drubel {

class AdEnvelope {
public:
    // State numbers are part of the interface: the voice adds envelope 2's state to its level
    // for the playing lights, so every state but idle counts as sounding.
    enum State : int32_t {
        kIdle = 0,
        kReleaseTail = 1,
        kReleaseCurve = 2,
        kDecayTail = 3,
        kDecayCurve = 4,
        kAttack = 5,
    };

    AdEnvelope();
    AdEnvelope(const AdEnvelope&) = delete;
    AdEnvelope& operator=(const AdEnvelope&) = delete;

    // Hz; 1.0 or less means 44100.
    void setSampleRate(float rate);
    // All four take the sound's 0..1 settings. Attack: 0 = one sample, else 0.1 ms * 80000^a.
    // Decay and release: 10 ms * 1600^x. Decay 1.0 with a release above 0 holds until release.
    void setAttack(float a);
    void setDecay(float d);
    void setShape(float v);
    void setRelease(float r);
    // The four at once, with the coefficients computed once for them all (a note start sets
    // every one; one by one they would compute three sets of which only the last is used).
    void setSettings(float attack, float decay, float shape, float release);
    // The same without computing the coefficients: for a note start, whose trigger() computes
    // them, and which must follow before anything renders.
    void setSettingsForTrigger(float attack, float decay, float shape, float release);
    // Powers through a cache shared with other envelopes (null: none); it must outlive its use.
    void usePowerCache(PowerCache* cache) { powers_ = cache; }

    // Release position inside the next rendered run; negative for none. Ignored while the
    // release setting is 0, so such an envelope always plays its full decay.
    void scheduleRelease(int32_t offset);
    void trigger();
    void reset();

    // Renders count samples and returns the level, or 2 - level in the attack (so a voice in
    // its attack reports more than 1). Renders in 32-sample chunks; same output as processPlain.
    float process(float* buffer, int32_t count);
    // Sample-by-sample reference rendering.
    float processPlain(float* buffer, int32_t count);

    // Lane rendering (the envelopes of several voices at once): process() taken apart, so that a
    // caller can run the 32-sample chunks of many envelopes together. beginLanes renders up to
    // the scheduled release and returns the level and, in `done`, the first sample of the first
    // chunk; each chunk is either the recurrence level * m - c of laneRecurrence, which holds
    // unless sign * level >= limit at the chunk's end (else it is rendered again from its start
    // by renderAlone), or renderAlone itself; endLanes renders the last count - done samples and
    // returns what process returns.
    double beginLanes(float* buffer, int32_t count, int32_t& done);
    bool laneRecurrence(double& level, double& m, double& c, double& sign, double& limit) const;
    void renderAlone(float* buffer, int32_t count, double& level) {
        renderSamples(buffer, count, level);
    }
    float endLanes(float* buffer, int32_t count, double level);
    // A one-sample attack (step 1 from level 0) reaches exactly 1 on its first sample and hands
    // over to the decay there; the decay's recurrence from a level whose first step gives exactly
    // 1 writes the same samples and takes the same turns. foldAttack enters the decay and sets
    // `level` to such a level when there is one (a few neighbours of (1 + c) / m are tried), so
    // that the attack's chunk runs as a recurrence too; otherwise it changes nothing.
    bool foldAttack(double& level);
    static constexpr int32_t kLaneChunk = 32;

    // The curvature, 0 to 3, that a Shape setting of 0 to 1 gives: up to 1 exponential (1 is
    // linear), up to 2 inverted, above 2 cut inverted. Rounded to float as the envelope keeps it,
    // so that the display text names the curve that plays.
    static float curvature(float shape) { return static_cast<float>(3.0 * shape); }

    int32_t state() const { return state_; }
    float level() const { return level_; }

private:
    void computeAttackStep();
    void computeCoefficients(float s);
    void enterRelease();
    float result() const;
    void renderSamples(float* buffer, int32_t count, double& level);
    void renderChunk(float* chunk, double& level);

    int32_t pendingRelease_;
    float attackStep_;
    float decayValue_;
    float releaseValue_;
    float shape_;  // 0..3: up to 1 exponential, 1..2 inverted, above 2 cut inverted
    int32_t state_;
    float level_;
    float endLevel_;    // where a curve hands over to its exponential tail
    float multiplier_;  // each curve sample is level * multiplier - subtrahend
    float subtrahend_;
    float sampleRate_;
    float attackValue_;  // kept so that a new sample rate can recompute the attack step

    // The last coefficient sets computed, so that a note of an unchanged sound computes no
    // power: every input of computeCoefficients is in the key.
    struct CachedCoefficients {
        bool valid = false;
        bool hold = false;
        double time = 0.0;
        float s = 0.0f;
        float rate = 0.0f;
        float endLevel = 0.0f;
        float multiplier = 0.0f;
        float subtrahend = 0.0f;
    };
    static constexpr int kCachedSets = 6;
    CachedCoefficients cached_[kCachedSets];
    int32_t nextCached_ = 0;
    int32_t lastCached_ = 0;
    PowerCache* powers_ = nullptr;
};

}  // namespace drubel
