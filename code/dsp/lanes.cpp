// Choice of the lane kernels: what the CPU has, and the DRUBEL_SIMD override, read once at load.
#include "dsp/lanes.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace drubel {

// Defined in lanes_<set>.cpp, each compiled for its own instruction set.
extern const LaneKernels kLaneKernelsSse2;
#if defined(__x86_64__) || defined(_M_X64)
extern const LaneKernels kLaneKernelsAvx2;
extern const LaneKernels kLaneKernelsAvx512;
#endif

namespace {

LaneIsa widestSupported() {
#if defined(__x86_64__) || defined(_M_X64)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return LaneIsa::avx512;
    if (__builtin_cpu_supports("avx2")) return LaneIsa::avx2;
#endif
    return LaneIsa::sse2;
}

LaneIsa startingIsa() {
    const LaneIsa widest = widestSupported();
    const char* forced = std::getenv("DRUBEL_SIMD");
    if (forced == nullptr) return widest;
    for (LaneIsa isa : {LaneIsa::plain, LaneIsa::sse2, LaneIsa::avx2, LaneIsa::avx512}) {
        if (std::strcmp(forced, laneIsaName(isa)) == 0) return isa < widest ? isa : widest;
    }
    return widest;
}

std::atomic<LaneIsa> currentIsa{startingIsa()};
std::atomic<const LaneKernels*> testKernels{nullptr};

}  // namespace

bool laneIsaSupported(LaneIsa isa) {
    return isa <= widestSupported();
}

LaneIsa laneIsa() {
    return currentIsa.load(std::memory_order_relaxed);
}

LaneIsa setLaneIsa(LaneIsa isa) {
    if (laneIsaSupported(isa)) currentIsa.store(isa, std::memory_order_relaxed);
    return laneIsa();
}

const char* laneIsaName(LaneIsa isa) {
    switch (isa) {
        case LaneIsa::sse2:
            return "sse2";
        case LaneIsa::avx2:
            return "avx2";
        case LaneIsa::avx512:
            return "avx512";
        default:
            return "plain";
    }
}

void setLaneKernelsForTests(const LaneKernels* kernels) {
    testKernels.store(kernels, std::memory_order_release);
}

const LaneKernels* laneKernels() {
    if (const LaneKernels* forTests = testKernels.load(std::memory_order_acquire)) return forTests;
    switch (laneIsa()) {
        case LaneIsa::sse2:
            return &kLaneKernelsSse2;
#if defined(__x86_64__) || defined(_M_X64)
        case LaneIsa::avx2:
            return &kLaneKernelsAvx2;
        case LaneIsa::avx512:
            return &kLaneKernelsAvx512;
#endif
        default:
            return nullptr;
    }
}

}  // namespace drubel
