// Cost of the voice filter, the drive, the delay and the output stages, in ns per sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/cbass.h"
#include "dsp/cdrive.h"
#include "dsp/cintdif.h"
#include "dsp/delay.h"
#include "dsp/filter.h"
#include "dsp/lanes.h"
#include "laneisascope.h"
#include "params/synctables.h"
#include "shared/tables.h"
#include "support/noise.h"

namespace drubel {
namespace {

void perSample(benchmark::State& state, int64_t samplesPerIteration) {
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * samplesPerIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void runFilter(benchmark::State& state, bool withLfo) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    static const SampleRateTables& tables = sampleRateTables(44100.0f);
    VoiceFilter filter;
    filter.setRateTables(&tables);
    filter.setType(0.0f);
    filter.setCutoff(0.6f);
    filter.setResonance(0.7f);
    filter.setEnvAmount(withLfo ? 0.6f : 0.0f);
    filter.setModSpeed(0.5f);
    filter.setModSync(withLfo ? kFilterModSyncTable[8].clocks : kFilterModSyncTable[0].clocks);
    filter.setModDepth(withLfo ? 0.7f : 0.0f);
    filter.trigger(1.0f);
    const std::vector<float> source = test::noise(static_cast<size_t>(n), 1);
    std::vector<float> buffer(source.size());
    std::vector<float> env(source.size());
    for (size_t i = 0; i < env.size(); ++i) env[i] = std::exp(-static_cast<float>(i) / 300.0f);
    SongTime time{128.0, 0.0, true};
    for (auto _ : state) {
        // Fresh input each time: filtering the output again would decay into denormals.
        std::memcpy(buffer.data(), source.data(), source.size() * sizeof(float));
        filter.process(buffer.data(), env.data(), withLfo ? time : SongTime{}, n);
        benchmark::DoNotOptimize(buffer.data());
        time.quarters += 0.01;
    }
    perSample(state, n);
}

void BM_FilterNoLfo(benchmark::State& state) {
    runFilter(state, false);
}
void BM_FilterSyncedLfo(benchmark::State& state) {
    runFilter(state, true);
}

// Two groups of 8 lane filters (varied types and cutoffs) through the filter kernel of one
// instruction set (the argument, a LaneIsa), one group after the other.
void BM_FilterLanes(benchmark::State& state) {
    constexpr int32_t kBlock = 256;
    const LaneIsaScope isa(state, static_cast<LaneIsa>(state.range(0)));
    if (!isa.supported()) return;
    const LaneKernels& kernels = *laneKernels();
    static const SampleRateTables& tables = sampleRateTables(44100.0f);
    constexpr int kCount = 2 * kFilterLanes;
    std::vector<VoiceFilter> filters(kCount);
    const std::vector<float> source = test::noise(static_cast<size_t>(kCount * kBlock), 3);
    std::vector<float> buffer(source.size());
    std::vector<float> env(kBlock);
    for (size_t i = 0; i < env.size(); ++i) env[i] = std::exp(-static_cast<float>(i) / 300.0f);
    for (int k = 0; k < kCount; ++k) {
        filters[k].setRateTables(&tables);
        filters[k].setType(static_cast<float>(k % 4) / 4.0f);
        filters[k].setCutoff(0.3f + 0.04f * static_cast<float>(k));
        filters[k].setResonance(0.7f);
        filters[k].setEnvAmount(0.4f);
        filters[k].trigger(1.0f);
    }
    FilterLanes lanes[2];
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size() * sizeof(float));
        for (int k = 0; k < kCount; ++k) {
            FilterLanes& f = lanes[k / kFilterLanes];
            const int l = k % kFilterLanes;
            filters[k].beginRun(f.run[l], SongTime{});
            f.counter[l] = state.range(1) != 0 ? 1 + (k * 4) % 32 : filters[k].samplesToUpdate();
            f.io[l] = buffer.data() + k * kBlock;
            f.env[l] = env.data();
            f.length[l] = kBlock;
        }
        kernels.filter(lanes[0], kBlock);
        kernels.filter(lanes[1], kBlock);
        for (int k = 0; k < kCount; ++k) {
            filters[k].endRun(lanes[k / kFilterLanes].run[k % kFilterLanes],
                              lanes[k / kFilterLanes].counter[k % kFilterLanes]);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Per step of 8 lanes: what one group's filter costs a sample.
    perSample(state, 2 * kBlock);
}

void BM_Drive(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    CDrive drive;
    drive.setUpperLimit(1.0f);
    drive.setLowerLimit(-1.0f);
    drive.setDrive(0.4f);
    std::vector<float> buffer = test::noise(static_cast<size_t>(n), 1);
    for (auto _ : state) {
        drive.process(buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
    }
    perSample(state, n);
}

void BM_DcBlocker(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    CIntDif dc;
    std::vector<float> buffer = test::noise(static_cast<size_t>(n), 1);
    for (auto _ : state) {
        dc.process(buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
    }
    perSample(state, n);
}

void BM_OutputStage(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    CBass stage;
    stage.setCoefficient(0.1f);
    stage.setSmoothGain(0.3f);
    stage.setDryGain(0.2f);
    std::vector<float> buffer = test::noise(static_cast<size_t>(n), 1);
    for (auto _ : state) {
        stage.process(buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
    }
    perSample(state, n);
}

// The output kernel of one instruction set (the first argument, a LaneIsa) with 2 or 8 active
// lanes (the second: a stereo instance, all outputs), blockers and stages set as above, a block
// of 256; per sample of one lane.
void BM_OutputLanes(benchmark::State& state) {
    const int active = static_cast<int>(state.range(1));
    constexpr int32_t kBlock = 256;
    const LaneIsaScope isa(state, static_cast<LaneIsa>(state.range(0)));
    if (!isa.supported()) return;
    const LaneKernels& kernels = *laneKernels();
    const std::vector<float> source = test::noise(static_cast<size_t>(kOutputLanes * kBlock), 5);
    std::vector<float> buffer(source.size());
    OutputLanes lanes;
    lanes.active = active;
    for (int l = 0; l < kOutputLanes; ++l) {
        lanes.io[l] = buffer.data() + l * kBlock;
        lanes.dcIn[l] = lanes.dcOut[l] = lanes.low[l] = 0.0;
        lanes.pole[l] = 0.995;
        lanes.coefficient[l] = 0.1;
        lanes.smoothGain[l] = 0.3;
        lanes.dryGain[l] = 0.2;
    }
    for (auto _ : state) {
        std::memcpy(buffer.data(), source.data(), source.size() * sizeof(float));
        kernels.outputs(lanes, kBlock);
        benchmark::DoNotOptimize(buffer.data());
    }
    perSample(state, static_cast<int64_t>(active) * kBlock);
}

// One delay as the 64-voice load sets it (time 0.3, feedback +60 %), swept or still, a block of
// noise sent into it each time; per stereo sample.
void BM_Delay(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    DelayEffect delay;
    delay.setSampleRate(48000.0f);
    delay.setTime(getenv("DT") ? atof(getenv("DT")) : 0.3f);
    delay.setFeedback(0.6f);
    delay.setSpread(0.2f);
    delay.setLoCut(0.2f);
    delay.setHiCut(0.8f);
    delay.setModSpeed(0.4f);
    delay.setModDepth(state.range(1) != 0 ? 0.5f : 0.0f);
    const std::vector<float> source = test::noise(static_cast<size_t>(n), 3);
    std::vector<float> send(source.size());
    std::vector<float> left(source.size());
    std::vector<float> right(source.size());
    const SongTime time{};
    for (auto _ : state) {
        std::memcpy(send.data(), source.data(), source.size() * sizeof(float));
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        delay.process(left.data(), right.data(), send.data(), time, n);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    perSample(state, n);
}

BENCHMARK(BM_FilterNoLfo)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_FilterSyncedLfo)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_FilterLanes)->ArgsProduct({{1, 2, 3}, {0, 1}});
BENCHMARK(BM_Drive)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_DcBlocker)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_OutputStage)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_OutputLanes)->ArgsProduct({{1, 2, 3}, {2, 8}});
BENCHMARK(BM_Delay)->Args({32, 1})->Args({256, 0})->Args({256, 1})->Args({1024, 1});

}  // namespace
}  // namespace drubel
