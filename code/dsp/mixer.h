// Mix of a voice's two oscillators and their ring-modulation product, with oscillator 2's own
// level envelope, chopped by the crack pulses.
#pragma once

#include <cstdint>

#include "dsp/voiceloops.h"

namespace drubel {

class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Linear gains, used as they come (oscillator 1 has no envelope and no clamp).
    void setOsc1Level(float v) { osc1Level_ = v; }
    void setOsc2Level(float v) { osc2Level_ = v; }
    void setRingModLevel(float v) { ringModLevel_ = v; }
    // Depth of the level envelope on oscillator 2, -1..1, linear.
    void setOsc2LevelEnv(float v);
    // Velocity amount of that depth, -1..1.
    void setOsc2LevelEnvVelocity(float v);
    // 0: the crack has no effect; 1: the sum is multiplied by the pulses themselves.
    void setCrackLevel(float v);
    // Note velocity 0..1.
    void trigger(float velocity);
    void reset();

    // io holds oscillator 1 on entry and the mix on return.
    void process(float* io, const float* osc2, const float* levelEnv, const float* crack,
                 int32_t count);
    // The gains process uses, for the lane kernels.
    MixGains gains() const;

private:
    void computeDepth();

    float velocity_ = 1.0f;
    float osc1Level_ = 1.0f;
    float osc2Level_ = 0.0f;
    float osc2LevelEnvAmount_ = 0.0f;
    float osc2LevelEnvVelAmount_ = 0.0f;
    float osc2LevelEnvDepth_ = 0.0f;
    float ringModLevel_ = 0.0f;
    float crackLevel_ = 0.0f;
    float crackKeep_ = 1.0f;  // the part of the sum that the crack does not chop
};

}  // namespace drubel
