#include "dsp/amp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace drubel {
namespace {

constexpr int32_t kLength = 64;

struct Buses {
    std::vector<float> left = std::vector<float>(kLength, 0.0f);
    std::vector<float> right = std::vector<float>(kLength, 0.0f);
    std::vector<float> send = std::vector<float>(kLength, 0.0f);
};

// Signal 0.5 under an envelope 0.4, so every bus receives 0.2 times its gain.
class AmpTest : public ::testing::Test {
protected:
    AmpTest() : signal(kLength, 0.5f), env(kLength, 0.4f) {}
    Buses run() {
        Buses buses;
        amp.process(buses.left.data(), buses.right.data(), buses.send.data(), signal.data(),
                    env.data(), kLength);
        return buses;
    }
    Amp amp;
    std::vector<float> signal, env;
};

TEST_F(AmpTest, SilentUntilASoundIsApplied) {
    Buses buses = run();
    for (int32_t i = 0; i < kLength; ++i) {
        ASSERT_EQ(buses.left[i], 0.0f);
        ASSERT_EQ(buses.right[i], 0.0f);
        ASSERT_EQ(buses.send[i], 0.0f);
    }
}

TEST_F(AmpTest, FullVolumeIsGainSix) {
    amp.setVolume(1.0f);
    amp.setPan(0.0f);
    Buses buses = run();
    EXPECT_NEAR(buses.left[0], 6.0 * 0.2, 1e-6);
    EXPECT_EQ(buses.right[0], 0.0f);
    EXPECT_EQ(buses.send[0], 0.0f);
}

// Constant-power pan: right = sqrt(pan), left = sqrt(1 - pan).
TEST_F(AmpTest, PanKeepsThePower) {
    amp.setVolume(0.5f);  // gain 3
    for (float pan : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        amp.setPan(pan);
        Buses buses = run();
        const double l = buses.left[7] / 0.2;
        const double r = buses.right[7] / 0.2;
        EXPECT_NEAR(r, 3.0 * std::sqrt(pan), 1e-5) << pan;
        EXPECT_NEAR(l * l + r * r, 9.0, 1e-4) << pan;
        EXPECT_NEAR(l, 3.0 * std::sqrt(1.0 - pan), 1e-5) << pan;
        // The ends are exactly silent on the far side.
        EXPECT_TRUE(pan != 0.0f || buses.right[7] == 0.0f);
        EXPECT_TRUE(pan != 1.0f || buses.left[7] == 0.0f);
    }
}

TEST_F(AmpTest, DelayMixSplitsDryAndSend) {
    amp.setVolume(1.0f);
    for (float mix : {0.0f, 0.3f, 1.0f}) {
        amp.setDelayMix(mix);
        Buses buses = run();
        EXPECT_NEAR(buses.left[3], 0.2 * 6.0 * std::sqrt(0.5) * (1.0 - mix), 1e-6) << mix;
        EXPECT_NEAR(buses.right[3], buses.left[3], 1e-7) << mix;
        EXPECT_NEAR(buses.send[3], 0.2 * 6.0 * mix, 1e-6) << mix;
        EXPECT_TRUE(mix != 1.0f || buses.left[3] == 0.0f) << "dry signal left at mix 1";
    }
}

TEST_F(AmpTest, VelocityResponse) {
    struct Case {
        float amount, velocity;
        double factor;
    };
    const Case cases[] = {
        {0.0f, 0.3f, 1.0},                         // no response
        {1.0f, 0.5f, 0.5},                         // proportional to velocity
        {1.0f, 0.0f, 0.0},    {0.5f, 0.5f, 0.75},  // softer notes somewhat quieter
        {-1.0f, 1.0f, 0.0},                        // the loudest note is silent
        {-1.0f, 0.25f, 0.75}, {-0.5f, 1.0f, 0.5},
    };
    amp.setVolume(1.0f);
    amp.setPan(0.0f);
    for (const Case& c : cases) {
        amp.setVelocityAmount(c.amount);
        amp.setVelocity(c.velocity);
        EXPECT_NEAR(run().left[0], 0.2 * 6.0 * c.factor, 1e-6) << c.amount << " " << c.velocity;
    }
}

TEST_F(AmpTest, AddsIntoTheBuses) {
    amp.setVolume(1.0f);
    Buses buses;
    for (int pass = 0; pass < 2; ++pass)
        amp.process(buses.left.data(), buses.right.data(), buses.send.data(), signal.data(),
                    env.data(), kLength);
    EXPECT_NEAR(buses.left[10], 2 * 0.2 * 6.0 * std::sqrt(0.5), 1e-5);
}

// Outputs "5" to "8" write one bus at the full gain; pan and delay mix do not apply.
TEST_F(AmpTest, SingleOutputsIgnorePanAndSend) {
    amp.setVolume(1.0f);
    amp.setPan(1.0f);
    amp.setDelayMix(1.0f);
    for (int32_t output = 2; output <= 5; ++output) {
        amp.setOutput(output);
        Buses buses = run();
        for (int32_t i = 0; i < kLength; ++i) {
            ASSERT_NEAR(buses.left[i], 0.2 * 6.0, 1e-6) << output;
            ASSERT_EQ(buses.right[i], 0.0f) << output;
            ASSERT_EQ(buses.send[i], 0.0f) << output;
        }
        // The voice passes the single bus as both left and right: it still receives it once.
        std::vector<float> bus(kLength, 1.0f);
        std::vector<float> send(kLength, 0.0f);
        amp.process(bus.data(), bus.data(), send.data(), signal.data(), env.data(), kLength);
        EXPECT_NEAR(bus[0], 1.0 + 0.2 * 6.0, 1e-6);
    }
    // Back to a stereo pair: pan and send apply again.
    amp.setOutput(1);
    Buses buses = run();
    EXPECT_EQ(buses.left[0], 0.0f);
    EXPECT_NEAR(buses.send[0], 0.2 * 6.0, 1e-6);
}

TEST_F(AmpTest, PanJustOutsideItsRangeStaysFinite) {
    amp.setVolume(1.0f);
    amp.setPan(1.0000001f);
    Buses buses = run();
    EXPECT_EQ(buses.left[0], 0.0f);
    EXPECT_TRUE(std::isfinite(buses.right[0]));
    amp.setPan(-1e-7f);
    buses = run();
    EXPECT_EQ(buses.right[0], 0.0f);
    EXPECT_TRUE(std::isfinite(buses.left[0]));
}

}  // namespace
}  // namespace drubel
