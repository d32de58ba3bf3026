// DC blocker of one plug-in output: a differentiator followed by a leaky integrator, in place
// over the finished output block. Its state carries over from block to block and is never
// cleared.
#pragma once

#include <cstdint>

#include "dsp/steadyblock.h"

namespace drubel {

class CIntDif {
public:
    CIntDif() = default;
    virtual ~CIntDif() = default;
    CIntDif(const CIntDif&) = delete;
    CIntDif& operator=(const CIntDif&) = delete;

    // Integrator pole, clamped to [0, 1]; 0.9999 puts the corner near 0.7 Hz at 44100 Hz.
    virtual void setPole(float value);

    // Filters `count` samples in place, in groups of 8 and then the rest.
    virtual void process(float* buffer, int32_t count);

    // The same result one sample at a time; kept to check the grouped loop against.
    void processReference(float* buffer, int32_t count);

    // process() for a caller that has checked whether the block is constant (and its bits):
    // true when the block was filled from what was learnt, then all of it has the bits `filled`.
    bool processScanned(float* buffer, int32_t count, bool constant, uint32_t bits,
                        uint32_t& filled);
    // Whether processScanned would fill a block of `count` samples of the bits `constant`, and
    // the bits it would fill it with; such a block leaves the state as it is.
    bool replays(uint32_t constant, int32_t count, uint32_t& output) const {
        if (!steady.replays(constant, floatBits(prevIn), floatBits(prevOut), count)) return false;
        output = steady.output;
        return true;
    }

    // For the lane kernels, which run several outputs' DC blockers at once.
    struct LaneState {
        float prevIn, prevOut, pole;
    };
    LaneState laneState() const { return {prevIn, prevOut, pole}; }
    void setLaneState(float in, float out) {
        prevIn = in;
        prevOut = out;
    }

private:
    float prevOut = 0.0f;
    float prevIn = 0.0f;
    float pole = 0.9999f;
    SteadyBlock steady;  // silence: the state settles where the anti-denormal offset holds it
};

}  // namespace drubel
