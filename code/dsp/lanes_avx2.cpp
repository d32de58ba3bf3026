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
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH
#undef LANE_GROUP
#undef LANE_MIN
#undef LANE_MAX

}  // namespace lanes_avx2

extern const LaneKernels kLaneKernelsAvx2;
const LaneKernels kLaneKernelsAvx2 = {8,
                                      &lanes_avx2::filterKernel,
                                      &lanes_avx2::envelopeKernel,
                                      &mixVectors,
                                      &mixVectorsScaled,
                                      &lanes_avx2::driveKernel,
                                      &ampVectors,
                                      &lanes_avx2::outputKernel,
                                      &waveSpan,
                                      &noiseSpan,
                                      &recordingSpan};

}  // namespace drubel
