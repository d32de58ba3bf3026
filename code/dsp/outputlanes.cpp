// Outputs in lanes: a block of constant input may be one the units have learnt to fill, so it
// stays with them; the rest run in one kernel, unless two outputs share a buffer (a host's null
// outputs all write to the same discard buffer), which only the units' one-after-the-other
// order renders right.
#include "dsp/outputlanes.h"

#include "dsp/lanes.h"
#include "dsp/steadyblock.h"

namespace drubel {

void processOutputStages(CIntDif* blockers, CBass* stages, float* const* outputs, int count,
                         int32_t frames) {
    const LaneKernels* kernels = laneKernels();
    bool distinct = count <= kOutputLanes;
    for (int a = 0; a < count && distinct; ++a) {
        for (int b = a + 1; b < count; ++b) distinct = distinct && outputs[a] != outputs[b];
    }
    OutputLanes lanes;
    int which[kOutputLanes];
    int active = 0;
    for (int o = 0; o < count; ++o) {
        uint32_t bits;
        if (kernels == nullptr || !distinct) {
            blockers[o].process(outputs[o], frames);
            stages[o].process(outputs[o], frames);
            continue;
        }
        if (constantBlock(outputs[o], frames, bits)) {
            // A block that both units would fill is filled once, with the stage's bits.
            uint32_t filled;
            uint32_t staged;
            if (blockers[o].replays(bits, frames, filled) &&
                stages[o].replays(filled, frames, staged)) {
                fillBits(outputs[o], frames, staged);
                continue;
            }
            // A filled block is known to be constant: the stage need not look again.
            if (blockers[o].processScanned(outputs[o], frames, true, bits, filled)) {
                stages[o].processScanned(outputs[o], frames, true, filled);
            } else {
                stages[o].process(outputs[o], frames);
            }
            continue;
        }
        const CIntDif::LaneState dc = blockers[o].laneState();
        const CBass::LaneState bass = stages[o].laneState();
        lanes.io[active] = outputs[o];
        lanes.dcIn[active] = dc.prevIn;
        lanes.dcOut[active] = dc.prevOut;
        lanes.pole[active] = dc.pole;
        lanes.low[active] = bass.low;
        lanes.coefficient[active] = bass.coefficient;
        lanes.smoothGain[active] = bass.smoothGain;
        lanes.dryGain[active] = bass.dryGain;
        which[active++] = o;
    }
    if (active == 0) return;
    if (active == 1) {
        blockers[which[0]].process(outputs[which[0]], frames);
        stages[which[0]].process(outputs[which[0]], frames);
        return;
    }
    for (int l = active; l < kOutputLanes; ++l) {
        lanes.dcIn[l] = lanes.dcOut[l] = lanes.pole[l] = lanes.low[l] = 0.0;
        lanes.coefficient[l] = lanes.smoothGain[l] = lanes.dryGain[l] = 0.0;
    }
    lanes.active = active;
    kernels->outputs(lanes, frames);
    for (int l = 0; l < active; ++l) {
        blockers[which[l]].setLaneState(static_cast<float>(lanes.dcIn[l]),
                                        static_cast<float>(lanes.dcOut[l]));
        stages[which[l]].setLaneState(static_cast<float>(lanes.low[l]));
    }
}

}  // namespace drubel
