// The lane kernels compiled for AVX-512 (8 doubles to a vector); see dsp/laneskernels.inc. Groups
// of 16 voices run two vectors per step, so that one waits while the other computes; a group of
// 8 or fewer runs the one-vector kernels.
// GCC 12 warns of the undefined pass-through operand inside its own _mm512_min_pd.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "dsp/lanes.h"

namespace drubel {

#define LANE_WIDTH 8
// x < y ? x : y and x > y ? x : y, as single instructions.
#define LANE_MIN(x, y) _mm512_min_pd(x, y)
#define LANE_MAX(x, y) _mm512_max_pd(x, y)

namespace lanes_avx512 {
#define LANE_GROUP 16
#include "dsp/laneskernels.inc"
#undef LANE_GROUP
}  // namespace lanes_avx512

namespace lanes_avx512_half {
#define LANE_GROUP 8
#include "dsp/laneskernels.inc"
#undef LANE_GROUP
}  // namespace lanes_avx512_half

#undef LANE_WIDTH
#undef LANE_MIN
#undef LANE_MAX

namespace {

const LaneKernels kHalfGroups = {8,
                                 &lanes_avx512_half::filterKernel,
                                 &lanes_avx512_half::envelopeKernel,
                                 &mixSamples,
                                 &driveSamples,
                                 &ampSamples,
                                 nullptr};

}  // namespace

extern const LaneKernels kLaneKernelsAvx512;
const LaneKernels kLaneKernelsAvx512 = {16,
                                        &lanes_avx512::filterKernel,
                                        &lanes_avx512::envelopeKernel,
                                        &mixSamples,
                                        &driveSamples,
                                        &ampSamples,
                                        &kHalfGroups};

}  // namespace drubel
