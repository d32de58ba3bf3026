// Voices side by side in SIMD lanes: the serial recurrences of up to eight voices (the filter) or
// sixteen envelopes run as one vector recurrence, with the same operations in the same order as
// the plain forms, so every lane gives the plain form's bits. One kernel set per instruction set,
// chosen at load from the CPU, or forced by DRUBEL_SIMD (plain, sse2, avx2, avx512).
#pragma once

#include <cstdint>

#include "dsp/filterrun.h"
#include "dsp/oscloops.h"
#include "dsp/voiceloops.h"

namespace drubel {

enum class LaneIsa : int32_t { plain = 0, sse2 = 1, avx2 = 2, avx512 = 3 };

// A group is 8 voices: 4 vectors a step in SSE2, 2 in AVX2, 1 in AVX-512 (where groups of 16,
// two vectors a step, measured slower).
constexpr int kFilterLanes = 8;                   // voices in a group
constexpr int kEnvelopeLanes = 2 * kFilterLanes;  // their two envelopes each

// The filters of a group for one processing call: each lane's run, its samples filtered in
// place, its envelope, its samples until the next update point (1 to 32, moved by the call), and
// how many samples it has (the call's count at most): a lane that ends early keeps the state of
// its own last sample, whatever the kernel writes after it.
struct FilterLanes {
    FilterRun run[kFilterLanes];
    float* io[kFilterLanes];
    const float* env[kFilterLanes];
    int32_t counter[kFilterLanes];
    int32_t length[kFilterLanes];
};

// The envelopes of a group in chunks of kEnvelopeLaneChunk samples: level = level * m - c, each
// sample written to out (chunk after chunk); a chunk in which sign * level >= limit at its end
// has crossed the lane's threshold, and the kernel stops after it, with each lane's level before
// that chunk in start.
constexpr int32_t kEnvelopeLaneChunk = 32;
struct EnvelopeLanes {
    alignas(64) double level[kEnvelopeLanes];
    alignas(64) double m[kEnvelopeLanes];
    alignas(64) double c[kEnvelopeLanes];
    alignas(64) double sign[kEnvelopeLanes];
    alignas(64) double limit[kEnvelopeLanes];
    alignas(64) double start[kEnvelopeLanes];
    float* out[kEnvelopeLanes];
};

// The DC blockers and output stages of up to 8 outputs whose blocks are not steady, the stage of
// each lane fed by its blocker; lanes from `active` on are unused.
constexpr int kOutputLanes = 8;
struct OutputLanes {
    int32_t active;
    float* io[kOutputLanes];
    double dcIn[kOutputLanes], dcOut[kOutputLanes], pole[kOutputLanes];
    double low[kOutputLanes], coefficient[kOutputLanes], smoothGain[kOutputLanes],
        dryGain[kOutputLanes];
};

struct LaneKernels {
    int32_t group;  // voices in a group (kFilterLanes)
    void (*filter)(FilterLanes& lanes, int32_t count);
    // Returns the chunks rendered: `chunks`, or fewer when a lane crossed its threshold.
    int32_t (*envelopes)(EnvelopeLanes& lanes, int32_t chunks);
    // The loops of dsp/voiceloops.h, in vectors of the set.
    void (*mix)(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                const float* crack, int32_t count);
    void (*mixScaled)(const MixGains& g, float* io, const float* osc2, const float* levelEnv,
                      double scale, int32_t count);
    void (*drive)(const DriveGains& g, float* buffer, int32_t count);
    void (*amp)(const AmpGains& g, float* left, float* right, float* send, const float* signal,
                const float* env, int32_t count);
    void (*outputs)(OutputLanes& lanes, int32_t count);
    // The oscillator loops of dsp/oscloops.h (one voice at a time).
    void (*wave)(WaveSpan& span, float* out, int32_t count);
    void (*noise)(NoiseSpan& span, float* out, int32_t count);
    void (*recording)(RecordingSpan& span, float* out, int32_t count);
};

// Whether this CPU runs the set; plain always does.
bool laneIsaSupported(LaneIsa isa);
// The set in use: the widest the CPU has unless DRUBEL_SIMD forced one (a set the CPU lacks
// falls back to the widest it has below it).
LaneIsa laneIsa();
// For tests and benchmarks: makes `isa` the set in use, if supported; returns the set in use.
LaneIsa setLaneIsa(LaneIsa isa);
const char* laneIsaName(LaneIsa isa);
// The kernels of the set in use; null for plain.
const LaneKernels* laneKernels();
// For tests: makes laneKernels() return `kernels`, whatever the set in use, until called with
// null (a set of kernels built in a test, such as the width-8 kernels without AVX-512).
void setLaneKernelsForTests(const LaneKernels* kernels);

}  // namespace drubel
