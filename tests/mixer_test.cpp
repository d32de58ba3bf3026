#include "dsp/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/crack.h"

namespace drubel {
namespace {

constexpr int32_t kLength = 256;

// Two sines of different pitch as the oscillators.
class MixerTest : public ::testing::Test {
protected:
    MixerTest() : a(kLength), b(kLength), ones(kLength, 1.0f) {
        for (int32_t i = 0; i < kLength; ++i) {
            a[i] = static_cast<float>(std::sin(0.05 * i));
            b[i] = static_cast<float>(std::sin(0.31 * i));
        }
    }
    std::vector<float> mix(const std::vector<float>& levelEnv, const std::vector<float>& crack) {
        std::vector<float> io = a;
        mixer.process(io.data(), b.data(), levelEnv.data(), crack.data(), kLength);
        return io;
    }
    Mixer mixer;
    std::vector<float> a, b, ones;
};

TEST_F(MixerTest, DefaultsPassOscillatorOneOnly) {
    EXPECT_EQ(mix(ones, ones), a);
}

TEST_F(MixerTest, AddsLevelsAndRingProduct) {
    mixer.setOsc1Level(0.5f);
    mixer.setOsc2Level(0.25f);
    mixer.setRingModLevel(0.8f);
    std::vector<float> zeros(kLength, 0.0f);
    std::vector<float> out = mix(zeros, ones);
    for (int32_t i = 0; i < kLength; ++i)
        ASSERT_NEAR(out[i], 0.5 * a[i] + 0.8 * a[i] * b[i] + 0.25 * b[i], 1e-6) << i;
}

// Oscillator 2's gain is env * depth + level, kept within 0..1; the depth is the envelope
// amount plus velocity times its velocity amount, kept within -1..1.
TEST_F(MixerTest, LevelEnvelopeGainAndDepthAreClamped) {
    struct Case {
        float level, amount, velAmount, velocity, env;
        double gain;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, 0.6f, 0.6},    // follows the envelope
        {0.0f, -1.0f, 0.0f, 1.0f, 0.6f, 0.0},   // a negative gain clamps to silence
        {0.8f, 1.0f, 0.0f, 1.0f, 0.6f, 1.0},    // never above unity
        {0.5f, -1.0f, 0.0f, 1.0f, 0.3f, 0.2},   // the envelope ducks a fixed level
        {0.0f, 0.5f, 0.8f, 1.0f, 0.6f, 0.6},    // depth 1.3 clamps to 1
        {0.7f, -0.5f, -0.8f, 1.0f, 0.5f, 0.2},  // depth -1.3 clamps to -1
        {0.0f, 0.5f, 0.8f, 0.0f, 0.6f, 0.3},    // velocity 0 leaves the plain amount
        {0.0f, -0.2f, 0.6f, 0.5f, 1.0f, 0.1},   // 0.6 * 0.5 - 0.2
    };
    for (const Case& c : cases) {
        mixer.setOsc1Level(0.0f);
        mixer.setOsc2Level(c.level);
        mixer.setOsc2LevelEnv(c.amount);
        mixer.setOsc2LevelEnvVelocity(c.velAmount);
        mixer.trigger(c.velocity);
        std::vector<float> out = mix(std::vector<float>(kLength, c.env), ones);
        for (int32_t i = 0; i < kLength; ++i)
            ASSERT_NEAR(out[i], c.gain * b[i], 1e-6) << c.level << " " << c.amount << " " << i;
    }
}

TEST_F(MixerTest, CrackLevelScalesTheChopping) {
    std::vector<float> crack(kLength);
    for (int32_t i = 0; i < kLength; ++i) crack[i] = static_cast<float>((i % 40) / 40.0);
    for (float level : {0.0f, 0.5f, 1.0f}) {
        mixer.setCrackLevel(level);
        std::vector<float> out = mix(ones, crack);
        for (int32_t i = 0; i < kLength; ++i)
            ASSERT_NEAR(out[i], a[i] * (1.0 - level + level * crack[i]), 1e-6) << level << " " << i;
    }
    // reset keeps the settings.
    mixer.setCrackLevel(1.0f);
    mixer.reset();
    std::vector<float> zeros(kLength, 0.0f);
    for (float v : mix(ones, zeros)) ASSERT_EQ(v, 0.0f);
}

// Crack level 1 with an endless burst: the sound fades out within every pulse and restarts at
// full level, for the whole note.
TEST_F(MixerTest, EndlessCrackChopsTheWholeNote) {
    CrackGenerator crack;
    crack.setSpeed(0.5f);  // about 71 pulses per second, 624 samples each
    crack.setLength(50.0f);
    crack.trigger();
    mixer.setCrackLevel(1.0f);
    const int32_t pulse = 624;
    std::vector<float> pulses(kLength);
    std::vector<float> dc(kLength, 1.0f);
    std::vector<float> out;
    for (int32_t block = 0; block < 44100 / kLength; ++block) {
        crack.process(pulses.data(), kLength);
        std::vector<float> io = dc;
        mixer.process(io.data(), b.data(), ones.data(), pulses.data(), kLength);
        out.insert(out.end(), io.begin(), io.end());
    }
    int32_t restarts = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        if (out[i] > out[i - 1] + 0.9f) ++restarts;
        if (i % pulse == 0) {
            const auto window = out.begin() + static_cast<long>(i - pulse);
            EXPECT_GT(*std::max_element(window, window + pulse), 0.99f) << i;
            EXPECT_LT(*std::min_element(window, window + pulse), 0.01f) << i;
        }
    }
    EXPECT_NEAR(restarts, static_cast<int32_t>(out.size() / 623.7), 2);
}

}  // namespace
}  // namespace drubel
