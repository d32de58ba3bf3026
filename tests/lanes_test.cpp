// Voices rendered side by side in SIMD lanes give the plain voice loop's samples, bit for bit, on
// every instruction set this CPU has, and in the width-8 form of the AVX-512 set emulated on any
// CPU (tests/lanes_emulated8.cpp): whole instances over a table of rates, block sizes, voice
// counts and kits, with notes starting and ending inside blocks and the filter LFO on host time.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dsp/lanes.h"
#include "dsp/newosc.h"
#include "lanes_emulated8.h"
#include "plugin/drumsynth.h"
#include "shared/getrand.h"
#include "shared/tables.h"

namespace drubel {

void PrintTo(LaneIsa isa, std::ostream* os) {
    *os << laneIsaName(isa);
}

namespace {

// A kernel set under test: one of the CPU's, or the width-8 kernels emulated with the loops of
// the CPU's widest set (`isa`).
struct LaneSet {
    LaneIsa isa;
    bool emulated8 = false;
};

std::string laneSetName(const LaneSet& set) {
    return set.emulated8 ? "emulated8" : laneIsaName(set.isa);
}

void PrintTo(const LaneSet& set, std::ostream* os) {
    *os << laneSetName(set);
}

LaneIsa widestLaneIsa() {
    LaneIsa isa = LaneIsa::avx512;
    while (!laneIsaSupported(isa)) isa = static_cast<LaneIsa>(static_cast<int>(isa) - 1);
    return isa;
}

// Makes `set` the one the voices use; returns its kernels (null for plain).
const LaneKernels* useLanes(const LaneSet& set) {
    setLaneKernelsForTests(nullptr);
    EXPECT_EQ(setLaneIsa(set.isa), set.isa);
    if (!set.emulated8) return laneKernels();
    static const LaneKernels emulated = emulatedLaneKernels8(*laneKernels());
    setLaneKernelsForTests(&emulated);
    EXPECT_EQ(laneKernels(), &emulated);
    return laneKernels();
}

using vst2::VstInt32;
using vst2::VstIntPtr;

vst2::VstTimeInfo hostTime{};

VstIntPtr hostCallback(vst2::AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == vst2::audioMasterVersion) return 2400;
    if (opcode == vst2::audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&hostTime);
    return 0;
}

struct Case {
    const char* name;
    float rate;
    int32_t block;   // the instance's block size
    int32_t frames;  // the largest call; calls cycle through sizes up to it
    int voices;
    int kit;                   // factory kit, or -1 for a random kit
    int notesPerCall;          // new notes per processing call, at spread offsets
    bool syncedFilterLfo;      // every sound's filter LFO locked to the host's song position
    bool nullOutputs = false;  // outputs 2 and 5 left null by the host for a while
    bool crackMoves = false;   // crack levels turned from 0 and back while notes sound
};

const Case kCases[] = {
    {"kit 1, 64 voices, block 256", 48000.0f, 256, 256, 64, 0, 4, false},
    {"kit 2, short calls", 44100.0f, 512, 37, 64, 1, 1, false},
    {"kit 3, single samples", 8000.0f, 64, 1, 64, 2, 1, false},
    {"kit 4, 13 voices, host blocks over the work block", 96000.0f, 100, 300, 13, 3, 3, false},
    {"kit 5, 9 voices", 22050.0f, 1024, 1024, 9, 4, 6, true},
    {"kit 6, 3 voices", 48000.0f, 128, 128, 3, 5, 2, false},
    {"kit 7, 40 voices, synced LFOs", 48000.0f, 256, 200, 40, 6, 5, true},
    {"kit 8, 64 voices", 192000.0f, 2048, 2048, 64, 7, 16, false},
    {"random kit, 64 voices", 48000.0f, 256, 256, 64, -1, 8, true},
    {"random kit, 17 voices", 32000.0f, 333, 333, 17, -1, 4, false},
    {"kit 1, two outputs null", 48000.0f, 256, 256, 64, 0, 6, false, true},
    {"kit 3, crack levels moved", 48000.0f, 256, 256, 64, 2, 4, false, false, true},
};

// The eight outputs of a few seconds of dense playing, one after the other.
std::vector<float> render(const Case& c, const LaneSet& set) {
    useLanes(set);
    seedRandom(1);
    Oscillator::restartSeedCursor();
    hostTime = {};
    hostTime.sampleRate = c.rate;
    hostTime.tempo = 137.0;
    hostTime.flags = vst2::kVstTransportPlaying | vst2::kVstTempoValid | vst2::kVstPpqPosValid;
    auto plugin = std::make_unique<PercussionPlugin>(&hostCallback);
    plugin->setSampleRate(c.rate);
    plugin->setBlockSize(c.block);
    plugin->resume();
    if (c.kit >= 0) {
        plugin->loadFactoryKit(c.kit);
    } else {
        plugin->randomKit();
    }
    plugin->setParameter(globalParamIndex(kNumberOfVoices), static_cast<float>(c.voices - 1) / 63);
    for (int s = 0; s < kNumSounds; ++s) {
        if (c.syncedFilterLfo) plugin->setParameter(soundParamIndex(s, kFilterModSync), 0.3f);
        // Short holds, so that note-offs land inside blocks.
        if (s % 3 == 0) plugin->setParameter(soundParamIndex(s, kEnv2Release), 0.2f);
    }

    const int32_t total = static_cast<int32_t>(c.rate * 2.5f);
    std::vector<float> out(static_cast<size_t>(total) * kNumOutputs, 0.0f);
    uint32_t random = 12345;
    auto next = [&random](uint32_t range) {
        random = random * 1664525u + 1013904223u;
        return (random >> 8) % range;
    };
    std::vector<vst2::VstMidiEvent> events;
    int32_t done = 0;
    for (int call = 0; done < total; ++call) {
        const int32_t frames = std::min<int32_t>(total - done, 1 + (call * 97) % c.frames);
        events.clear();
        // The first note of a call starts on its first sample, the others anywhere in it.
        for (int n = 0; n < c.notesPerCall; ++n) {
            vst2::VstMidiEvent e{};
            e.type = vst2::kVstMidiType;
            e.byteSize = sizeof(e);
            e.deltaFrames = n == 0 ? 0 : static_cast<VstInt32>(next(frames));
            const bool off = next(4) == 0;
            e.midiData[0] = static_cast<char>(off ? 0x80 : 0x90);
            e.midiData[1] = static_cast<char>(36 + next(kNumSounds));
            e.midiData[2] = static_cast<char>(off ? 0 : 1 + next(127));
            events.push_back(e);
        }
        std::vector<VstIntPtr> list(2 + events.size());
        auto* header = reinterpret_cast<vst2::VstEvents*>(list.data());
        header->numEvents = static_cast<VstInt32>(events.size());
        auto** entries = reinterpret_cast<vst2::VstEvent**>(&list[2]);
        for (size_t i = 0; i < events.size(); ++i) {
            entries[i] = reinterpret_cast<vst2::VstEvent*>(&events[i]);
        }
        plugin->processEvents(header);
        if (c.crackMoves && call % 5 == 2) {
            // A crack heard only after its voice has played it silently for a while.
            const int s = static_cast<int>(next(kNumSounds));
            plugin->setParameter(soundParamIndex(s, kCrackLevel), (call / 5) % 2 ? 0.9f : 0.0f);
        }
        float* outputs[kNumOutputs];
        for (int o = 0; o < kNumOutputs; ++o) {
            outputs[o] = out.data() + static_cast<size_t>(o) * total + done;
        }
        // Null for the first half only: what the units of a null output kept shows afterwards.
        if (c.nullOutputs && done < total / 2) outputs[1] = outputs[4] = nullptr;
        plugin->processReplacing(nullptr, outputs, frames);
        hostTime.samplePos += frames;
        hostTime.ppqPos += frames * (hostTime.tempo / 60.0) / c.rate;
        done += frames;
    }
    return out;
}

class LaneRendering : public testing::TestWithParam<LaneSet> {
protected:
    void SetUp() override {
        if (!laneIsaSupported(GetParam().isa)) {
            GTEST_SKIP() << "this CPU lacks the instruction set";
        }
        initial = laneIsa();
    }
    void TearDown() override {
        setLaneKernelsForTests(nullptr);
        setLaneIsa(initial);
    }
    LaneIsa initial = LaneIsa::plain;
};

TEST_P(LaneRendering, SameSamplesAsThePlainVoiceLoop) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> plain = render(c, {LaneIsa::plain});
        const std::vector<float> lanes = render(c, GetParam());
        ASSERT_EQ(plain.size(), lanes.size());
        size_t differ = 0;
        while (differ < plain.size() &&
               std::memcmp(&plain[differ], &lanes[differ], sizeof(float)) == 0) {
            ++differ;
        }
        const size_t perOutput = plain.size() / kNumOutputs;
        EXPECT_EQ(differ, plain.size()) << "first difference: output " << differ / perOutput + 1
                                        << ", sample " << differ % perOutput;
        // The case must make sound, or it would compare nothing.
        float peak = 0.0f;
        for (float v : plain) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.01f);
    }
}

// The wavetable span loop against the plain per-sample form, over spans of every length up to a
// control block, chained as the oscillator calls them: phases wrapping, FM pushing the phase
// back across 0, FM advances beyond the 32-bit range (their low bits kept) and ties rounded to
// even.
TEST_P(LaneRendering, WavetableSpansMatchThePlainLoop) {
    const LaneKernels* kernels = useLanes(GetParam());
    ASSERT_NE(kernels, nullptr);
    constexpr uint32_t kMask = (1u << 27) - 1;
    const float* weights = waveTables().lerpWeights;
    uint32_t random = 777;
    auto uniform = [&random] {
        random = random * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(random)) / 2147483648.0f;
    };
    float table[kWaveLength + 1];
    for (int j = 0; j < kWaveLength; ++j) table[j] = uniform();
    table[kWaveLength] = table[0];
    const struct {
        const char* name;
        uint32_t phase, step;
        double fmScale;  // 0: no FM
        float fmLevel;   // the FM input's peak; 0: odd integers, so that fm * 0.5 is a tie
    } cases[] = {
        {"slow, no FM", 12345, 1000, 0.0, 1.0f},
        {"wrapping, no FM", kMask - 5000, 1u << 22, 0.0, 1.0f},
        {"nearly half a cycle a sample, no FM", kMask, (1u << 26) - 1, 0.0, 1.0f},
        {"FM", 0, 1u << 18, 0.6 * 134217728.0, 1.0f},
        {"FM pushing the phase back", 100, 1u << 16, 0.9 * 134217728.0, -1.0f},
        {"FM beyond 32 bits", kMask - 1, 1u << 20, 40.0 * 134217728.0, 1.0f},
        {"FM ties", 1u << 26, 3, 0.5, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float fm[kSpanLength];
        WaveSpan span{table, nullptr, c.fmScale, c.step, c.phase};
        uint32_t plainPhase = c.phase;
        // Every length from 1 to 32, then each again, the phase carried from call to call.
        for (int32_t call = 0; call < 64; ++call) {
            const int32_t count = call % kSpanLength + 1;
            for (int32_t k = 0; k < count; ++k) {
                fm[k] = c.fmLevel == 0.0f
                            ? static_cast<float>(2 * (call + k) - 41)
                            : c.fmLevel * (c.fmLevel < 0 ? std::fabs(uniform()) : uniform());
            }
            span.fmIn = c.fmScale != 0.0 ? fm : nullptr;
            float out[kSpanLength];
            kernels->wave(span, out, count);
            for (int32_t k = 0; k < count; ++k) {
                const uint32_t i = plainPhase >> 18;
                const uint32_t f = (plainPhase >> 10) & 255u;
                const float plain = static_cast<float>(double(table[i]) * weights[f] +
                                                       double(table[i + 1]) * weights[255 - f]);
                ASSERT_EQ(std::memcmp(&plain, &out[k], sizeof plain), 0)
                    << "call " << call << ", sample " << k << " of " << count;
                uint32_t advance = c.step;
                if (span.fmIn != nullptr) {
                    advance += static_cast<uint32_t>(Oscillator::roundToInt32(fm[k] * c.fmScale));
                }
                plainPhase = (plainPhase + advance) & kMask;
            }
            ASSERT_EQ(span.phase, plainPhase) << "call " << call;
        }
    }
}

// The drive kernel against driveSamples: limits in order (its vector form), crossed, equal or NaN
// (the plain form), and bypassed, over counts that leave samples after the vectors, with inputs
// that clip, NaNs, infinities and a denormal.
TEST_P(LaneRendering, DriveMatchesThePlainLoop) {
    const LaneKernels* kernels = useLanes(GetParam());
    ASSERT_NE(kernels, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        DriveGains gains;
    } cases[] = {
        {"the voice's limits", {false, 3.5, 1.0, -1.0}},
        {"asymmetric limits", {false, 40.0, 0.6, -0.3}},
        {"equal limits", {false, 2.0, 0.25, 0.25}},
        {"crossed limits", {false, 2.0, -0.5, 0.5}},
        {"a NaN ceiling", {false, 2.0, nan, -1.0}},
        {"bypassed", {true, 9.0, 0.1, -0.1}},
    };
    std::vector<float> input(77);
    uint32_t random = 99;
    for (float& x : input) {
        random = random * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(random)) / 2147483648.0f;
    }
    input[3] = std::numeric_limits<float>::quiet_NaN();
    input[10] = std::numeric_limits<float>::infinity();
    input[17] = -std::numeric_limits<float>::infinity();
    input[30] = -std::numeric_limits<float>::quiet_NaN();
    input[41] = 1e-40f;
    for (const auto& c : cases) {
        for (const int32_t count : {1, 7, 8, 9, 33, 77}) {
            std::vector<float> plain(input.begin(), input.begin() + count);
            std::vector<float> lanes = plain;
            driveSamples(c.gains, plain.data(), count);
            kernels->drive(c.gains, lanes.data(), count);
            EXPECT_EQ(std::memcmp(plain.data(), lanes.data(), plain.size() * sizeof(float)), 0)
                << c.name << ", " << count << " samples";
        }
    }
}

// The mixer's and the amplifier's loops of each set against the plain loops, over block lengths
// around the vector widths, every term of the sum in play: oscillator 2's gain pushed beyond both
// clamps by the envelope, a NaN envelope sample (kept by the clamps, as by the selects), and the
// amplifier with two of its buses one buffer (each bus's sum stored before the next is read).
TEST_P(LaneRendering, MixerAndAmplifierLoopsMatchThePlainLoops) {
    const LaneKernels* kernels = useLanes(GetParam());
    ASSERT_NE(kernels, nullptr);
    constexpr int32_t kLength = 67;
    uint32_t random = 4242;
    auto uniform = [&random] {
        random = random * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(random)) / 2147483648.0f;
    };
    std::vector<float> osc1(kLength), osc2(kLength), env(kLength), crack(kLength);
    for (int32_t i = 0; i < kLength; ++i) {
        osc1[i] = uniform();
        osc2[i] = uniform();
        env[i] = 1.5f * uniform();
        crack[i] = std::fabs(uniform());
    }
    env[5] = std::nanf("");
    auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
        return std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    const struct {
        const char* name;
        MixGains gains;
    } mixes[] = {
        {"every term", {0.7, 0.35, 0.45, 0.3, 0.6, 0.4}},
        {"gain beyond both clamps", {0.9, 0.5, 2.5, 0.2, 0.7, 0.3}},
        {"negative depth", {0.6, 0.1, -1.7, 0.8, 0.1, 0.9}},
    };
    const int32_t counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 31, 32, 33, kLength};
    for (const auto& m : mixes) {
        SCOPED_TRACE(m.name);
        for (int32_t count : counts) {
            SCOPED_TRACE(count);
            std::vector<float> plain = osc1, lanes = osc1;
            mixSamples(m.gains, plain.data(), osc2.data(), env.data(), crack.data(), count);
            kernels->mix(m.gains, lanes.data(), osc2.data(), env.data(), crack.data(), count);
            EXPECT_TRUE(same(plain, lanes)) << "crack read sample by sample";
            plain = lanes = osc1;
            mixSamplesScaled(m.gains, plain.data(), osc2.data(), env.data(), 0.83, count);
            kernels->mixScaled(m.gains, lanes.data(), osc2.data(), env.data(), 0.83, count);
            EXPECT_TRUE(same(plain, lanes)) << "crack as one factor";
        }
    }
    const struct {
        const char* name;
        AmpGains gains;
        bool leftIsRight;
    } amps[] = {
        {"stereo and send", {false, 0.0, 0.61, 0.37, 0.23}, false},
        {"left and right one bus", {false, 0.0, 0.61, 0.37, 0.23}, true},
        {"single output", {true, 0.77, 0.0, 0.0, 0.0}, false},
    };
    for (const auto& a : amps) {
        SCOPED_TRACE(a.name);
        for (int32_t count : counts) {
            SCOPED_TRACE(count);
            std::vector<float> plain[3] = {osc2, crack, env}, lanes[3] = {osc2, crack, env};
            auto buses = [&a](std::vector<float>* b) {
                return std::array<float*, 3>{b[0].data(), a.leftIsRight ? b[0].data() : b[1].data(),
                                             b[2].data()};
            };
            const auto p = buses(plain);
            const auto l = buses(lanes);
            ampSamples(a.gains, p[0], p[1], p[2], osc1.data(), env.data(), count);
            kernels->amp(a.gains, l[0], l[1], l[2], osc1.data(), env.data(), count);
            for (int b = 0; b < 3; ++b) EXPECT_TRUE(same(plain[b], lanes[b])) << "bus " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Isa, LaneRendering,
                         testing::Values(LaneSet{LaneIsa::sse2}, LaneSet{LaneIsa::avx2},
                                         LaneSet{LaneIsa::avx512}, LaneSet{widestLaneIsa(), true}),
                         [](const testing::TestParamInfo<LaneSet>& info) {
                             return laneSetName(info.param);
                         });

// DRUBEL_SIMD, read at load, decides the starting set (ctest runs this once more with it set);
// a set the CPU lacks is never taken.
TEST(LaneIsaChoice, OnlySupportedSetsAreTaken) {
    const LaneIsa initial = laneIsa();
    if (const char* forced = std::getenv("DRUBEL_SIMD")) {
        for (LaneIsa isa : {LaneIsa::plain, LaneIsa::sse2, LaneIsa::avx2, LaneIsa::avx512}) {
            if (std::strcmp(forced, laneIsaName(isa)) == 0 && laneIsaSupported(isa)) {
                EXPECT_EQ(initial, isa) << forced;
            }
        }
    }
    EXPECT_TRUE(laneIsaSupported(initial));
    EXPECT_TRUE(laneIsaSupported(LaneIsa::plain));
    EXPECT_TRUE(laneIsaSupported(LaneIsa::sse2));
    for (LaneIsa isa : {LaneIsa::plain, LaneIsa::sse2, LaneIsa::avx2, LaneIsa::avx512}) {
        const LaneIsa taken = setLaneIsa(isa);
        EXPECT_EQ(taken == isa, laneIsaSupported(isa)) << laneIsaName(isa);
        EXPECT_EQ(laneKernels() == nullptr, taken == LaneIsa::plain);
    }
    setLaneIsa(initial);
}

}  // namespace
}  // namespace drubel
