// The lane kernels compiled for sse2 (2 doubles to a vector); see dsp/laneskernels.inc.
#include "dsp/lanes.h"

namespace drubel {
namespace lanes_sse2 {

#define LANE_WIDTH 2
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH

}  // namespace lanes_sse2

extern const LaneKernels kLaneKernelsSse2;
const LaneKernels kLaneKernelsSse2 = {&lanes_sse2::filterKernel, &lanes_sse2::envelopeKernel};

}  // namespace drubel
