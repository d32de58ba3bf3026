#include "dsp/delay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "dsp/steadyblock.h"
#include "golden.h"
#include "params/synctables.h"
#include "shared/outofmemory.h"
#include "support/noise.h"

namespace drubel {
namespace {

struct Stereo {
    std::vector<float> left, right;
};

// Runs `input` through the send in blocks of `block` samples onto silent outputs.
Stereo render(DelayEffect& delay, const std::vector<float>& input, int block = 256,
              const SongTime& time = SongTime{}) {
    Stereo out{std::vector<float>(input.size()), std::vector<float>(input.size())};
    std::vector<float> send(block);
    for (size_t start = 0; start < input.size(); start += block) {
        const int n = static_cast<int>(std::min<size_t>(block, input.size() - start));
        std::copy_n(input.begin() + start, n, send.begin());
        delay.process(out.left.data() + start, out.right.data() + start, send.data(), time, n);
    }
    return out;
}

std::vector<float> impulse(size_t length) {
    std::vector<float> v(length);
    v[0] = 1.0f;
    return v;
}

// Noise with silent gaps, so that tails and denormal flushing happen.
std::vector<float> noiseBursts(size_t length) {
    std::vector<float> v = test::noise(length, 12345);
    for (size_t i = 0; i < length; ++i) {
        if (i % 1500 >= 400) v[i] = 0.0f;
    }
    return v;
}

SongTime timeAt(double tempo) {
    SongTime time;
    time.tempo = tempo;
    return time;
}

// Centre of gravity of the first echo: an impulse read at a fractional tap length spreads over
// two neighbouring samples.
double firstEchoCentre(const std::vector<float>& x) {
    const auto first = std::find_if(x.begin(), x.end(), [](float v) { return v != 0.0f; });
    if (first == x.end()) return -1.0;
    const size_t start = static_cast<size_t>(first - x.begin());
    double sum = 0, weighted = 0;
    for (size_t i = start; i < std::min(start + 3, x.size()); ++i) {
        sum += x[i];
        weighted += x[i] * static_cast<double>(i);
    }
    return weighted / sum;
}

std::vector<std::pair<size_t, float>> nonZero(const std::vector<float>& x) {
    std::vector<std::pair<size_t, float>> found;
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f) found.emplace_back(i, x[i]);
    return found;
}

bool allFinite(const std::vector<float>& x) {
    return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
}

// The value written at the end of a sample is read back one tap length later, so an impulse in
// sample 0 comes back in sample length + 1.
TEST(DelayEffect, TapLengthFollowsTimeAndRate) {
    struct Case {
        float rate, time;  // time < 0: constructor default
        double length;     // samples
    };
    const Case cases[] = {
        {44100, -1, 8820},    {44100, 1, 88200},   {48000, 1, 96000},
        {96000, 0.5f, 48000}, {384000, 1, 768000}, {1.0f, 1, 88200},
        {0.5f, 0.5f, 22050},  {44100, 0.1f, 882},  {44100, 0.05f, 220.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " time " << c.time);
        DelayEffect delay;
        delay.setSampleRate(c.rate);
        if (c.time >= 0) delay.setTime(c.time);
        const Stereo out = render(delay, impulse(static_cast<size_t>(c.length) + 8), 1024);
        EXPECT_NEAR(firstEchoCentre(out.left), c.length + 1, 1e-3);
        EXPECT_NEAR(firstEchoCentre(out.right), c.length + 1, 1e-3);
    }
}

// Sync lengths at 44100 Hz, including hosts without time information and hosts whose tempo is
// unusable; all of them must end the halving and stay finite.
TEST(DelayEffect, SyncedLengthFollowsTempo) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        int step;
        bool hasTime;
        double tempo;
        double length;  // samples
    };
    const Case cases[] = {
        {4, true, 120, 22050},     // "1/4" at 120 BPM: 0.5 s
        {1, true, 60, 88200},      // "2 bars" at 60 BPM: 8 s halved twice
        {2, true, 120, 88200},     // "1 bar" fills the line exactly
        {1, true, 120, 88200},     // "2 bars" at 120 BPM: halved once
        {3, true, 240, 22050},     // "1/2" at 240 BPM
        {7, true, 120, 2756.25},   // "1/32"
        {4, false, 0, 22050},      // no time information: 120 BPM
        {4, true, 0, 22050},       // unusable tempos count as 120 BPM
        {4, true, -1, 22050},      //
        {4, true, kNaN, 22050},    //
        {4, true, kInf, 22050},    //
        {4, true, -kInf, 22050},   //
        {4, true, 1e-310, 22050},  // so near 0 that 120 / tempo overflows
        {4, true, 1e30, 0.0},      // a near-zero length: the one-sample loop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " tempo " << c.tempo);
        DelayEffect delay;
        delay.setTime(0.3f);  // ignored while synced
        delay.setSync(kDelaySyncTable[c.step].clocks);
        const SongTime info = timeAt(c.tempo);
        const Stereo out = render(delay, impulse(static_cast<size_t>(c.length) + 8), 512,
                                  c.hasTime ? info : SongTime{});
        EXPECT_TRUE(allFinite(out.left) && allFinite(out.right));
        EXPECT_NEAR(firstEchoCentre(out.right), c.length + 1, 1e-3);
    }
}

// Spread 0.5 halves tap B and puts it left; only tap A (right) feeds back, so the second echo
// on each side comes from tap A's first echo. -0.5 mirrors the sides.
TEST(DelayEffect, SpreadPlacesTheShortTapAndOnlyTapAFeedsBack) {
    for (float spread : {0.5f, -0.5f}) {
        SCOPED_TRACE(spread);
        DelayEffect delay;
        delay.setTime(0.5f);  // tap A 22050 samples, tap B 11025
        delay.setSpread(spread);
        delay.setFeedback(0.5f);
        const Stereo out = render(delay, impulse(50000));
        const auto& sideB = spread > 0 ? out.left : out.right;
        const auto& sideA = spread > 0 ? out.right : out.left;
        const std::vector<std::pair<size_t, float>> expectB = {{11026, 1.0f}, {33077, 0.5f}};
        const std::vector<std::pair<size_t, float>> expectA = {{22051, 1.0f}, {44102, 0.5f}};
        EXPECT_EQ(nonZero(sideB), expectB);
        EXPECT_EQ(nonZero(sideA), expectA);
    }
}

TEST(DelayEffect, NegativeFeedbackAlternatesTheSign) {
    DelayEffect delay;
    delay.setTime(0.5f);
    delay.setFeedback(-1.0f);
    const Stereo out = render(delay, impulse(4 * 22051 + 1));
    const std::vector<std::pair<size_t, float>> expected = {
        {22051, 1.0f}, {44102, -1.0f}, {66153, 1.0f}, {88204, -1.0f}};
    EXPECT_EQ(nonZero(out.right), expected);
}

// Delay Time 0 reads the sample stored one step before: every sample feeds the next.
TEST(DelayEffect, TimeZeroIsAOneSampleLoop) {
    DelayEffect delay;
    delay.setTime(0.0f);
    delay.setFeedback(0.5f);
    const Stereo out = render(delay, impulse(12), 5);
    EXPECT_EQ(out.left[0], 0.0f);
    for (int n = 1; n < 12; ++n) {
        EXPECT_EQ(out.left[n], std::ldexp(1.0f, 1 - n)) << n;
        EXPECT_EQ(out.right[n], out.left[n]) << n;
    }
}

// A ramp in the send makes every tap value tell its own length. At depth d tap A sweeps over
// [1 - d, 1] of its length and tap B moves the other way, so the two fractions sum to 2 - d.
TEST(DelayEffect, ModulationMovesTheTapsInOppositeDirections) {
    constexpr double kSlope = 5e-5;
    for (float depth : {1.0f, 0.5f}) {
        SCOPED_TRACE(depth);
        DelayEffect delay;
        delay.setTime(0.5f);
        delay.setSpread(0.5f);
        delay.setModSpeed(1.0f);  // 10 Hz: 4410 samples per sweep
        delay.setModDepth(depth);
        std::vector<float> ramp(50000);
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i * kSlope);
        const Stereo out = render(delay, ramp, 333);
        double lowA = 2, highA = -1;
        for (size_t n = 22100; n < ramp.size(); ++n) {
            const double fracA = (n - 1 - out.right[n] / kSlope) / 22050.0;
            const double fracB = (n - 1 - out.left[n] / kSlope) / 11025.0;
            ASSERT_NEAR(fracA + fracB, 2.0 - depth, 1e-3) << n;
            lowA = std::min(lowA, fracA);
            highA = std::max(highA, fracA);
        }
        EXPECT_NEAR(lowA, 1.0 - depth, 1e-3);
        EXPECT_NEAR(highA, 1.0, 1e-3);
    }
}

// The sweep runs at 0.01 * 1000^speed Hz: the tap length read back from a ramp repeats with
// that period.
TEST(DelayEffect, SweepRateFollowsModSpeed) {
    constexpr double kSlope = 2e-5;
    struct Case {
        float rate, speed;
        double period;  // samples
    };
    const Case cases[] = {{44100, 1.0f, 4410}, {44100, 2.0f / 3, 44100}, {96000, 1.0f, 9600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.speed);
        DelayEffect delay;
        delay.setSampleRate(c.rate);
        delay.setTime(0.2f);  // a small fraction of the line keeps the ramp precise
        delay.setModSpeed(c.speed);
        delay.setModDepth(1.0f);
        const size_t length = static_cast<size_t>(2.5 * c.period) + 20000;
        std::vector<float> ramp(length);
        for (size_t i = 0; i < length; ++i) ramp[i] = static_cast<float>(i * kSlope);
        const Stereo out = render(delay, ramp, 512);
        const double full = 0.04 * std::ceil(2.0 * c.rate);
        // Upward crossings of the half-length: the sweep passes it once per cycle.
        std::vector<double> crossings;
        double previous = 0;
        for (size_t n = static_cast<size_t>(full) + 8; n < length; ++n) {
            const double fraction = (n - 1 - out.right[n] / kSlope) / full - 0.5;
            if (previous < 0 && fraction >= 0) {
                crossings.push_back(n - fraction / (fraction - previous));
            }
            previous = fraction;
        }
        ASSERT_GE(crossings.size(), 2u);
        for (size_t i = 1; i < crossings.size(); ++i) {
            EXPECT_NEAR(crossings[i] - crossings[i - 1], c.period, 0.002 * c.period) << i;
        }
    }
}

// With depth 0 the sweep phase stands: a delay that idled at depth 0 then sounds exactly like a
// fresh one, while one that idled at depth 0.5 does not.
TEST(DelayEffect, ZeroDepthHoldsTheSweepPhase) {
    auto make = [](float depth) {
        auto d = std::make_unique<DelayEffect>();
        d->setTime(0.1f);
        d->setModSpeed(1.0f);
        d->setModDepth(depth);
        d->setFeedback(0.4f);
        return d;
    };
    const std::vector<float> silence(3000), signal = noiseBursts(4000);
    auto idledStill = make(0.0f);
    render(*idledStill, silence);
    idledStill->setModDepth(0.5f);
    auto idledMoving = make(0.5f);
    render(*idledMoving, silence);
    auto fresh = make(0.5f);

    const Stereo reference = render(*fresh, signal);
    const Stereo still = render(*idledStill, signal);
    const Stereo moving = render(*idledMoving, signal);
    EXPECT_EQ(still.left, reference.left);
    EXPECT_EQ(still.right, reference.right);
    EXPECT_NE(moving.left, reference.left);
}

// Steady-state gain of the tap filter for a constant and for an alternating input.
TEST(DelayEffect, TapFilterGains) {
    struct Case {
        float loCut, hiCut;
        bool alternating;
        double gain;
    };
    const Case cases[] = {
        {1, 1, false, 0.0625}, {1, 0.5f, false, 0.0625}, {1, 0.2f, false, 0.0625},
        {0, 0.5f, false, 1.0}, {1, 1, true, 1.0},        {0, 1, true, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lo " << c.loCut << " hi " << c.hiCut);
        DelayEffect delay;
        delay.setTime(0.0f);
        delay.setLoCut(c.loCut);
        delay.setHiCut(c.hiCut);
        std::vector<float> input(4000, 1.0f);
        if (c.alternating)
            for (size_t i = 1; i < input.size(); i += 2) input[i] = -1.0f;
        const Stereo out = render(delay, input);
        EXPECT_NEAR(std::fabs(out.left.back()), c.gain, 1e-4);
        EXPECT_NEAR(std::fabs(out.right.back()), c.gain, 1e-4);
    }
}

// A decaying tap filter leaves at most one denormal sample behind, then exact silence.
TEST(DelayEffect, DecayingTapsEndInExactZero) {
    DelayEffect delay;
    delay.setTime(0.0f);
    delay.setHiCut(0.5f);
    const Stereo out = render(delay, impulse(2000));
    for (const auto* side : {&out.left, &out.right}) {
        const auto denormals = std::count_if(side->begin(), side->end(), [](float v) {
            return v != 0.0f && std::fabs(v) < FLT_MIN;
        });
        EXPECT_LE(denormals, 1);
        EXPECT_TRUE(std::all_of(side->end() - 1000, side->end(), [](float v) { return v == 0; }));
        EXPECT_GT((*side)[1], 0.0f);
    }
}

// Feedback of +-1 with every filter setting and hostile send values: the written value is
// limited, so every output stays finite and within the limit.
TEST(DelayEffect, FullFeedbackStaysBounded) {
    std::vector<float> input(20000);
    for (size_t i = 0; i < input.size(); ++i) input[i] = (i / 700) % 2 ? 3.0f : -3.0f;
    input[100] = 1e30f;
    input[200] = std::numeric_limits<float>::infinity();
    input[300] = -std::numeric_limits<float>::infinity();
    input[400] = std::numeric_limits<float>::quiet_NaN();
    for (float fb : {1.0f, -1.0f})
        for (float lo : {0.0f, 1.0f})
            for (float hi : {0.0f, 0.3f, 1.0f}) {
                SCOPED_TRACE(testing::Message() << fb << " " << lo << " " << hi);
                DelayEffect delay;
                delay.setTime(0.02f);
                delay.setFeedback(fb);
                delay.setLoCut(lo);
                delay.setHiCut(hi);
                const Stereo out = render(delay, input);
                for (const auto* side : {&out.left, &out.right}) {
                    EXPECT_TRUE(allFinite(*side));
                    const float peak = std::fabs(*std::max_element(
                        side->begin(), side->end(),
                        [](float a, float b) { return std::fabs(a) < std::fabs(b); }));
                    EXPECT_LE(peak, 3.0001f);
                }
            }
}

// The outputs are added to and the send is consumed in every call; empty calls touch nothing.
TEST(DelayEffect, AddsOntoOutputsAndClearsTheSend) {
    auto make = [] {
        auto d = std::make_unique<DelayEffect>();
        d->setTime(0.0f);
        d->setFeedback(0.9f);
        return d;
    };
    auto delay = make();
    std::vector<float> left(64, 0.25f), right(64, -0.5f), send = noiseBursts(64);
    const std::vector<float> input = send;
    delay->process(left.data(), right.data(), send.data(), SongTime{}, 64);
    EXPECT_TRUE(std::all_of(send.begin(), send.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(left[0], 0.25f);  // the line held nothing yet
    EXPECT_EQ(left[1], 0.25f + input[0]);
    EXPECT_EQ(right[1], -0.5f + input[0]);

    auto twin = make();
    render(*twin, input);
    delay->process(nullptr, nullptr, nullptr, SongTime{}, 0);
    delay->process(nullptr, nullptr, nullptr, SongTime{}, -5);
    const std::vector<float> more = noiseBursts(100);
    const Stereo a = render(*delay, more), b = render(*twin, more);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// A delay's settings, as the tables below give them.
struct DelayConfig {
    const char* name;
    float time, sync, feedback, spread, speed, depth, loCut, hiCut;

    void apply(DelayEffect& d) const {
        d.setTime(time);
        d.setSync(sync);
        d.setFeedback(feedback);
        d.setSpread(spread);
        d.setModSpeed(speed);
        d.setModDepth(depth);
        d.setLoCut(loCut);
        d.setHiCut(hiCut);
    }
};

// A block in one call equals the same samples in calls of any size, bit for bit.
TEST(DelayEffect, BlockSizeDoesNotChangeTheResult) {
    const DelayConfig configs[] = {
        {"static", 0.07f, 0, -0.6f, 0.2f, 0.1f, 0, 0.4f, 0.6f},
        {"swept", 0.3f, kDelaySyncTable[7].clocks, 0.8f, -0.3f, 0.9f, 0.7f, 0.2f, 0.5f},
    };
    const int sizes[] = {1, 2, 7, 31, 32, 33, 64, 100, 256, 1000};
    const std::vector<float> input = noiseBursts(6000);
    const SongTime info = timeAt(133);
    for (const DelayConfig& c : configs) {
        auto make = [&c] {
            auto d = std::make_unique<DelayEffect>();
            c.apply(*d);
            return d;
        };
        auto whole = make();
        const Stereo reference = render(*whole, input, static_cast<int>(input.size()), info);
        for (int size : sizes) {
            SCOPED_TRACE(testing::Message() << c.name << " block " << size);
            auto split = make();
            const Stereo out = render(*split, input, size, info);
            EXPECT_EQ(out.left, reference.left);
            EXPECT_EQ(out.right, reference.right);
        }
    }
}

// The taps side by side in vector lanes against the plain loop, bit for bit (outputs, the
// consumed send and what the delay keeps for later calls): sweeps, spreads of both signs, a
// one-sample loop, full feedback with hostile sends, denormal tails, a hold of about 0 (high cut
// at 1), outputs holding -0 and both taps on one buffer (a host's two null outputs).
TEST(DelayEffect, PairedTapsMatchThePlainLoop) {
    const DelayConfig configs[] = {
        {"still", 0.3f, 0, 0.6f, 0.2f, 0.4f, 0.0f, 0.2f, 0.8f},
        {"swept", 0.3f, 0, 0.6f, -0.2f, 0.9f, 0.5f, 0.2f, 0.8f},
        {"full sweep, short", 0.02f, 0, -0.9f, 0.5f, 1.0f, 1.0f, 0.0f, 0.3f},
        {"one-sample loop", 0.0f, 0, 0.95f, 0.0f, 0.1f, 0.3f, 1.0f, 0.5f},
        {"full feedback, open", 0.05f, 0, 1.0f, -0.5f, 0.7f, 0.2f, 0.0f, 1.0f},
        {"full negative feedback, closed", 0.1f, 0, -1.0f, 0.3f, 0.2f, 0.9f, 1.0f, 0.0f},
    };
    std::vector<float> input = noiseBursts(9000);
    for (size_t i = 0; i < input.size(); i += 997) input[i] *= 1e6f;
    input[1234] = std::numeric_limits<float>::quiet_NaN();
    input[2345] = std::numeric_limits<float>::infinity();
    input[3456] = 1e-40f;
    input[3457] = -0.0f;
    for (const DelayConfig& c : configs) {
        for (int block : {1, 7, 64, 65, 256, 1000}) {
            for (bool shared : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " block " << block << (shared ? " one buffer" : ""));
                DelayEffect paired, plain;
                for (DelayEffect* d : {&paired, &plain}) {
                    d->setSampleRate(48000.0f);
                    c.apply(*d);
                }
                std::vector<float> outs[2][2], sends[2];
                for (size_t start = 0; start < input.size(); start += block) {
                    const int n = static_cast<int>(std::min<size_t>(block, input.size() - start));
                    for (int side = 0; side < 2; ++side) {
                        sends[side].assign(input.begin() + start, input.begin() + start + n);
                        outs[side][0].assign(n, start % 3 == 0 ? -0.0f : 0.25f);
                        outs[side][1].assign(n, -0.0f);
                    }
                    const SongTime time{};
                    paired.process(outs[0][0].data(), outs[0][shared ? 0 : 1].data(),
                                   sends[0].data(), time, n);
                    plain.processPlain(outs[1][0].data(), outs[1][shared ? 0 : 1].data(),
                                       sends[1].data(), time, n);
                    for (int i = 0; i < n; ++i) {
                        for (int o = 0; o < 2; ++o) {
                            ASSERT_EQ(floatBits(outs[0][o][i]), floatBits(outs[1][o][i]))
                                << "output " << o << " sample " << start + i;
                        }
                        ASSERT_EQ(floatBits(sends[0][i]), floatBits(sends[1][i]));
                    }
                }
            }
        }
    }
}

// The line survives a new sample rate when its length stays (44100 and 48000 both use 131072
// samples) and is cleared when it changes. The reset moves the write position back to 0, so an
// impulse stored 10 samples before the end of the line comes back 10 samples before the new tap
// length, while the newest writes have not yet reached it.
TEST(DelayEffect, SampleRateChangeKeepsOrClearsTheLine) {
    constexpr size_t kLine = 131072;
    struct Case {
        float rate;
        bool kept;
    };
    for (const Case c : {Case{44100, true}, Case{48000, true}, Case{96000, false}}) {
        SCOPED_TRACE(c.rate);
        DelayEffect delay;
        delay.setTime(0.5f);
        std::vector<float> before(kLine - 10);
        before.back() = 1.0f;  // stored at index kLine - 10
        render(delay, before, 4096);
        delay.setSampleRate(c.rate);
        const size_t length = static_cast<size_t>(0.5 * c.rate);  // a quarter of the line
        const Stereo out = render(delay, std::vector<float>(length + 10));
        if (c.kept) {
            const std::vector<std::pair<size_t, float>> expected = {{length - 10, 1.0f}};
            EXPECT_EQ(nonZero(out.right), expected);
        } else {
            EXPECT_TRUE(nonZero(out.right).empty());
        }
    }
}

// Without a line the delay adds nothing and still consumes its send; the process-wide
// out-of-memory flag is raised. Runs in a child process so that the flag stays there.
TEST(DelayEffectDeathTest, WithoutALineItOnlyClearsTheSend) {
    auto scenario = [] {
        DelayEffect delay;
        delay.setTime(0.0f);
        delay.setSampleRate(1e12f);  // a line beyond any real rate is refused
        bool ok = outOfMemory();
        std::vector<float> left(32, 0.5f), right(32, 0.5f), send(32, 1.0f);
        for (int i = 0; i < 3; ++i) {
            delay.process(left.data(), right.data(), send.data(), SongTime{}, 32);
            ok = ok && std::all_of(send.begin(), send.end(), [](float v) { return v == 0; });
            std::fill(send.begin(), send.end(), 1.0f);
        }
        ok = ok && std::all_of(left.begin(), left.end(), [](float v) { return v == 0.5f; });
        ok = ok && std::all_of(right.begin(), right.end(), [](float v) { return v == 0.5f; });
        delay.setSampleRate(44100);  // a usable rate brings the line back
        const Stereo out = render(delay, impulse(4));
        ok = ok && out.left[1] == 1.0f;
        std::fprintf(stderr, ok ? "fine" : "failed");
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(0), "fine");
}

// Every 25th sample of the render below, left and right.
// clang-format off
const float kGoldenLeft[] = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.125368044f,
    0.269022256f, 0.0798466727f, -0.1594228f, -0.167901084f, 0.0156610552f,
    0.142521799f, 0.0801397488f, -0.0604842566f, -0.101945408f, -0.0175899882f,
    0.116210923f, 0.0913380831f, -0.0376973413f, -0.0924691558f, -0.0237929933f,
    0.0577378199f, 0.0153463371f, -0.012797486f, -0.0182925966f, 0.00100961816f,
    0.024281906f, 0.0100013698f, -0.0140769286f, -0.013970146f, 0.00438145967f,
    0.00477117486f, -0.000420703582f, -0.00381444744f, -0.00119212945f, 0.00410581101f,
    0.00299328961f, -0.00204618694f, -0.0029977872f, 0.000433744106f, 0.000935987453f,
    -2.32281163e-05f, -0.000723214936f, -0.000220901915f, 0.000797702349f, 0.000518844172f,
    -0.000442543067f, -0.000527862634f, 0.000158923343f, 0.000166475322f, -3.48440517e-05f,
    -0.000135961352f, -1.54066965e-05f, 0.000164174664f, 6.58975332e-05f, -0.000103698847f,
};
const float kGoldenRight[] = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.264843136f, 0.130778372f, -0.148005724f, -0.163010165f,
    0.0436596386f, 0.143960536f, 0.0294061154f, -0.0976186022f, -0.0660740435f,
    0.0765689984f, 0.116669767f, -0.0116253141f, -0.0933220312f, -0.0296606719f,
    0.0581851266f, 0.0132378237f, -0.0154556008f, -0.0157640334f, 0.00982954074f,
    0.0235344544f, 0.000452472887f, -0.0175861977f, -0.00661818404f, 0.0107817892f,
    0.00257068337f, -0.00295786816f, -0.00292456173f, 0.0020869216f, 0.00438190391f,
    -0.000207149336f, -0.00336130406f, -0.000998247298f, 0.00216355035f, 0.000407952495f,
    -0.000605096808f, -0.000511985738f, 0.000469586259f, 0.000807108823f, -8.72788296e-05f,
    -0.000638575701f, -0.000171338688f, 0.00041353039f, 7.88702746e-05f, -0.000112052076f,
    -0.000102759812f, 7.41397162e-05f, 0.000160353185f, 6.14390365e-06f, -0.000119071694f,
};
// clang-format on

// A short swept, filtered echo with feedback, as a regression of the sound.
TEST(DelayEffect, GoldenEchoRender) {
    DelayEffect delay;
    delay.setTime(0.06f);  // 317.52 samples, tap B 238.14
    delay.setSpread(0.25f);
    delay.setFeedback(0.6f);
    delay.setModSpeed(1.0f);
    delay.setModDepth(0.3f);
    delay.setLoCut(0.5f);
    delay.setHiCut(0.7f);
    std::vector<float> input(1500);
    for (size_t i = 0; i < 400; ++i)
        input[i] = static_cast<float>(std::sin(0.05 * i) * std::exp(-0.005 * i));
    const Stereo out = render(delay, input, 100);
    std::vector<float> left, right;
    for (size_t i = 0; i < out.left.size(); i += 25) {
        left.push_back(out.left[i]);
        right.push_back(out.right[i]);
    }
    test::expectGolden("delay left", left.data(), left.size(),
                       std::vector<float>(std::begin(kGoldenLeft), std::end(kGoldenLeft)));
    test::expectGolden("delay right", right.data(), right.size(),
                       std::vector<float>(std::begin(kGoldenRight), std::end(kGoldenRight)));
}

}  // namespace
}  // namespace drubel
