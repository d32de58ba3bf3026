// The lane kernels compiled for avx512 (8 doubles to a vector); see dsp/laneskernels.inc.
#include "dsp/lanes.h"

namespace drubel {
namespace lanes_avx512 {

#define LANE_WIDTH 8
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH

}  // namespace lanes_avx512

extern const LaneKernels kLaneKernelsAvx512;
const LaneKernels kLaneKernelsAvx512 = {&lanes_avx512::filterKernel, &lanes_avx512::envelopeKernel};

}  // namespace drubel
