// Oscillator mix: osc1 * level + ring product + osc2 * clamped envelope gain, times the crack.
#include "dsp/mixer.h"

#include "dsp/dsp.h"
#include "dsp/voiceloops.h"

namespace drubel {

void Mixer::setOsc2LevelEnv(float v) {
    osc2LevelEnvAmount_ = v;
    computeDepth();
}

void Mixer::setOsc2LevelEnvVelocity(float v) {
    osc2LevelEnvVelAmount_ = v;
    computeDepth();
}

void Mixer::setCrackLevel(float v) {
    crackLevel_ = v;
    crackKeep_ = static_cast<float>(1.0 - v);
}

void Mixer::trigger(float velocity) {
    velocity_ = velocity;
    computeDepth();
}

void Mixer::reset() {
    computeDepth();
    crackKeep_ = static_cast<float>(1.0 - crackLevel_);
}

void Mixer::computeDepth() {
    const double depth =
        static_cast<double>(osc2LevelEnvVelAmount_) * velocity_ + osc2LevelEnvAmount_;
    osc2LevelEnvDepth_ = static_cast<float>(limitTo(depth, -1.0, 1.0));
}

MixGains Mixer::gains() const {
    return MixGains{osc1Level_,    osc2Level_,  osc2LevelEnvDepth_,
                    ringModLevel_, crackLevel_, crackKeep_};
}

void Mixer::process(float* io, const float* osc2, const float* levelEnv, const float* crack,
                    int32_t count) {
    mixSamples(gains(), io, osc2, levelEnv, crack, count);
}

}  // namespace drubel
