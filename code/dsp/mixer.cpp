// Oscillator mix: osc1 * level + ring product + osc2 * clamped envelope gain, times the crack.
#include "dsp/mixer.h"

#include "dsp/dsp.h"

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

void Mixer::process(float* io, const float* osc2, const float* levelEnv, const float* crack,
                    int32_t count) {
    const double osc1Level = osc1Level_;
    const double osc2Level = osc2Level_;
    const double depth = osc2LevelEnvDepth_;
    const double ringModLevel = ringModLevel_;
    const double crackLevel = crackLevel_;
    const double crackKeep = crackKeep_;
    for (int32_t i = 0; i < count; ++i) {
        // Oscillator 2's gain never turns negative or above unity, whatever the envelope does.
        // Two selects ahead of the other loads: in this form the compiler vectorises the loop.
        double g = levelEnv[i] * depth + osc2Level;
        g = g < 0.0 ? 0.0 : g;
        g = g > 1.0 ? 1.0 : g;
        const double a = io[i];
        const double b = osc2[i];
        const double s = osc1Level * a + ringModLevel * a * b + g * b;
        io[i] = static_cast<float>(s * (crackKeep + crack[i] * crackLevel));
    }
}

}  // namespace drubel
