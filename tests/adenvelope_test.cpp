#include "dsp/adenvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "golden.h"

namespace drubel {
namespace {

constexpr float kRate = 44100.0f;
// Decay or release time in samples at 44100 Hz for a 0..1 setting.
double timeSamples(double x) {
    return std::pow(1600.0, x) * 0.01 * kRate;
}

// The recurrence y <- y * m - c from y = 1 in closed form: 0 after `samples` steps.
double curveValue(double k, double samples, double step) {
    const double p = std::pow(10.0, -k);
    return (std::pow(10.0, -k * step / samples) - p) / (1.0 - p);
}

struct Settings {
    float attack = 0.0f;
    float decay = 0.2f;
    float shape = 0.0f;
    float release = 0.0f;
};

class AdEnvelopeTest : public ::testing::Test {
protected:
    void apply(const Settings& s) {
        env.setSampleRate(kRate);
        env.setAttack(s.attack);
        env.setDecay(s.decay);
        env.setShape(s.shape);
        env.setRelease(s.release);
    }
    std::vector<float> render(int32_t n) {
        std::vector<float> out(static_cast<size_t>(n));
        env.process(out.data(), n);
        return out;
    }
    AdEnvelope env;
};

TEST_F(AdEnvelopeTest, TriggerEntersAttackAtZero) {
    apply({});
    env.trigger();
    EXPECT_EQ(env.state(), AdEnvelope::kAttack);
    EXPECT_EQ(env.level(), 0.0f);
}

TEST_F(AdEnvelopeTest, AttackZeroPeaksOnFirstSampleAndDecaysFromTheNext) {
    apply({0.0f, 0.2f, 0.0f, 0.0f});
    env.trigger();
    float first;
    EXPECT_EQ(env.process(&first, 1), 1.0f);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(env.state(), AdEnvelope::kDecayTail);
    std::vector<float> next = render(2);
    EXPECT_LT(next[0], 1.0f);
    EXPECT_LT(next[1], next[0]);
}

// 8 s at 44100 Hz; the stored single-precision step may take one sample more.
TEST_F(AdEnvelopeTest, AttackOneIsAnEightSecondLinearRise) {
    apply({1.0f, 0.2f, 0.0f, 0.0f});
    env.trigger();
    const int32_t rise = 8 * 44100;
    std::vector<float> out = render(rise + 4);
    int32_t peak = -1;
    for (int32_t i = 0; i + 1 < rise + 4 && peak < 0; ++i)
        if (out[i + 1] < out[i]) peak = i;
    EXPECT_GE(peak + 1, rise);
    EXPECT_LE(peak + 1, rise + 1);
    EXPECT_GE(out[peak], 1.0f);
    for (int32_t i : {0, 999, rise / 2, rise - 2}) EXPECT_NEAR(out[i], (i + 1.0) / rise, 1e-5) << i;
}

TEST_F(AdEnvelopeTest, ReturnsMoreThanOneDuringTheAttack) {
    apply({0.5f, 0.2f, 0.0f, 0.0f});
    env.trigger();
    std::vector<float> out(100);
    const float result = env.process(out.data(), 100);
    EXPECT_EQ(env.state(), AdEnvelope::kAttack);
    EXPECT_GT(result, 1.0f);
    EXPECT_EQ(result, 2.0f - env.level());
}

TEST_F(AdEnvelopeTest, ZeroOrNegativeCountChangesNothing) {
    apply({0.5f, 0.2f, 0.7f, 0.3f});
    env.trigger();
    render(100);
    const float level = env.level();
    float untouched = 42.0f;
    env.scheduleRelease(0);
    EXPECT_EQ(env.process(&untouched, 0), 2.0f - level);
    EXPECT_EQ(env.processPlain(&untouched, -5), 2.0f - level);
    EXPECT_EQ(untouched, 42.0f);
    EXPECT_EQ(env.state(), AdEnvelope::kAttack);
    EXPECT_EQ(env.level(), level);
}

TEST_F(AdEnvelopeTest, LinearShapeIsAStraightLineToZeroInTheDecayTime) {
    apply({0.0f, 0.0f, 1.0f / 3.0f, 0.0f});  // 10 ms = 441 samples
    env.trigger();
    std::vector<float> out = render(1 + 441 + 8);
    for (int32_t j = 1; j < 441; ++j) ASSERT_NEAR(out[j], 1.0 - j / 441.0, 1e-6) << j;
    for (int32_t j = 441; j < 450; ++j) EXPECT_EQ(out[j], 0.0f) << j;
    EXPECT_EQ(env.state(), AdEnvelope::kIdle);
}

// Shape below 1/3: exponential, curvature k = 10 - 30 v; 1/3 to 2/3: slow start, k = 2 - 6 v.
TEST_F(AdEnvelopeTest, DecayFollowsItsCurveFamily) {
    struct Case {
        float shape;
        double k;
    };
    const Case cases[] = {{0.0f, 10.0}, {0.2f, 4.0}, {0.5f, -1.0}, {2.0f / 3.0f, -2.0}};
    const double samples = timeSamples(0.2);
    for (const Case& c : cases) {
        apply({0.0f, 0.2f, c.shape, 0.0f});
        env.trigger();
        std::vector<float> out = render(static_cast<int32_t>(samples) + 50);
        for (double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const int32_t j = static_cast<int32_t>(f * samples);
            // Single-precision coefficients drift the curve by up to about 1e-4.
            EXPECT_NEAR(out[j], curveValue(c.k, samples, j), 2e-4) << c.shape << " " << j;
        }
        EXPECT_EQ(env.state(), AdEnvelope::kIdle) << c.shape;
    }
}

// Above 2/3 the slow-start curve (k = -2) runs to endLevel = 3 v / 2 - 1 in a time shortened
// by (1 - endLevel), and an exponential tail over the full decay time takes over.
TEST_F(AdEnvelopeTest, CutCurveHandsOverToAnExponentialTail) {
    const float shape = 0.9f;
    const double end = 3.0 * shape / 2.0 - 1.0;
    const double samples = timeSamples(0.2);
    const double curveSamples = samples * (1.0 - end);
    apply({0.0f, 0.2f, shape, 0.0f});
    env.trigger();
    std::vector<float> out = render(static_cast<int32_t>(2 * samples));
    int32_t handOver = -1;
    for (int32_t j = 1; j < static_cast<int32_t>(out.size()) && handOver < 0; ++j)
        if (out[j] <= end) handOver = j;
    // (100 - 10^(2 j / T)) / 99 <= end.
    const int32_t expected =
        static_cast<int32_t>(std::ceil(curveSamples * std::log10(100.0 - 99.0 * end) / 2.0));
    EXPECT_NEAR(handOver, expected, 1);
    EXPECT_NEAR(out[handOver / 2], curveValue(-2.0, curveSamples, handOver / 2), 2e-4);
    // Tail: k = 10 from the hand-over level, over the full decay time.
    const double m = std::pow(10.0, -10.0 / samples);
    const double c = 1e-10 * (1.0 - m) / (1.0 - 1e-10);
    double y = out[handOver];
    for (int32_t j = handOver + 1; j < handOver + 200; ++j) {
        y = y * m - c;
        ASSERT_NEAR(out[j], y, 2e-5) << j;
    }
}

// Long slow-start decays at high sample rates put the multiplier within a few
// single-precision steps of 1; the curve must still end on time and never rise.
TEST_F(AdEnvelopeTest, LongSlowStartDecaysEndOnTimeAtHighRates) {
    const int32_t block = 256;
    std::vector<float> out(block);
    for (float rate : {96000.0f, 192000.0f}) {
        for (float decay : {0.9f, 0.97f, 0.99f}) {
            env.setSampleRate(rate);
            env.setDecay(decay);
            env.setShape(2.0f / 3.0f);
            env.trigger();
            const double samples = std::pow(1600.0, static_cast<double>(decay)) * 0.01 * rate;
            int64_t t = 0;
            float peak = 0.0f;
            while (env.state() >= AdEnvelope::kDecayCurve && t < 2 * samples) {
                env.process(out.data(), block);
                t += block;
                for (float v : out) peak = std::max(peak, v);
            }
            EXPECT_EQ(peak, 1.0f) << rate << " " << decay;
            EXPECT_NEAR(t / samples, 1.0, 0.03) << rate << " " << decay;
        }
    }
}

TEST_F(AdEnvelopeTest, MaximumDecayHoldsOnlyWithARelease) {
    // Without a release: an ordinary 16 s decay, here a straight line.
    apply({0.0f, 1.0f, 1.0f / 3.0f, 0.0f});
    env.trigger();
    const int32_t decay = 16 * 44100;
    std::vector<float> out = render(decay + 10);
    EXPECT_NEAR(out[decay / 2], 0.5, 1e-6);
    EXPECT_GT(out[decay - 1], 0.0f);
    EXPECT_EQ(out[decay], 0.0f);

    // With one: the level stays at 1.0 for a minute until the note-off.
    for (float shape : {0.0f, 0.5f, 0.9f}) {
        apply({0.0f, 1.0f, shape, 0.1f});
        env.trigger();
        std::vector<float> held = render(60 * 44100);
        EXPECT_EQ(held.back(), 1.0f) << shape;
        env.scheduleRelease(10);
        std::vector<float> released = render(static_cast<int32_t>(2 * timeSamples(0.1)));
        EXPECT_EQ(released[9], 1.0f) << shape;
        EXPECT_LT(released[10], 1.0f) << shape;
        EXPECT_EQ(env.state(), AdEnvelope::kIdle) << shape;
    }
}

TEST_F(AdEnvelopeTest, ReleaseSettingZeroIgnoresNoteOffs) {
    apply({0.0f, 0.2f, 0.0f, 0.0f});
    env.trigger();
    env.scheduleRelease(5);
    std::vector<float> out = render(100);
    AdEnvelope plain;
    plain.setDecay(0.2f);
    plain.trigger();
    std::vector<float> expected(100);
    plain.process(expected.data(), 100);
    EXPECT_EQ(out, expected);
}

TEST_F(AdEnvelopeTest, ReleaseMidAttackFallsFromTheReachedLevel) {
    for (float shape : {0.0f, 1.0f / 3.0f, 0.5f, 0.9f}) {
        apply({0.5f, 0.2f, shape, 0.05f});
        env.trigger();
        env.scheduleRelease(500);
        std::vector<float> out = render(4000);
        const float reached = out[499];
        EXPECT_NEAR(reached, 500 * (1.0 / (0.0001 * std::sqrt(80000.0) * kRate)), 1e-5);
        // Falling all the way; a slow-start curve may end on one sample just below 0.
        for (int32_t j = 500; j < 4000; ++j)
            ASSERT_TRUE(out[j] <= out[j - 1] || out[j] == 0.0f) << shape << " " << j;
        EXPECT_EQ(env.state(), AdEnvelope::kIdle) << shape;
        // The release time (10 ms * 1600^0.05 = 630 samples), not the decay time, applies.
        EXPECT_EQ(out[500 + 700], 0.0f) << shape;
    }
}

// A release while idle enters the release at level 0: a curve shape first writes one sample
// just below zero, an exponential or linear one overwrites it with 0.
TEST_F(AdEnvelopeTest, ReleaseWhileIdleReturnsToIdleAtOnce) {
    for (float shape : {0.0f, 1.0f / 3.0f, 0.5f, 0.9f}) {
        apply({0.0f, 0.2f, shape, 0.3f});
        env.reset();
        env.scheduleRelease(3);
        std::vector<float> out = render(10);
        for (int32_t j = 0; j < 10; ++j) {
            if (j == 3 && shape > 1.0f / 3.0f) {
                EXPECT_LT(out[j], 0.0f) << shape;
                EXPECT_GT(out[j], -0.01f) << shape;
            } else {
                EXPECT_EQ(out[j], 0.0f) << shape << " " << j;
            }
        }
        EXPECT_EQ(env.state(), AdEnvelope::kIdle) << shape;
        EXPECT_EQ(env.level(), 0.0f) << shape;
    }
}

TEST_F(AdEnvelopeTest, ReleaseBeyondTheRunStartsAtItsEnd) {
    apply({0.0f, 0.5f, 0.0f, 0.2f});
    env.trigger();
    env.scheduleRelease(1000);
    render(64);
    EXPECT_EQ(env.state(), AdEnvelope::kReleaseTail);
}

TEST_F(AdEnvelopeTest, NewSampleRateRescalesTimes) {
    apply({0.0f, 0.0f, 1.0f / 3.0f, 0.0f});
    env.setSampleRate(88200.0f);
    env.trigger();
    std::vector<float> out = render(1 + 882 + 2);
    EXPECT_NEAR(out[441], 0.5, 1e-5);
    EXPECT_EQ(out[882], 0.0f);
    env.setSampleRate(0.5f);  // means 44100
    env.trigger();
    out = render(1 + 441 + 2);
    EXPECT_EQ(out[441], 0.0f);
}

// A whole note, block by block, as the voice renders it.
struct Scenario {
    const char* name;
    Settings settings;
    int32_t triggerAt;  // -1: never triggered (idle from reset)
    int32_t releaseAt;  // -1: no note-off
    int32_t retriggerAt;
};

const Scenario kScenarios[] = {
    {"exponential", {0.0f, 0.2f, 0.0f, 0.0f}, 0, -1, -1},
    {"exponential mild", {0.3f, 0.15f, 0.15f, 0.1f}, 5, 2500, -1},
    {"linear", {0.0f, 0.18f, 1.0f / 3.0f, 0.2f}, 0, 1800, -1},
    {"inverted", {0.2f, 0.2f, 0.5f, 0.1f}, 33, -1, 4000},
    {"inverted steepest", {0.0f, 0.1f, 2.0f / 3.0f, 0.0f}, 0, 300, -1},
    {"cut", {0.0f, 0.2f, 0.8f, 0.15f}, 17, 1200, -1},
    {"cut widest", {0.1f, 0.15f, 1.0f, 0.1f}, 0, -1, 2999},
    {"hold", {0.0f, 1.0f, 0.0f, 0.2f}, 0, 3000, -1},
    {"hold curve", {0.4f, 1.0f, 0.9f, 0.1f}, 64, 2000, -1},
    {"release mid attack", {0.6f, 0.2f, 0.9f, 0.1f}, 0, 1000, -1},
    {"slow attack crossing", {0.3f, 0.05f, 0.0f, 0.0f}, 31, -1, 2000},
    {"release while idle", {0.0f, 0.2f, 0.7f, 0.3f}, -1, 100, -1},
    {"release while idle exp", {0.0f, 0.2f, 0.1f, 0.3f}, -1, 257, -1},
};

// With a cache, its powers are taken through it and the settings set at once.
std::vector<float> renderScenario(const Scenario& s, int32_t block, bool chunked,
                                  std::vector<float>* returns, PowerCache* cache = nullptr) {
    AdEnvelope env;
    env.setSampleRate(kRate);
    if (cache != nullptr) {
        env.usePowerCache(cache);
        env.setSettings(s.settings.attack, s.settings.decay, s.settings.shape, s.settings.release);
    } else {
        env.setAttack(s.settings.attack);
        env.setDecay(s.settings.decay);
        env.setShape(s.settings.shape);
        env.setRelease(s.settings.release);
    }
    const int32_t total = 8000;
    std::vector<float> out(total, 0.0f);
    for (int32_t pos = 0; pos < total; pos += block) {
        const int32_t n = std::min(block, total - pos);
        // Starts land on block boundaries, as the voice splits its block at a start.
        int32_t done = 0;
        for (int32_t start : {s.triggerAt, s.retriggerAt}) {
            if (start >= pos && start < pos + n) {
                const int32_t before = start - pos - done;
                if (before > 0) {
                    chunked ? env.process(&out[pos + done], before)
                            : env.processPlain(&out[pos + done], before);
                    done += before;
                }
                env.trigger();
            }
        }
        if (s.releaseAt >= pos + done && s.releaseAt < pos + n)
            env.scheduleRelease(s.releaseAt - pos - done);
        const float r = chunked ? env.process(&out[pos + done], n - done)
                                : env.processPlain(&out[pos + done], n - done);
        returns->push_back(r);
        returns->push_back(static_cast<float>(env.state()));
    }
    return out;
}

TEST(AdEnvelopeChunked, MatchesThePlainRenderingExactly) {
    for (const Scenario& s : kScenarios) {
        for (int32_t block : {1, 2, 7, 31, 32, 33, 64, 100, 256, 1000}) {
            std::vector<float> plainReturns;
            std::vector<float> chunkedReturns;
            std::vector<float> plain = renderScenario(s, block, false, &plainReturns);
            std::vector<float> chunked = renderScenario(s, block, true, &chunkedReturns);
            ASSERT_EQ(std::memcmp(plain.data(), chunked.data(), plain.size() * sizeof(float)), 0)
                << s.name << " block " << block;
            ASSERT_EQ(plainReturns, chunkedReturns) << s.name << " block " << block;
        }
    }
}

// A one-sample attack folded into its decay, its first chunk run as the lanes run it (the
// recurrence, rendered again alone when its threshold was crossed) and the rest after it, gives
// the plain samples, level and state: every curve family, the hold, rates where the decay ends
// inside that chunk, and the attacks that cannot fold, which must stay as they were.
TEST(AdEnvelopeChunked, AFoldedOneSampleAttackRendersAsThePlainOne) {
    struct Case {
        float rate, attack, decay, shape;
        bool folds;  // expected of a plain decay; the others may go either way
    };
    const Case cases[] = {
        {44100.0f, 0.0f, 0.2f, 0.0f, true},         {48000.0f, 0.0f, 0.18f, 1.0f / 3.0f, true},
        {96000.0f, 0.0f, 0.1f, 2.0f / 3.0f, false}, {8000.0f, 0.0f, 0.2f, 0.8f, false},
        {192000.0f, 0.0f, 1.0f, 0.0f, false},       {2000.0f, 0.0f, 0.0f, 0.0f, false},
        {2000.0f, 0.0f, 0.0f, 0.9f, false},         {44100.0f, 0.0f, 0.999f, 0.5f, false},
        {44100.0f, 0.3f, 0.2f, 0.0f, false},        {1.5f, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        AdEnvelope plain;
        AdEnvelope lanes;
        for (AdEnvelope* e : {&plain, &lanes}) {
            e->setSampleRate(c.rate);
            e->setSettings(c.attack, c.decay, c.shape, 0.3f);
            e->trigger();
        }
        std::vector<float> expected(96);
        std::vector<float> got(96);
        const float plainResult = plain.processPlain(expected.data(), 96);
        int32_t done = 0;
        double level = lanes.beginLanes(got.data(), 96, done);
        const bool folded = lanes.foldAttack(level);
        if (c.folds) {
            EXPECT_TRUE(folded) << c.decay;
        }
        double m, cc, sign, limit;
        if (folded && lanes.laneRecurrence(level, m, cc, sign, limit)) {
            const double start = level;
            for (int32_t i = 0; i < AdEnvelope::kLaneChunk; ++i) {
                level = level * m - cc;
                got[i] = static_cast<float>(level);
            }
            if (sign * level >= limit) {
                level = start;
                lanes.renderAlone(got.data(), AdEnvelope::kLaneChunk, level);
            }
        } else {
            lanes.renderAlone(got.data(), AdEnvelope::kLaneChunk, level);
        }
        const float lanesResult =
            lanes.endLanes(got.data() + AdEnvelope::kLaneChunk, 96 - AdEnvelope::kLaneChunk, level);
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " decay " << c.decay << " shape "
                                        << c.shape << (folded ? " folded" : ""));
        ASSERT_EQ(std::memcmp(expected.data(), got.data(), expected.size() * sizeof(float)), 0);
        EXPECT_EQ(plainResult, lanesResult);
        EXPECT_EQ(plain.state(), lanes.state());
    }
}

// One cache for every scenario, twice over, so that the second round takes its powers from it.
TEST(AdEnvelopeChunked, SharedPowersAndSettingsAtOnceRenderAsTheSettersOneByOne) {
    PowerCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const Scenario& s : kScenarios) {
            for (int32_t block : {1, 32, 100}) {
                std::vector<float> oneByOneReturns;
                std::vector<float> cachedReturns;
                const std::vector<float> oneByOne =
                    renderScenario(s, block, true, &oneByOneReturns);
                const std::vector<float> cached =
                    renderScenario(s, block, true, &cachedReturns, &cache);
                ASSERT_EQ(
                    std::memcmp(oneByOne.data(), cached.data(), oneByOne.size() * sizeof(float)), 0)
                    << s.name << " block " << block << " round " << round;
                ASSERT_EQ(oneByOneReturns, cachedReturns) << s.name << " block " << block;
            }
        }
    }
}

// Many more operand pairs than slots, in two rounds, so that slots are taken over and asked for
// both what they hold and what they held: every answer has std::pow's bits.
TEST(PowerCacheTest, GivesStdPowBitForBitWhateverItHolds) {
    std::vector<std::pair<double, double>> operands;
    uint32_t x = 12345u;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<double>(x >> 8) / 16777216.0;
    };
    for (int n = 0; n < 5000; ++n) {
        const double base = n % 3 == 0 ? 10.0 : 1.0 + 100000.0 * next();
        operands.emplace_back(base, -3.0 + 6.0 * next());
    }
    PowerCache cache;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [base, exponent] : operands) {
            const double got = cache.pow(base, exponent);
            const double want = std::pow(base, exponent);
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << base << " ^ " << exponent;
        }
    }
}

TEST(AdEnvelopeGolden, Renders) {
    const int32_t picks[] = {0, 1, 2, 10, 50, 100, 300, 700, 1000, 1500, 2000, 3000, 5000};
    const struct {
        const char* name;
        int32_t scenario;
        std::vector<float> expected;
    } cases[] = {
        {"mild exponential with release",
         1,
         {0.0f, 0.0f, 0.0f, 0.0460029393f, 0.352689207f, 0.736047029f, 0.208714411f, 0.00467420788f,
          0.000267753261f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"cut curve with release",
         5,
         {0.0f, 0.0f, 0.0f, 0.0f, 0.998954415f, 0.997160375f, 0.986593485f, 0.93253088f,
          0.820187807f, 0.0340588428f, 6.07064248e-06f, 0.0f, 0.0f}},
        {"hold curve",
         8,
         {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0917333215f, 0.587589085f, 1.0f, 1.0f, 1.0f, 0.999922097f,
          3.9251363e-06f, 0.0f}},
        {"release mid attack",
         9,
         {0.000259243156f, 0.000518486311f, 0.000777729438f, 0.0028516748f, 0.0132214008f,
          0.0261835586f, 0.0780321881f, 0.181729451f, 0.253452718f, 9.60172315e-07f, 0.0f, 0.0f,
          0.0f}},
    };
    for (const auto& c : cases) {
        std::vector<float> returns;
        std::vector<float> out = renderScenario(kScenarios[c.scenario], 256, true, &returns);
        std::vector<float> picked;
        for (int32_t i : picks) picked.push_back(out[i]);
        test::expectGolden(c.name, picked.data(), picked.size(), c.expected);
    }
}

}  // namespace
}  // namespace drubel
