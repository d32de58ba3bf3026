// Voices rendered side by side in SIMD lanes give the plain voice loop's samples, bit for bit, on
// every instruction set this CPU has: whole instances over a table of rates, block sizes, voice
// counts and kits, with notes starting and ending inside blocks and the filter LFO on host time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "dsp/lanes.h"
#include "plugin/drumsynth.h"
#include "shared/getrand.h"

namespace drubel {

void PrintTo(LaneIsa isa, std::ostream* os) {
    *os << laneIsaName(isa);
}

namespace {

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
std::vector<float> render(const Case& c, LaneIsa isa) {
    EXPECT_EQ(setLaneIsa(isa), isa);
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

class LaneRendering : public testing::TestWithParam<LaneIsa> {
protected:
    void SetUp() override {
        if (!laneIsaSupported(GetParam())) GTEST_SKIP() << "this CPU lacks the instruction set";
        initial = laneIsa();
    }
    void TearDown() override { setLaneIsa(initial); }
    LaneIsa initial = LaneIsa::plain;
};

TEST_P(LaneRendering, SameSamplesAsThePlainVoiceLoop) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> plain = render(c, LaneIsa::plain);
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

INSTANTIATE_TEST_SUITE_P(Isa, LaneRendering,
                         testing::Values(LaneIsa::sse2, LaneIsa::avx2, LaneIsa::avx512),
                         [](const testing::TestParamInfo<LaneIsa>& info) {
                             return std::string(laneIsaName(info.param));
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
