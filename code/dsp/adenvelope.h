// Attack-decay envelope of a voice, with a release that replaces the decay on a note-off.
// Envelope 1 modulates pitch, FM and cutoff; envelope 2 is the amplitude and the voice's loudness.
#pragma once

#include <cstdint>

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
};

}  // namespace drubel
