// Last stage of a voice: amplitude envelope, volume with velocity response, constant-power pan
// and the dry/delay split, added into the output buses that the sound's "Output" selects.
#pragma once

#include <cstdint>

#include "dsp/voiceloops.h"

namespace drubel {

// One choice of "Output": the buses a voice adds into and the delay that its send feeds. The
// stereo pairs are panned and feed their delay; a single output gets the bus twice and no send.
struct OutputRoute {
    const char* name;  // display text
    int32_t left;
    int32_t right;
    int32_t send;
    bool stereo;
};

inline constexpr int kNumRoutes = 6;
inline constexpr OutputRoute kOutputRoutes[kNumRoutes] = {
    {"1-2", 0, 1, 0, true}, {"3-4", 2, 3, 1, true}, {"5", 4, 4, 0, false},
    {"6", 5, 5, 0, false},  {"7", 6, 6, 0, false},  {"8", 7, 7, 0, false}};

class Amp {
public:
    Amp();
    Amp(const Amp&) = delete;
    Amp& operator=(const Amp&) = delete;

    // 0..1, a linear gain of 0 to 6.
    void setVolume(float v);
    // -1..1: above 0 soft notes are quieter (1: gain proportional to velocity); below 0 loud
    // notes are quieter (-1: a note of velocity 1 is silent).
    void setVelocityAmount(float v);
    // 0 left, 0.5 centre, 1 right.
    void setPan(float v);
    // 0..1, the part of the signal that goes to the delay instead of the dry outputs.
    void setDelayMix(float v);
    // A route of kOutputRoutes; numbers outside the table take its nearest end.
    void setOutput(int32_t n);
    // Note velocity 0..1.
    void setVelocity(float v);
    void recompute();

    // Adds signal * env into the buses. A single output writes left only (the voice passes that
    // bus as both left and right) and ignores pan and delay mix.
    void process(float* left, float* right, float* send, const float* signal, const float* env,
                 int32_t count);
    // The gains process uses, for the lane kernels.
    AmpGains gains() const;

private:
    float velocity_ = 1.0f;
    float volume_ = 0.0f;
    float velocityAmount_ = 0.0f;
    float gain_ = 0.0f;
    float delayMix_ = 0.0f;
    float sendGain_ = 0.0f;
    float pan_ = 0.5f;
    float leftGain_ = 0.0f;
    float rightGain_ = 0.0f;
    bool stereo_ = true;
};

}  // namespace drubel
