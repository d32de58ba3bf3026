// The lane kernels compiled for avx2 (4 doubles to a vector); see dsp/laneskernels.inc.
#include "dsp/lanes.h"

namespace drubel {
namespace lanes_avx2 {

#define LANE_WIDTH 4
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH

}  // namespace lanes_avx2

extern const LaneKernels kLaneKernelsAvx2;
const LaneKernels kLaneKernelsAvx2 = {&lanes_avx2::filterKernel, &lanes_avx2::envelopeKernel};

}  // namespace drubel
