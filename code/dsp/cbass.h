// Output stage of one plug-in output: the block mixed with a one-pole low-passed copy of
// itself, a gentle high roll-off. Its state carries over from block to block and is never
// cleared.
#pragma once

#include <cstdint>

#include "dsp/steadyblock.h"

namespace drubel {

class CBass {
public:
    CBass() = default;
    CBass(const CBass&) = delete;
    CBass& operator=(const CBass&) = delete;

    // Every resume sets 0.1, 0.3 and 0.2: gain 0.5 at 0 Hz, falling toward 0.2 at the top.
    virtual void setCoefficient(float value);
    virtual void setSmoothGain(float value);
    virtual void setDryGain(float value);

    // Processes `count` samples in place, in groups of 8 and then the rest.
    void process(float* buffer, int32_t count);

    // The same result one sample at a time; kept to check the grouped loop against.
    void processReference(float* buffer, int32_t count);

    // process() for a caller that has checked whether the block is constant (and its bits).
    void processScanned(float* buffer, int32_t count, bool constant, uint32_t bits);
    // Whether processScanned would fill a block of `count` samples of the bits `constant`, and
    // the bits it would fill it with; such a block leaves the state as it is.
    bool replays(uint32_t constant, int32_t count, uint32_t& output) const {
        if (!steady.replays(constant, floatBits(lowState), 0, count)) return false;
        output = steady.output;
        return true;
    }

    // For the lane kernels, which run several outputs' stages at once.
    struct LaneState {
        float low, coefficient, smoothGain, dryGain;
    };
    LaneState laneState() const { return {lowState, coefficient, smoothGain, dryGain}; }
    void setLaneState(float low) { lowState = low; }

private:
    bool settles(uint32_t input, int32_t count) const;

    float lowState = 0.0f;
    // Construction values that hold only until the first resume.
    float coefficient = 0.03f;
    float smoothGain = 0.75f;
    float dryGain = 0.25f;
    SteadyBlock steady;  // silence: the state settles where the anti-denormal offset holds it
};

}  // namespace drubel
