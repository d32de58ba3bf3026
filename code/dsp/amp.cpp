// Gains of the amplifier, and the add into the buses.
#include "dsp/amp.h"

#include <cmath>

#include "dsp/voiceloops.h"

namespace drubel {

namespace {

constexpr double kMaxGain = 6.0;

}  // namespace

Amp::Amp() {
    recompute();
}

void Amp::setVolume(float v) {
    volume_ = static_cast<float>(kMaxGain * v);
    recompute();
}

void Amp::setVelocityAmount(float v) {
    velocityAmount_ = v;
    recompute();
}

void Amp::setPan(float v) {
    pan_ = v;
    recompute();
}

void Amp::setDelayMix(float v) {
    delayMix_ = v;
    recompute();
}

void Amp::setOutput(int32_t n) {
    stereo_ = kOutputRoutes[n < 0 ? 0 : (n < kNumRoutes ? n : kNumRoutes - 1)].stereo;
    recompute();
}

void Amp::setVelocity(float v) {
    velocity_ = v;
    recompute();
}

void Amp::recompute() {
    const double amount = velocityAmount_;
    const double velocity = velocity_;
    const double gain = amount >= 0.0 ? volume_ * (1.0 - amount + amount * velocity)
                                      : volume_ * (1.0 + amount * velocity);
    const double pan = pan_;
    const double dry = 1.0 - delayMix_;
    // A pan a hair outside 0..1 must not turn a side into NaN, which would poison the bus and
    // the delay behind it; inside the range the guard changes nothing.
    const double right = std::sqrt(pan > 0.0 ? pan : 0.0) * gain;
    const double left = std::sqrt(pan < 1.0 ? 1.0 - pan : 0.0) * gain;
    gain_ = static_cast<float>(gain);
    leftGain_ = static_cast<float>(left * dry);
    rightGain_ = static_cast<float>(right * dry);
    sendGain_ = static_cast<float>(gain * delayMix_);
}

AmpGains Amp::gains() const {
    return AmpGains{!stereo_, gain_, leftGain_, rightGain_, sendGain_};
}

void Amp::process(float* left, float* right, float* send, const float* signal, const float* env,
                  int32_t count) {
    ampSamples(gains(), left, right, send, signal, env, count);
}

}  // namespace drubel
