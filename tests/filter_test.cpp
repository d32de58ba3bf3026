#include "dsp/filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "golden.h"
#include "params/synctables.h"
#include "shared/getrand.h"
#include "support/noise.h"

namespace drubel {
namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr float kCutoff440 = 63.0f / 127.0f;  // table entry 63 exactly

bool operator==(const VoiceFilter::State& a, const VoiceFilter::State& b) {
    return a.cutoffSmoothed == b.cutoffSmoothed && a.freqCoef == b.freqCoef &&
           a.dampCoef == b.dampCoef && a.band == b.band && a.low == b.low && a.in1 == b.in1 &&
           a.in2 == b.in2 && a.lfoPhase == b.lfoPhase && a.lfoIncrement == b.lfoIncrement &&
           a.updateCounter == b.updateCounter;
}

// Inverse of the signed v^4 shaping of the depth settings.
float unshaped(float depth) {
    float v = std::pow(std::fabs(depth), 0.25f);
    return depth < 0.0f ? -v : v;
}

SongTime hostTime(double tempo, double quarters, bool playing) {
    return SongTime{tempo, quarters, playing};
}

class VoiceFilterTest : public ::testing::Test {
protected:
    void SetUp() override { fillSampleRateTables(tables, static_cast<float>(kRate)); }

    // A filter loaded the way a voice loads a sound, without LFO movement or envelope.
    void load(VoiceFilter& f, int type, float cutoff, float resonance) {
        f.setRateTables(&tables);
        f.setType(static_cast<float>(type));
        f.setCutoff(cutoff);
        f.setResonance(resonance);
        f.setEnvAmount(0.0f);
        f.setEnvVelocity(0.0f);
        f.setModSpeed(0.0f);
        f.setModSync(kFilterModSyncTable[1].clocks);  // "Key": phase 0, increment 0
        f.setModDepth(0.0f);
        f.trigger(1.0f);
    }

    void run(VoiceFilter& f, float* buffer, int32_t n, const SongTime& time = SongTime{}) {
        if (env.size() < static_cast<size_t>(n)) env.resize(static_cast<size_t>(n), 0.0f);
        f.process(buffer, env.data(), time, n);
    }

    // RMS gain for a sine of `hz`, measured after the filter has settled, in 256-sample calls.
    double sineGain(int type, float resonance, double hz) {
        VoiceFilter f;
        load(f, type, kCutoff440, resonance);
        const int32_t n = 32768;
        std::vector<float> block(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i)
            block[static_cast<size_t>(i)] =
                static_cast<float>(std::sin(2.0 * kPi * hz * i / kRate));
        for (int32_t i = 0; i < n; i += 256) run(f, block.data() + i, 256);
        double sum = 0.0;
        for (int32_t i = n / 2; i < n; ++i) sum += double(block[size_t(i)]) * block[size_t(i)];
        return std::sqrt(sum / (n / 2)) / std::sqrt(0.5);
    }

    // Coefficients that a filter computes at its update points for a fixed cutoff c.
    VoiceFilter::State steadyAt(float c) {
        VoiceFilter f;
        load(f, kFilterLowPass, c, 0.0f);
        return f.state();
    }

    SampleRateTables tables;
    std::vector<float> env;
};

TEST_F(VoiceFilterTest, CountZeroOrLessChangesNothing) {
    VoiceFilter f;
    load(f, kFilterLowPass, 0.5f, 0.7f);
    f.setModSync(
        kFilterModSyncTable[7].clocks);  // a synced LFO would rewrite phase and increment per call
    std::vector<float> block = test::noise(40, 1);
    run(f, block.data(), 40);
    const VoiceFilter::State before = f.state();
    const SongTime time = hostTime(97.0, 3.3, true);
    float x = 0.25f;
    f.process(&x, env.data(), time, 0);
    f.process(&x, env.data(), time, -8);
    EXPECT_TRUE(f.state() == before);
    EXPECT_EQ(x, 0.25f);
}

TEST_F(VoiceFilterTest, GlideAdvancesOneStepPerCall) {
    VoiceFilter oneCall;
    VoiceFilter twoCalls;
    load(oneCall, kFilterLowPass, 0.9f, 0.0f);
    load(twoCalls, kFilterLowPass, 0.9f, 0.0f);
    oneCall.setCutoff(0.1f);
    twoCalls.setCutoff(0.1f);
    const double step = 0.25 * std::exp2(std::fabs(0.1 - double(0.9f)));
    const float one = static_cast<float>(double(0.9f) * (1.0 - step) + double(0.1f) * step);
    const float two = static_cast<float>(double(one) * (1.0 - step) + double(0.1f) * step);

    std::vector<float> block(64, 0.0f);
    run(oneCall, block.data(), 64);
    EXPECT_NEAR(oneCall.state().cutoffSmoothed, one, 1e-7f);
    // Its second update point (sample 32) still used the one-step cutoff.
    EXPECT_NEAR(oneCall.state().freqCoef, steadyAt(one).freqCoef, 1e-6f);
    EXPECT_EQ(oneCall.state().updateCounter, 1);

    run(twoCalls, block.data(), 32);
    run(twoCalls, block.data() + 32, 32);
    EXPECT_NEAR(twoCalls.state().cutoffSmoothed, two, 1e-7f);
    EXPECT_NEAR(twoCalls.state().freqCoef, steadyAt(two).freqCoef, 1e-6f);
}

TEST_F(VoiceFilterTest, UpdatePointsFollowTheSampleCountAcrossCalls) {
    VoiceFilter f;
    load(f, kFilterLowPass, 0.0f, 0.0f);
    f.setEnvAmount(1.0f);
    std::vector<float> block(28, 0.0f);
    run(f, block.data(), 28);
    ASSERT_EQ(f.state().updateCounter, 5);
    // Ten samples from a counter of 5: one update point, at the fifth sample, which reads the
    // envelope of that same sample.
    std::vector<float> envelope = {0.9f, 0.8f, 0.7f, 0.6f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    f.process(block.data(), envelope.data(), SongTime{}, 10);
    EXPECT_EQ(f.state().updateCounter, 27);
    EXPECT_NEAR(f.state().freqCoef, steadyAt(0.2f).freqCoef, 1e-6f);
}

TEST_F(VoiceFilterTest, EqTypesAtHalfResonancePassTheScaledInput) {
    for (int type : {kFilterShelving, kFilterBell}) {
        VoiceFilter f;
        load(f, type, 0.4f, 0.5f);
        std::vector<float> block = test::noise(300, 5);
        const std::vector<float> input = block;
        run(f, block.data(), 300);
        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_EQ(block[i], static_cast<float>(0.18 * input[i])) << type << " at " << i;
    }
}

// Gains relative to the input amplitude at a cutoff of 440 Hz. The input is scaled by 0.18 and
// the input weights sum to 2, so a full pass band is 0.36 and the direct path of the EQs 0.18.
TEST_F(VoiceFilterTest, ResponseOfEachType) {
    struct Case {
        const char* name;
        int type;
        float resonance;
        double hz;
        double low, high;  // bounds of the measured gain
    };
    const Case cases[] = {
        {"low pass, lows", kFilterLowPass, 0.0f, 30.0, 0.35, 0.37},
        {"low pass, highs", kFilterLowPass, 0.0f, 8000.0, 0.0, 0.002},
        {"band pass, centre", kFilterBandPass, 0.0f, 440.0, 0.15, 0.37},
        {"band pass, lows", kFilterBandPass, 0.0f, 30.0, 0.0, 0.03},
        {"band pass, highs", kFilterBandPass, 0.0f, 8000.0, 0.0, 0.03},
        {"high pass, lows", kFilterHighPass, 0.0f, 30.0, 0.0, 0.003},
        // The discrete integrators lift the top of the high-pass band a little.
        {"high pass, highs", kFilterHighPass, 0.0f, 8000.0, 0.35, 0.40},
        {"notch, centre", kFilterNotch, 0.0f, 440.0, 0.0, 0.02},
        {"notch, lows", kFilterNotch, 0.0f, 30.0, 0.35, 0.37},
        {"notch, highs", kFilterNotch, 0.0f, 3000.0, 0.33, 0.37},
        // Resonance 1 adds the whole low-pass output (0.36) to the direct path (0.18), three
        // times the flat level; resonance 0 adds the high-pass output instead.
        {"shelving 1, lows", kFilterShelving, 1.0f, 20.0, 0.53, 0.545},
        {"shelving 1, highs", kFilterShelving, 1.0f, 8000.0, 0.17, 0.19},
        {"shelving 0, lows", kFilterShelving, 0.0f, 20.0, 0.17, 0.19},
        {"shelving 0, highs", kFilterShelving, 0.0f, 3000.0, 0.53, 0.57},
        // Bell 1 doubles the centre; bell 0 leaves the centre flat and lifts the rest.
        {"bell 1, centre", kFilterBell, 1.0f, 440.0, 0.34, 0.40},
        {"bell 1, lows", kFilterBell, 1.0f, 30.0, 0.17, 0.20},
        {"bell 0, centre", kFilterBell, 0.0f, 440.0, 0.17, 0.20},
        {"bell 0, lows", kFilterBell, 0.0f, 30.0, 0.53, 0.545},
        {"unknown code as low pass", 9, 0.0f, 8000.0, 0.0, 0.002},
        {"unknown code as low pass", -3, 0.0f, 30.0, 0.35, 0.37},
    };
    for (const Case& c : cases) {
        double g = sineGain(c.type, c.resonance, c.hz);
        EXPECT_GE(g, c.low) << c.name;
        EXPECT_LE(g, c.high) << c.name;
    }
}

TEST_F(VoiceFilterTest, FullResonanceRingsButStaysBounded) {
    struct Case {
        float resonance;
        bool rings;
    };
    for (Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        VoiceFilter f;
        load(f, kFilterLowPass, 0.5f, c.resonance);
        // A loud burst, then silence.
        std::vector<float> block = test::noise(20000, 9);
        for (size_t i = 0; i < 512; ++i) block[i] *= 20.0f;
        for (size_t i = 512; i < block.size(); ++i) block[i] = 0.0f;
        double late = 0.0;
        for (size_t i = 0; i < block.size(); i += 100) {
            run(f, block.data() + i, 100);
            ASSERT_LE(std::fabs(f.state().band), 0.6f);
        }
        for (size_t i = 19000; i < block.size(); ++i) late = std::max(late, double(block[i]));
        for (float y : block) ASSERT_TRUE(std::isfinite(y));
        if (c.rings) {
            EXPECT_GT(late, 0.01) << "still ringing 18000 samples after the burst";
        } else {
            EXPECT_LT(late, 1e-6);
        }
    }
}

TEST_F(VoiceFilterTest, SyncedIncrementFollowsTheTempo) {
    struct Case {
        int syncIndex;
        double tempo;
        float increment;
    };
    const Case cases[] = {
        {7, 120.0, static_cast<float>(2.0 * 32.0 / kRate)},         // "1/4": two cycles a second
        {5, 120.0, static_cast<float>(2.0 * 0.25 * 32.0 / kRate)},  // "1 bar"
        {24, 90.0, static_cast<float>(1.5 * 24.0 * 32.0 / kRate)},  // "1/64t"
        {7, 0.0, 0.0f},                                             // stands still
    };
    for (const Case& c : cases) {
        VoiceFilter f;
        load(f, kFilterLowPass, 0.5f, 0.0f);
        f.setModSync(kFilterModSyncTable[c.syncIndex].clocks);
        const SongTime time = hostTime(c.tempo, 0.0, false);
        std::vector<float> block(32, 0.0f);
        run(f, block.data(), 32, time);
        EXPECT_FLOAT_EQ(f.state().lfoIncrement, c.increment) << c.syncIndex << " " << c.tempo;
    }
    // Without time information: 120 BPM.
    VoiceFilter f;
    load(f, kFilterLowPass, 0.5f, 0.0f);
    f.setModSync(kFilterModSyncTable[7].clocks);
    std::vector<float> block(32, 0.0f);
    run(f, block.data(), 32);
    EXPECT_FLOAT_EQ(f.state().lfoIncrement, static_cast<float>(2.0 * 32.0 / kRate));
}

TEST_F(VoiceFilterTest, PlayingTransportLocksThePhase) {
    // "1 bar" at ppqPos 2.0: phase 0.5, so the triangle is at -1 at the first update point.
    VoiceFilter f;
    load(f, kFilterLowPass, 0.75f, 0.0f);
    f.setModSync(kFilterModSyncTable[5].clocks);
    f.setModDepth(unshaped(0.5f));
    SongTime time = hostTime(120.0, 2.0, true);
    std::vector<float> block(1, 0.0f);
    run(f, block.data(), 1, time);
    EXPECT_NEAR(f.state().freqCoef, steadyAt(0.25f).freqCoef, 1e-6f);
    EXPECT_NEAR(f.state().lfoPhase, 0.5f + 0.25f * 32.0f * 2.0f / 44100.0f, 1e-7f);

    // Stopped: no lock, the phase runs on from where it is.
    time = hostTime(120.0, 0.0, false);
    const float phase = f.state().lfoPhase;
    run(f, block.data(), 1, time);
    EXPECT_EQ(f.state().lfoPhase, phase);
}

TEST_F(VoiceFilterTest, StoppedFreeLfoGivesARandomOffsetPerNote) {
    seedRandom(1);
    VoiceFilter f;
    load(f, kFilterLowPass, 0.5f, 0.0f);
    f.setModSync(kFilterModSyncTable[0].clocks);
    f.setModDepth(unshaped(0.25f));
    std::vector<float> phases;
    for (int note = 0; note < 4; ++note) {
        f.trigger(1.0f);
        const float phase = f.state().lfoPhase;
        std::vector<float> block(200, 0.0f);
        run(f, block.data(), 100);
        const float coef = f.state().freqCoef;
        run(f, block.data() + 100, 100);
        EXPECT_EQ(f.state().lfoPhase, phase);
        EXPECT_EQ(f.state().freqCoef, coef);
        phases.push_back(phase);
    }
    // The shared generator's first draws: 41, 18467, 6334, 26500.
    EXPECT_FLOAT_EQ(phases[0], 41.0f / 32767.0f);
    EXPECT_FLOAT_EQ(phases[1], 18467.0f / 32767.0f);
    EXPECT_FLOAT_EQ(phases[3], 26500.0f / 32767.0f);
}

TEST_F(VoiceFilterTest, KeySyncRestartsAtTheTopOfTheTriangle) {
    VoiceFilter lfo;
    load(lfo, kFilterLowPass, 0.25f, 0.0f);
    lfo.setModSpeed(0.5f);  // about 3 Hz
    lfo.setModDepth(unshaped(0.5f));
    std::vector<float> block(1000, 0.0f);
    run(lfo, block.data(), 1000);
    ASSERT_GT(lfo.state().lfoPhase, 0.0f);
    lfo.trigger(0.8f);
    EXPECT_EQ(lfo.state().lfoPhase, 0.0f);
    run(lfo, block.data(), 1);
    // +1 at depth 0.5 on a cutoff of 0.25.
    EXPECT_NEAR(lfo.state().freqCoef, steadyAt(0.75f).freqCoef, 1e-6f);
}

TEST_F(VoiceFilterTest, HostileHostTimeKeepsTheLfoFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tempos[] = {0.0, -120.0, nan, inf, -inf, 1e12, 1e300, 1.7e308};
    const double positions[] = {nan, -1e-20, -3.7, 1e300, inf, -inf, 1e20, 2.5};
    std::vector<float> block = test::noise(64, 3);
    for (int syncIndex : {2, 11, 24}) {
        for (double tempo : tempos) {
            for (double ppq : positions) {
                VoiceFilter f;
                load(f, kFilterLowPass, 0.5f, 0.5f);
                f.setModSync(kFilterModSyncTable[syncIndex].clocks);
                f.setModDepth(1.0f);
                const SongTime time = hostTime(tempo, ppq, true);
                for (int call = 0; call < 4; ++call) {
                    run(f, block.data(), 64, time);
                    const VoiceFilter::State s = f.state();
                    ASSERT_TRUE(s.lfoPhase >= 0.0f && s.lfoPhase < 1.0f) << tempo << " " << ppq;
                    ASSERT_TRUE(s.lfoIncrement >= 0.0f && s.lfoIncrement < 1.0f)
                        << tempo << " " << ppq;
                    for (float y : block) ASSERT_TRUE(std::isfinite(y)) << tempo << " " << ppq;
                }
                // Unusable tempos fall back to 120 BPM.
                if (!(tempo >= 0.0) || std::isinf(tempo)) {
                    const double r = 24.0 / kFilterModSyncTable[syncIndex].clocks;
                    EXPECT_FLOAT_EQ(f.state().lfoIncrement, float(2.0 * r * 32.0 / kRate));
                }
            }
        }
    }
}

TEST_F(VoiceFilterTest, EnvelopeDepthIsClampedAndPullsTheCutoff) {
    VoiceFilter f;
    load(f, kFilterLowPass, 0.3f, 0.0f);
    f.setEnvAmount(-1.0f);
    f.setEnvVelocity(-1.0f);
    EXPECT_EQ(f.envelopeDepth(), -1.0f);
    f.setEnvVelocity(0.0f);
    f.trigger(1.0f);
    std::vector<float> block(32, 0.0f);
    std::vector<float> envelope(32, 1.0f);
    f.process(block.data(), envelope.data(), SongTime{}, 32);
    EXPECT_EQ(f.state().freqCoef, steadyAt(0.0f).freqCoef);
    // Velocity scales only the velocity amount.
    f.setEnvAmount(0.0f);
    f.setEnvVelocity(unshaped(0.5f));
    f.trigger(0.5f);
    EXPECT_FLOAT_EQ(f.envelopeDepth(), 0.25f);
}

// process and the plain per-sample form agree exactly, call after call, with every moving part
// active: envelope, glide, free and synced LFO, transport lock.
TEST_F(VoiceFilterTest, ProcessMatchesThePlainFormForAnyBlockSize) {
    const int32_t sizes[] = {1, 2, 7, 31, 32, 33, 64, 100, 256, 1000};
    for (int syncIndex : {0, 14}) {
        for (int32_t n : sizes) {
            VoiceFilter fast;
            VoiceFilter plain;
            for (VoiceFilter* f : {&fast, &plain}) {
                load(*f, kFilterNotch, 0.6f, 0.8f);
                f->setEnvAmount(0.7f);
                f->setModSpeed(0.6f);
                f->setModSync(kFilterModSyncTable[syncIndex].clocks);
                f->setModDepth(0.8f);
                f->trigger(0.9f);
            }
            const std::vector<float> input = test::noise(3000, static_cast<uint32_t>(n));
            std::vector<float> a = input;
            std::vector<float> b = input;
            std::vector<float> envelope(input.size());
            for (size_t i = 0; i < envelope.size(); ++i)
                envelope[i] = static_cast<float>(std::exp(-double(i) / 700.0));
            SongTime time = hostTime(133.0, 0.0, true);
            for (int32_t i = 0; i < 3000; i += n) {
                const int32_t len = std::min(n, 3000 - i);
                time.quarters = i / kRate * 133.0 / 60.0;
                if (i == 1500) {
                    fast.setCutoff(0.2f);
                    plain.setCutoff(0.2f);
                }
                fast.process(a.data() + i, envelope.data() + i, time, len);
                plain.processReference(b.data() + i, envelope.data() + i, time, len);
            }
            ASSERT_EQ(a, b) << "block of " << n << ", sync " << syncIndex;
            ASSERT_TRUE(fast.state() == plain.state()) << "block of " << n;
        }
    }
}

TEST_F(VoiceFilterTest, FilteredNoiseBurstGolden) {
    VoiceFilter f;
    load(f, kFilterLowPass, 0.55f, 0.85f);
    f.setEnvAmount(0.8f);
    f.setModSync(kFilterModSyncTable[8].clocks);
    f.setModDepth(0.6f);
    f.trigger(0.75f);
    std::vector<float> block = test::noise(512, 77);
    for (size_t i = 128; i < block.size(); ++i) block[i] = 0.0f;
    std::vector<float> envelope(block.size());
    for (size_t i = 0; i < envelope.size(); ++i)
        envelope[i] = static_cast<float>(std::exp(-double(i) / 100.0));
    const SongTime time = hostTime(128.0, 1.25, true);
    for (size_t i = 0; i < block.size(); i += 64)
        f.process(block.data() + i, envelope.data() + i, time, 64);
    std::vector<float> picked;
    for (size_t i = 0; i < block.size(); i += 16) picked.push_back(block[i]);
    test::expectGolden(
        "filtered noise burst", picked.data(), picked.size(),
        {0.024170788f,  -0.216844261f, -0.696951926f, -0.110316798f,  0.406884342f,  -0.572941899f,
         0.30443871f,   0.439876944f,  -0.563457787f, -0.485924125f,  0.26852566f,   0.600837529f,
         0.315344781f,  -0.200086564f, -0.564356744f, -0.537360907f,  -0.185439914f, 0.239366859f,
         0.542439461f,  0.578921974f,  0.351848125f,  -0.0128563121f, -0.371659577f, -0.576702654f,
         -0.555859923f, -0.328834772f, 0.0181767866f, 0.356709659f,   0.565905035f,  0.5734815f,
         0.383477837f,  0.060636837f});
}

}  // namespace
}  // namespace drubel
