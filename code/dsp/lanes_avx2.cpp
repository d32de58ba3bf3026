// The lane kernels compiled for avx2 (4 doubles to a vector); see dsp/laneskernels.inc.
#include <immintrin.h>

#include "dsp/lanes.h"

namespace drubel {
namespace lanes_avx2 {

#define LANE_WIDTH 4
#define LANE_GROUP 8
// x < y ? x : y and x > y ? x : y, as single instructions.
#define LANE_MIN(x, y) _mm256_min_pd(x, y)
#define LANE_MAX(x, y) _mm256_max_pd(x, y)
// kW floats, from memory or in a register, as doubles, in one instruction (GCC splits a
// __builtin_convertvector of this width in two halves and a shuffle).
#define LANE_WIDEN_LOAD(p) _mm256_cvtps_pd(_mm_loadu_ps(p))
#define LANE_WIDEN(x) VD(_mm256_cvtps_pd(x))
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH
#undef LANE_GROUP
#undef LANE_MIN
#undef LANE_MAX
#undef LANE_WIDEN_LOAD
#undef LANE_WIDEN

}  // namespace lanes_avx2

extern const LaneKernels kLaneKernelsAvx2;
const LaneKernels kLaneKernelsAvx2 = {8,
                                      &lanes_avx2::filterKernel,
                                      &lanes_avx2::envelopeKernel,
                                      &lanes_avx2::mixKernel,
                                      &lanes_avx2::mixScaledKernel,
                                      &lanes_avx2::driveKernel,
                                      &lanes_avx2::ampKernel,
                                      &lanes_avx2::outputKernel,
                                      &waveSpan,
                                      &noiseSpan,
                                      &recordingSpan};

}  // namespace drubel
