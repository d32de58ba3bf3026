// The lane kernels in their width-8 form (the AVX-512 set's) compiled without AVX-512, so that
// their 8-wide paths run on any x86-64 CPU: the AVX-512 file's three intrinsics replaced by
// element-wise forms of the same results, everything else the kernels' own source.
#include "lanes_emulated8.h"

// GCC and clang note that a vector wider than the build's registers, passed or returned, has
// another ABI (these never leave this file); GCC, as in the AVX-512 file, takes envelopeKernel's
// start levels for unset when it runs no chunk, which its one caller never asks.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace drubel {
namespace lanes_emulated8 {

// As _mm512_min_pd and _mm512_max_pd: the first operand only where its comparison holds, else
// the second, so a NaN in either passes as the second.
template <typename V>
inline V laneMin(V x, V y) {
    return x < y ? x : y;
}
template <typename V>
inline V laneMax(V x, V y) {
    return x > y ? x : y;
}

#define LANE_WIDTH 8
#define LANE_GROUP 8
#define LANE_MIN(x, y) laneMin(x, y)
#define LANE_MAX(x, y) laneMax(x, y)
#define LANE_WIDEN_LOAD(p) __builtin_convertvector(loadVector<VF>(p), VD)
#define LANE_WIDEN(x) __builtin_convertvector(x, VD)
#include "dsp/laneskernels.inc"
#undef LANE_WIDTH
#undef LANE_GROUP
#undef LANE_MIN
#undef LANE_MAX
#undef LANE_WIDEN_LOAD
#undef LANE_WIDEN

static_assert(kW == 8 && kFV == 1 && kEV == 2, "the AVX-512 set's shape: one vector a group");

}  // namespace lanes_emulated8

LaneKernels emulatedLaneKernels8(const LaneKernels& host) {
    LaneKernels kernels = host;
    kernels.group = lanes_emulated8::kGroup;
    kernels.filter = &lanes_emulated8::filterKernel;
    kernels.envelopes = &lanes_emulated8::envelopeKernel;
    kernels.mix = &lanes_emulated8::mixKernel;
    kernels.mixScaled = &lanes_emulated8::mixScaledKernel;
    kernels.drive = &lanes_emulated8::driveKernel;
    kernels.amp = &lanes_emulated8::ampKernel;
    kernels.outputs = &lanes_emulated8::outputKernel;
    return kernels;
}

}  // namespace drubel
