// The lane kernels compiled for sse2 (2 doubles to a vector); see dsp/laneskernels.inc.
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "dsp/lanes.h"

namespace drubel {
namespace lanes_sse2 {

#define LANE_WIDTH 2
#define LANE_GROUP 8
// x < y ? x : y and x > y ? x : y, as single instructions.
#if defined(__SSE2__)
#define LANE_MIN(x, y) _mm_min_pd(x, y)
#define LANE_MAX(x, y) _mm_max_pd(x, y)
#else
#define LANE_MIN(x, y) ((x) < (y) ? (x) : (y))
#define LANE_MAX(x, y) ((x) > (y) ? (x) : (y))
#endif
#if defined(__SSE2__)
// kW floats from memory as doubles: GCC converts a loaded pair of floats one by one.
#define LANE_WIDEN_LOAD(p) \
    _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))))
#else
#define LANE_WIDEN_LOAD(p) __builtin_convertvector(loadVector<VF>(p), VD)
#endif
// A register's pair of floats as doubles: GCC's own conversion of a pair is already short.
#define LANE_WIDEN(x) __builtin_convertvector(x, VD)
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH
#undef LANE_GROUP
#undef LANE_MIN
#undef LANE_MAX
#undef LANE_WIDEN_LOAD
#undef LANE_WIDEN

}  // namespace lanes_sse2

extern const LaneKernels kLaneKernelsSse2;
const LaneKernels kLaneKernelsSse2 = {8,
                                      &lanes_sse2::filterKernel,
                                      &lanes_sse2::envelopeKernel,
                                      &lanes_sse2::mixKernel,
                                      &lanes_sse2::mixScaledKernel,
                                      &lanes_sse2::driveKernel,
                                      &lanes_sse2::ampKernel,
                                      &lanes_sse2::outputKernel,
                                      &waveSpan,
                                      &noiseSpan,
                                      &recordingSpan};

}  // namespace drubel
