#include "engine/voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace drubel {

namespace {

// One voice with its own work buffers, rendering into eight buses and two sends.
struct VoiceRig {
    static constexpr int kBlock = 4096;
    DrumVoice voice;
    Sound sound;
    std::vector<float> buses[8], sends[2], mix, osc2, modulation[3];
    float* busPointers[8];
    float* sendPointers[2];
    float* modulationPointers[3];

    explicit VoiceRig(float rate = 44100.0f) {
        for (int i = 0; i < 8; ++i) busPointers[i] = nullptr;
        mix.resize(kBlock);
        osc2.resize(kBlock);
        for (int i = 0; i < 3; ++i) {
            modulation[i].resize(kBlock);
            modulationPointers[i] = modulation[i].data();
        }
        voice.setSampleRate(sampleRateTables(rate));
        voice.init(&sound);
    }

    // Renders n samples (in calls of `block`) and returns bus 0 (or `bus`).
    std::vector<float> render(int n, int block = 256, int bus = 0) {
        std::vector<float> out;
        for (int done = 0; done < n; done += block) {
            const int count = std::min(block, n - done);
            renderBlock(count);
            out.insert(out.end(), buses[bus].begin(), buses[bus].begin() + count);
        }
        return out;
    }

    void renderBlock(int count) {
        for (int i = 0; i < 8; ++i) {
            buses[i].assign(count, 0.0f);
            busPointers[i] = buses[i].data();
        }
        for (int i = 0; i < 2; ++i) {
            sends[i].assign(count, 0.0f);
            sendPointers[i] = sends[i].data();
        }
        const VoiceBuffers b{busPointers, sendPointers, mix.data(), osc2.data(),
                             modulationPointers};
        voice.render(b, SongTime{}, count);
    }
};

double zeroCrossingFrequency(const std::vector<float>& x, int from, int to, double rate) {
    int first = -1, last = -1, crossings = 0;
    for (int i = from + 1; i < to; ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (first < 0) first = i;
            last = i;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

}  // namespace

TEST(DrumVoice, DefaultSoundIsAMiddleCTriangleThatFallsSilentWithinItsDecayTime) {
    VoiceRig rig;
    rig.voice.start(0, &rig.sound, 0, 1.0f);
    const std::vector<float> out = rig.render(22050);
    EXPECT_NEAR(zeroCrossingFrequency(out, 0, 8000, 44100.0), 261.63, 0.5);
    float peak = 0.0f;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 0.1f);
    // Envelope 2 (Decay 0.5: 10 ms x 1600^0.5 = 0.4 s, exponential k = 10) passes 1e-7 at 0.69996
    // of its decay time and ends the note; the voice falls idle.
    int lastSound = 0;
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        if (out[i] != 0.0f) lastSound = i;
    }
    EXPECT_NEAR(lastSound / 44100.0, 0.4 * 0.69996, 0.0005);
    EXPECT_EQ(rig.voice.activity(), 0.0f);
}

TEST(DrumVoice, PitchFollowsTheKeyAndTheRate) {
    const struct {
        float rate;
        int key;
        double hertz;
    } cases[] = {{44100.0f, 12, 523.25}, {48000.0f, 0, 261.63}, {96000.0f, -12, 130.81}};
    for (const auto& c : cases) {
        VoiceRig rig(c.rate);
        rig.voice.start(0, &rig.sound, c.key, 1.0f);
        const std::vector<float> out = rig.render(8192);
        EXPECT_NEAR(zeroCrossingFrequency(out, 0, 8192, c.rate), c.hertz, c.hertz * 0.003)
            << c.rate << " " << c.key;
    }
}

TEST(DrumVoice, AStartAtOffsetKLeavesTheFirstKSamplesToTheOldNote) {
    VoiceRig withRestart, reference;
    for (VoiceRig* r : {&withRestart, &reference}) {
        r->voice.start(0, &r->sound, 0, 1.0f);
        r->render(1000);
    }
    const int k = 77;
    withRestart.voice.start(k, &withRestart.sound, 7, 1.0f);
    const std::vector<float> a = withRestart.render(256);
    const std::vector<float> b = reference.render(256);
    for (int i = 0; i < k; ++i) ASSERT_EQ(a[i], b[i]) << i;
    // The new note starts from silence in every component at its offset.
    EXPECT_NE(a[k + 5], b[k + 5]);
    EXPECT_EQ(withRestart.voice.startOffset, -1);
}

TEST(DrumVoice, OnlyTheLastOfTwoStartsInABlockPlays) {
    VoiceRig twice, once;
    twice.voice.start(10, &twice.sound, 5, 1.0f);
    twice.voice.start(30, &twice.sound, 0, 0.5f);
    once.voice.start(30, &once.sound, 0, 0.5f);
    EXPECT_EQ(twice.render(512), once.render(512));
}

TEST(DrumVoice, ReleasesApplyOnlyAfterTheStartAndOnlyWithARelease) {
    auto run = [](float releaseSetting, int start, int release) {
        VoiceRig rig;
        rig.sound.setValue(kEnv2Decay, 1.0f);         // holds until a release, or 16 s without one
        rig.sound.setValue(kEnv2Shape, 1.0f / 3.0f);  // linear: 4% down after 0.7 s
        rig.sound.setValue(kEnv2Release, releaseSetting);
        rig.voice.start(start, &rig.sound, 0, 1.0f);
        if (release >= 0) rig.voice.release(release);
        rig.render(256);
        rig.render(30000);
        return rig.voice.activity();
    };
    EXPECT_GT(run(0.1f, 0, -1), 0.99f);   // held
    EXPECT_EQ(run(0.1f, 10, 100), 0.0f);  // released at its own offset, then faded
    EXPECT_GT(run(0.1f, 100, 10), 0.5f);  // a release before the start is ignored
    EXPECT_GT(run(0.0f, 0, 10), 0.9f);    // no release setting: note-offs are ignored
}

TEST(DrumVoice, SingleOutputsWriteOneBusAndNoSend) {
    for (int output = 0; output < 6; ++output) {
        VoiceRig rig;
        rig.sound.setValue(kOutput, static_cast<float>(output));
        rig.sound.setValue(kDelayMix, 0.5f);
        rig.sound.setValue(kPan, 0.2f);
        rig.voice.start(0, &rig.sound, 0, 1.0f);
        rig.renderBlock(512);
        auto energy = [](const std::vector<float>& v) {
            double e = 0.0;
            for (float x : v) e += x * x;
            return e;
        };
        for (int bus = 0; bus < 8; ++bus) {
            const bool expected =
                output < 2 ? (bus == 2 * output || bus == 2 * output + 1) : bus == output + 2;
            EXPECT_EQ(energy(rig.buses[bus]) > 0.0, expected) << output << " bus " << bus;
        }
        EXPECT_EQ(energy(rig.sends[0]) > 0.0, output == 0) << output;
        EXPECT_EQ(energy(rig.sends[1]) > 0.0, output == 1) << output;
    }
}

// A sound that does not change while it plays renders alike in any block size: state is kept in
// single precision between calls and in double precision inside one, so only rounding differs.
// Calls of one sample round every state each sample, which can move a crack pulse's wrap by a
// sample; larger calls stay near the rounding floor. (Random shapes are left out: every new
// oscillator draws a fresh seed.)
TEST(DrumVoice, BlockSizeDoesNotChangeAStaticSound) {
    auto render = [](int block) {
        VoiceRig rig;
        rig.sound.setValue(kOsc1Shape, 3.0f);  // sawtooth
        rig.sound.setValue(kOsc1Fm, 0.6f);
        rig.sound.setValue(kOsc2Shape, 2.0f);
        rig.sound.setValue(kOsc2Level, 0.5f);
        rig.sound.setValue(kOsc1PitchEnv, 0.5f);
        rig.sound.setValue(kCrackLevel, 0.7f);
        rig.sound.setValue(kResonance, 0.6f);
        rig.sound.setValue(kCutoff, 0.7f);
        rig.sound.setValue(kFilterEnv, -0.6f);
        rig.sound.setValue(kDrive, 0.4f);
        // The smoothed cutoff glides one step per call by design; start it at its target.
        rig.voice.init(&rig.sound);
        rig.voice.start(0, &rig.sound, 3, 0.8f);
        return rig.render(6000, block);
    };
    const std::vector<float> whole = render(4096);
    double signal = 0.0;
    for (float x : whole) signal += double(x) * x;
    const struct {
        int block;
        double boundDb;
    } cases[] = {{1, -50.0}, {7, -90.0}, {32, -90.0}, {33, -90.0}, {100, -90.0}, {256, -90.0}};
    for (const auto& [block, boundDb] : cases) {
        const std::vector<float> pieces = render(block);
        ASSERT_EQ(pieces.size(), whole.size());
        double error = 0.0;
        for (size_t i = 0; i < whole.size(); ++i) {
            error += (double(pieces[i]) - whole[i]) * (double(pieces[i]) - whole[i]);
        }
        EXPECT_LT(10.0 * std::log10(error / signal + 1e-30), boundDb) << "block " << block;
    }
}

TEST(DrumVoice, ScheduledOffsetsBeyondTheBlockAreCarriedOrClamped) {
    VoiceRig rig;
    rig.voice.start(300, &rig.sound, 0, 1.0f);
    rig.renderBlock(256);  // a first piece of a longer block: the start waits
    EXPECT_EQ(rig.voice.startOffset, 44);
    rig.voice.clampScheduled(32);
    rig.renderBlock(32);
    EXPECT_EQ(rig.voice.startOffset, -1);
    EXPECT_GT(rig.voice.activity(), 0.0f);
}

}  // namespace drubel
