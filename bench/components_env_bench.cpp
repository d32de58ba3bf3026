// Cost per sample of the envelope, crack, mixer and amplifier at typical host block sizes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/adenvelope.h"
#include "dsp/amp.h"
#include "dsp/crack.h"
#include "dsp/lanes.h"
#include "dsp/mixer.h"
#include "laneisascope.h"

namespace drubel {
namespace {

// A 16 s exponential decay, so that the decay curve (not idle) is what is measured.
void setUpDecay(AdEnvelope& env) {
    env.setSampleRate(44100.0f);
    env.setAttack(0.0f);
    env.setDecay(1.0f);
    env.setShape(0.1f);
    env.setRelease(0.0f);
    env.trigger();
}

template <bool kPlain>
void envelopeDecay(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> buffer(n);
    AdEnvelope env;
    setUpDecay(env);
    for (auto _ : state) {
        if (env.state() == AdEnvelope::kIdle) env.trigger();
        benchmark::DoNotOptimize(kPlain ? env.processPlain(buffer.data(), n)
                                        : env.process(buffer.data(), n));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// An 8 s linear attack, restarted whenever it has finished.
template <bool kPlain>
void envelopeAttack(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> buffer(n);
    AdEnvelope env;
    setUpDecay(env);
    env.setAttack(1.0f);
    env.trigger();
    for (auto _ : state) {
        if (env.state() != AdEnvelope::kAttack) env.trigger();
        benchmark::DoNotOptimize(kPlain ? env.processPlain(buffer.data(), n)
                                        : env.process(buffer.data(), n));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void crackBurst(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> buffer(n);
    CrackGenerator crack;
    crack.setSpeed(0.8f);
    crack.setLength(50.0f);
    crack.trigger();
    for (auto _ : state) {
        crack.process(buffer.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void mixerAll(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> osc1(n), io(n), osc2(n), env(n), crack(n);
    for (int32_t i = 0; i < n; ++i) {
        osc1[i] = static_cast<float>(std::sin(0.05 * i));
        osc2[i] = static_cast<float>(std::sin(0.3 * i));
        env[i] = 1.0f - static_cast<float>(i) / n;
        crack[i] = static_cast<float>((i % 17) / 17.0);
    }
    Mixer mixer;
    mixer.setOsc2Level(0.5f);
    mixer.setRingModLevel(0.3f);
    mixer.setOsc2LevelEnv(0.7f);
    mixer.setCrackLevel(0.5f);
    mixer.trigger(0.8f);
    for (auto _ : state) {
        // The mixer works in place, so every pass starts from a fresh oscillator 1 block.
        std::copy(osc1.begin(), osc1.end(), io.begin());
        mixer.process(io.data(), osc2.data(), env.data(), crack.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void ampStereo(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> left(n, 0.0f), right(n, 0.0f), send(n, 0.0f), signal(n), env(n);
    for (int32_t i = 0; i < n; ++i) {
        signal[i] = static_cast<float>(std::sin(0.05 * i));
        env[i] = 1.0f - static_cast<float>(i) / n;
    }
    Amp amp;
    amp.setVolume(0.5f);
    amp.setPan(0.3f);
    amp.setDelayMix(0.2f);
    for (auto _ : state) {
        amp.process(left.data(), right.data(), send.data(), signal.data(), env.data(), n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// One group's 16 envelopes (decays of varied lengths, none crossing its threshold) through the
// envelope kernel of one instruction set (the argument, a LaneIsa), 8 chunks a call: the kernel
// alone, as the lane chain runs it for a block of 256.
void envelopeLanes(benchmark::State& state) {
    constexpr int32_t kChunks = 8;
    constexpr int32_t kBlock = kChunks * kEnvelopeLaneChunk;
    const LaneIsaScope isa(state, static_cast<LaneIsa>(state.range(0)));
    if (!isa.supported()) return;
    const LaneKernels& kernels = *laneKernels();
    std::vector<float> out(static_cast<size_t>(kEnvelopeLanes * kBlock));
    EnvelopeLanes lanes;
    for (int l = 0; l < kEnvelopeLanes; ++l) {
        lanes.m[l] = 1.0 - 1e-5 * (l + 1);
        lanes.c[l] = 1e-7 * l;
        lanes.sign[l] = -1.0;
        lanes.limit[l] = -1e-3;
        lanes.out[l] = out.data() + l * kBlock;
    }
    for (auto _ : state) {
        for (int l = 0; l < kEnvelopeLanes; ++l) lanes.level[l] = 1.0 - 0.01 * l;
        benchmark::DoNotOptimize(kernels.envelopes(lanes, kChunks));
        benchmark::DoNotOptimize(out.data());
    }
    // Per step of the 16 envelopes.
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(envelopeDecay<false>)->Name("AdEnvelope/decay")->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(envelopeDecay<true>)->Name("AdEnvelope/decayPlain")->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(envelopeAttack<false>)->Name("AdEnvelope/attack")->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(envelopeAttack<true>)->Name("AdEnvelope/attackPlain")->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(envelopeLanes)->Name("BM_EnvelopeLanes")->DenseRange(1, 3);
BENCHMARK(crackBurst)->Name("CrackGenerator/burst")->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(mixerAll)->Name("Mixer/all")->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(ampStereo)->Name("Amp/stereo")->Arg(32)->Arg(256)->Arg(1024);

}  // namespace
}  // namespace drubel
