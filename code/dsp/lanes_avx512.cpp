// The lane kernels compiled for AVX-512 (8 doubles to a vector); see dsp/laneskernels.inc.
// Groups of 16 voices (two vectors a step, one computing while the other waits) measured slower
// than groups of 8: the second vector's state and coefficients spill.
// GCC 12 warns of the undefined pass-through operand inside its own _mm512_min_pd and
// conversions.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "dsp/lanes.h"

namespace drubel {
namespace lanes_avx512 {

#define LANE_WIDTH 8
#define LANE_GROUP 8
// x < y ? x : y and x > y ? x : y, as single instructions.
#define LANE_MIN(x, y) _mm512_min_pd(x, y)
#define LANE_MAX(x, y) _mm512_max_pd(x, y)
// kW floats, from memory or in a register, as doubles, in one instruction (GCC splits a
// __builtin_convertvector of this width in two halves and a shuffle).
#define LANE_WIDEN_LOAD(p) _mm512_cvtps_pd(_mm256_loadu_ps(p))
#define LANE_WIDEN(x) VD(_mm512_cvtps_pd(x))
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH
#undef LANE_GROUP
#undef LANE_MIN
#undef LANE_MAX
#undef LANE_WIDEN_LOAD
#undef LANE_WIDEN

}  // namespace lanes_avx512

extern const LaneKernels kLaneKernelsAvx512;
const LaneKernels kLaneKernelsAvx512 = {8,
                                        &lanes_avx512::filterKernel,
                                        &lanes_avx512::envelopeKernel,
                                        &lanes_avx512::mixKernel,
                                        &lanes_avx512::mixScaledKernel,
                                        &lanes_avx512::driveKernel,
                                        &lanes_avx512::ampKernel,
                                        &lanes_avx512::outputKernel,
                                        &waveSpan,
                                        &noiseSpan,
                                        &recordingSpan};

}  // namespace drubel
