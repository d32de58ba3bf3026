#include "dsp/crack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/steadyblock.h"

namespace drubel {
namespace {

// Sample positions at which a pulse begins: a rise followed by a fall. The steady 1.0 after a
// burst does not fall and so is no pulse.
std::vector<int32_t> pulseStarts(const std::vector<float>& out) {
    std::vector<int32_t> starts;
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        const bool rise = i == 0 || out[i] > out[i - 1];
        if (rise && out[i + 1] < out[i]) starts.push_back(static_cast<int32_t>(i));
    }
    return starts;
}

class CrackTest : public ::testing::Test {
protected:
    std::vector<float> render(int32_t n, int32_t block = 256) {
        std::vector<float> out(static_cast<size_t>(n));
        for (int32_t pos = 0; pos < n; pos += block)
            crack.process(&out[pos], std::min(block, n - pos));
        return out;
    }
    CrackGenerator crack;
};

TEST_F(CrackTest, IdleWritesUnity) {
    for (float v : render(100)) ASSERT_EQ(v, 1.0f);
    crack.setSpeed(0.9f);
    crack.trigger();
    render(10000);
    crack.reset();
    for (float v : render(100)) ASSERT_EQ(v, 1.0f);
}

// "Cycles" n gives n + 1 pulses, then 1.0 for good; 50 and above never end.
TEST_F(CrackTest, BurstHasLengthPlusOnePulses) {
    struct Case {
        float length;
        size_t pulses;
    };
    const Case cases[] = {{0.0f, 1}, {3.0f, 4}, {3.9f, 4}, {10.0f, 11}, {49.0f, 50}};
    for (int32_t block : {1, 33, 256}) {
        for (const Case& c : cases) {
            crack.setSampleRate(44100.0f);
            crack.setSpeed(0.8f);  // about 912 pulses per second, 48 samples each
            crack.setLength(c.length);
            crack.trigger();
            std::vector<float> out = render(100 * 48, block);
            EXPECT_EQ(pulseStarts(out).size(), c.pulses) << c.length << " block " << block;
            EXPECT_EQ(out.back(), 1.0f);
            EXPECT_EQ(out[out.size() - 2], 1.0f);
        }
    }
}

TEST_F(CrackTest, LengthFiftyIsEndless) {
    crack.setSpeed(0.8f);
    crack.setLength(50.0f);
    crack.trigger();
    std::vector<float> out = render(44100);
    const std::vector<int32_t> starts = pulseStarts(out);
    EXPECT_NEAR(static_cast<double>(starts.size()), std::pow(5000.0, 0.8), 2.0);
    EXPECT_GT(starts.back(), 44100 - 50);
}

// Speed 0 is one pulse per second. The single-precision step lies a hair below 1/44100, so a
// pulse may run one sample longer.
TEST_F(CrackTest, SpeedZeroGivesOneSecondPulses) {
    crack.setSpeed(0.0f);
    crack.setLength(2.0f);
    crack.trigger();
    std::vector<float> out = render(4 * 44100);
    const std::vector<int32_t> starts = pulseStarts(out);
    ASSERT_EQ(starts.size(), 3u);
    for (int32_t p = 1; p < 3; ++p) {
        EXPECT_GE(starts[p] - starts[p - 1], 44100);
        EXPECT_LE(starts[p] - starts[p - 1], 44101);
    }
    EXPECT_NEAR(out[22050], 0.25, 1e-4);  // the ramp squared at half the pulse
}

TEST_F(CrackTest, PulseIsASquaredFallingRamp) {
    crack.setSpeed(0.5f);
    crack.setLength(0.0f);
    crack.trigger();
    std::vector<float> out = render(1000);
    const double step = std::pow(5000.0, 0.5) / 44100.0;
    const int32_t pulse = static_cast<int32_t>(1.0 / step);
    EXPECT_EQ(out[0], 1.0f);
    for (int32_t j = 0; j < pulse; ++j) {
        const double ramp = 1.0 - j * step;
        ASSERT_NEAR(out[j], ramp * ramp, 1e-5) << j;
    }
    EXPECT_EQ(out[pulse + 1], 1.0f);
}

TEST_F(CrackTest, SpeedChangeActsDuringTheBurstAndSampleRateScalesIt) {
    crack.setSpeed(0.0f);
    crack.setLength(50.0f);
    crack.trigger();
    render(100);
    crack.setSpeed(1.0f);  // 5000 per second, 8.82 samples each
    std::vector<int32_t> starts = pulseStarts(render(8820));
    EXPECT_NEAR(static_cast<double>(starts.size()), 1000.0, 2.0);

    crack.setSampleRate(88200.0f);
    crack.setSpeed(0.5f);
    crack.trigger();
    starts = pulseStarts(render(88200));
    EXPECT_NEAR(static_cast<double>(starts.size()), std::sqrt(5000.0), 2.0);
}

TEST_F(CrackTest, LengthChangeActsAtThePulseEnd) {
    crack.setSpeed(0.8f);
    crack.setLength(50.0f);
    crack.trigger();
    std::vector<float> first = render(10);
    crack.setLength(0.0f);
    std::vector<float> rest = render(200);
    EXPECT_LT(rest[0], first[9]);  // the running pulse goes on
    EXPECT_EQ(rest.back(), 1.0f);
    EXPECT_EQ(pulseStarts(rest), std::vector<int32_t>{0});
}

// The block form against the plain chain, bit for bit, sample and state: speeds from the slowest
// to the fastest pulse, rates, burst lengths, block sizes, speed and length changes during a
// burst, and a burst retriggered while a pulse runs. A third generator only advances every
// third block, as a voice does while its mixer ignores the crack, and must carry on in step.
TEST(CrackBlockForm, MatchesThePlainChain) {
    struct Case {
        float rate, speed, length;
    };
    const Case cases[] = {{44100.0f, 0.0f, 2.0f}, {48000.0f, 0.1f, 4.0f},  {48000.0f, 0.63f, 50.0f},
                          {96000.0f, 0.8f, 7.0f}, {22050.0f, 1.0f, 30.0f}, {192000.0f, 0.37f, 0.0f},
                          {8000.0f, 1.0f, 50.0f}};
    for (const Case& c : cases) {
        for (int32_t block : {1, 2, 7, 32, 100, 256, 1000}) {
            CrackGenerator fast;
            CrackGenerator plain;
            CrackGenerator skipping;
            for (CrackGenerator* g : {&fast, &plain, &skipping}) {
                g->setSampleRate(c.rate);
                g->setSpeed(c.speed);
                g->setLength(c.length);
                g->trigger();
            }
            std::vector<float> a(static_cast<size_t>(block));
            std::vector<float> b(static_cast<size_t>(block));
            std::vector<float> skipped(static_cast<size_t>(block));
            for (int32_t n = 0; n < 40000; n += block) {
                if (n >= 12000 && n < 12000 + block) {  // a new speed and length mid-burst
                    for (CrackGenerator* g : {&fast, &plain, &skipping}) {
                        g->setSpeed(c.speed * 0.5f + 0.3f);
                        g->setLength(c.length + 3.0f);
                    }
                }
                if (n >= 25000 && n < 25000 + block) {
                    fast.trigger();
                    plain.trigger();
                    skipping.trigger();
                }
                fast.process(a.data(), block);
                plain.processPlain(b.data(), block);
                const bool advanced = (n / block) % 3 == 1;
                if (advanced) {
                    skipping.advance(block);
                } else {
                    skipping.process(skipped.data(), block);
                }
                for (int32_t i = 0; i < block; ++i) {
                    ASSERT_EQ(floatBits(a[i]), floatBits(b[i]))
                        << "rate " << c.rate << " speed " << c.speed << " block " << block
                        << " sample " << n + i;
                    if (advanced) continue;
                    ASSERT_EQ(floatBits(skipped[i]), floatBits(b[i]))
                        << "advanced; rate " << c.rate << " speed " << c.speed << " block " << block
                        << " sample " << n + i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace drubel
