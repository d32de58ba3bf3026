#include "dsp/newosc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/oscloops.h"
#include "golden.h"
#include "shared/sample.h"
#include "shared/tables.h"

namespace drubel {
namespace {

constexpr float kMiddleC = 180.0f / 256.0f;  // semitone position 180

float pitchOfSemitone(double s) {
    return static_cast<float>(s / 256.0);
}

double hertzOfSemitone(double s) {
    return 440.0 * std::pow(2.0, (s - 189.0) / 12.0);
}

// The three input buffers of an oscillator; constant unless a test writes them.
struct Inputs {
    std::vector<float> fm, pitchEnv, fmEnv;
    explicit Inputs(size_t n, float fmValue = 0.0f, float pitchEnvValue = 0.0f,
                    float fmEnvValue = 0.0f)
        : fm(n, fmValue), pitchEnv(n, pitchEnvValue), fmEnv(n, fmEnvValue) {}
};

// Moving inputs for the comparisons: an FM signal like a second oscillator, falling envelopes.
Inputs movingInputs(size_t n) {
    Inputs in(n);
    for (size_t i = 0; i < n; ++i) {
        in.fm[i] = static_cast<float>(std::sin(0.031 * static_cast<double>(i)) +
                                      0.3 * std::sin(0.47 * static_cast<double>(i)));
        in.pitchEnv[i] = static_cast<float>(std::exp(-static_cast<double>(i) / 700.0));
        in.fmEnv[i] = static_cast<float>(1.0 - static_cast<double>(i) / static_cast<double>(n));
    }
    return in;
}

// Renders all of `in` in calls of `block` samples, with process() or processPlain().
std::vector<float> render(Oscillator& osc, const Inputs& in, int32_t block, bool plain = false) {
    const int32_t n = static_cast<int32_t>(in.fm.size());
    std::vector<float> out(static_cast<size_t>(n));
    for (int32_t done = 0; done < n; done += block) {
        const int32_t count = std::min(block, n - done);
        if (plain) {
            osc.processPlain(out.data() + done, in.fm.data() + done, in.pitchEnv.data() + done,
                             in.fmEnv.data() + done, count);
        } else {
            osc.process(out.data() + done, in.fm.data() + done, in.pitchEnv.data() + done,
                        in.fmEnv.data() + done, count);
        }
    }
    return out;
}

// Setting values as a sound holds them: the pitch envelope depth is sgn(v) v^4, the FM amount
// 8 v^4 and the FM envelope depth 8 sgn(v) v^4 (so 0.5 gives 0.0625, 0.5 and 0.5).
struct Settings {
    int32_t shape = Oscillator::kSine;
    float pitch = kMiddleC;
    float pitchEnv = 0.0f;
    float fm = 0.0f;
    float fmEnv = 0.0f;
    float rate = 44100.0f;
};

void load(Oscillator& osc, const Settings& s, uint32_t seed = 12345u) {
    osc.setRateTables(&sampleRateTables(s.rate));
    osc.setShape(s.shape);
    osc.setPitch(s.pitch);
    osc.setPitchEnv(s.pitchEnv);
    osc.setPitchEnvVelocity(0.0f);
    osc.setFm(s.fm);
    osc.setFmEnv(s.fmEnv);
    osc.setFmEnvVelocity(0.0f);
    osc.setSeed(seed);
    osc.trigger(1.0f);
}

double zeroCrossingFrequency(const std::vector<float>& x, double rate) {
    int64_t first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (first < 0) first = static_cast<int64_t>(i);
            last = static_cast<int64_t>(i);
            ++crossings;
        }
    }
    return crossings > 1 ? static_cast<double>(crossings - 1) * rate / double(last - first) : 0.0;
}

float peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

// A 44100 Hz recording of a 1 kHz sine at half scale, for speed and play-out checks.
struct TestRecording {
    std::vector<int16_t> samples;
    Recording recording;
    explicit TestRecording(int32_t length) : samples(static_cast<size_t>(length)) {
        for (int32_t i = 0; i < length; ++i) {
            samples[static_cast<size_t>(i)] =
                static_cast<int16_t>(16384.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
        }
        recording = Recording{samples.data(), length};
    }
};

const int32_t kAllShapes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};

TEST(Oscillator, ACallOf20LeavesTwelveOpenAndACallOf44ClosesTheBlock) {
    for (int32_t shape : kAllShapes) {
        Oscillator osc;
        load(osc, Settings{shape});
        Inputs in(64);
        std::vector<float> out(64);
        osc.process(out.data(), in.fm.data(), in.pitchEnv.data(), in.fmEnv.data(), 20);
        EXPECT_EQ(osc.openBlockSamples(), 12) << shape;
        osc.process(out.data() + 20, in.fm.data() + 20, in.pitchEnv.data() + 20,
                    in.fmEnv.data() + 20, 44);
        EXPECT_EQ(osc.openBlockSamples(), 0) << shape;
        // A note start begins a fresh grid.
        osc.process(out.data(), in.fm.data(), in.pitchEnv.data(), in.fmEnv.data(), 7);
        EXPECT_EQ(osc.openBlockSamples(), 25) << shape;
        osc.trigger(1.0f);
        EXPECT_EQ(osc.openBlockSamples(), 0) << shape;
    }
}

// Only the first sample of each 32-sample block, counted from the note start, is read (noise
// also reads the first sample of a call that resumes a block): everything else in the envelope
// buffers is garbage here, and the output must match envelopes held constant per block.
TEST(Oscillator, ModulationIsReadOnlyAtControlBlockStarts) {
    const struct {
        int32_t shape;
        int32_t firstCall;
    } cases[] = {{Oscillator::kSawtooth, 20},   {Oscillator::kSquare, 5},
                 {Oscillator::kSampleHold, 20}, {Oscillator::kCrashCymbal, 20},
                 {Oscillator::kNoise, 32},      {Oscillator::kOpenHihat, 1}};
    const int32_t n = 160;
    for (const auto& c : cases) {
        Inputs held = movingInputs(n), garbage = movingInputs(n);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t blockStart = i - i % Oscillator::kControlBlock;
            held.pitchEnv[i] = held.pitchEnv[blockStart];
            held.fmEnv[i] = held.fmEnv[blockStart];
            if (i != blockStart) {
                garbage.pitchEnv[i] = 0.9f - garbage.pitchEnv[i] * 3.0f;
                garbage.fmEnv[i] = 7.0f * garbage.fm[i];
            }
        }
        Settings s{c.shape, 0.6f, 0.6f, 0.5f, 0.7f};
        Oscillator a, b;
        load(a, s);
        load(b, s);
        // A first call off the grid, then calls of 32 that stay off it (noise stays on it: it
        // reads the envelopes where a call resumes a block).
        auto run = [&](Oscillator& osc, const Inputs& in) {
            std::vector<float> out(static_cast<size_t>(n));
            int32_t done = 0;
            for (int32_t count = c.firstCall; done < n; done += count, count = 32) {
                count = std::min(count, n - done);
                osc.process(out.data() + done, in.fm.data() + done, in.pitchEnv.data() + done,
                            in.fmEnv.data() + done, count);
            }
            return out;
        };
        EXPECT_EQ(run(a, garbage), run(b, held)) << "shape " << c.shape;
    }
}

TEST(Oscillator, ModulationTakesEffectAtTheNextControlBlock) {
    Settings s{Oscillator::kSine, kMiddleC, 1.0f};
    Oscillator still, moved;
    load(still, s);
    load(moved, s);
    Inputs flat(96), step(96);
    for (int32_t i = 40; i < 96; ++i) step.pitchEnv[i] = 0.05f;
    const std::vector<float> a = render(still, flat, 96), b = render(moved, step, 96);
    for (int32_t i = 0; i <= 64; ++i) ASSERT_EQ(a[i], b[i]) << i;  // sample 64 uses the old phase
    EXPECT_NE(a[65], b[65]);
}

// The FM depth is the envelope times its depth plus the FM amount; at 0 or below there is no FM
// at all (not inverted FM), for every family.
TEST(Oscillator, FmDepthOfZeroOrBelowMeansNoFm) {
    const struct {
        float fm, fmEnv, fmEnvValue;  // settings and the envelope's value
        bool modulated;
    } depths[] = {{0.5f, -1.0f, 1.0f, false},  // 0.5 - 8
                  {0.5f, -0.5f, 1.0f, false},  // exactly 0
                  {0.0f, 0.0f, 1.0f, false},
                  {0.5f, -0.5f, 0.5f, true},  // 0.5 - 0.25
                  {0.0f, 0.5f, 1.0f, true}};
    const int32_t shapes[] = {Oscillator::kTriangle, Oscillator::kSampleHold, Oscillator::kNoise,
                              Oscillator::kClosedHihat};
    const int32_t n = 1024;
    for (int32_t shape : shapes) {
        Oscillator reference;
        load(reference, Settings{shape, 0.75f});
        const std::vector<float> plain = render(reference, Inputs(n), 100);
        for (const auto& d : depths) {
            Oscillator osc;
            load(osc, Settings{shape, 0.75f, 0.0f, d.fm, d.fmEnv});
            Inputs in = movingInputs(n);
            std::fill(in.fmEnv.begin(), in.fmEnv.end(), d.fmEnvValue);
            for (float& x : in.fm) x = 1.5f * x - 0.2f;  // below the noise gate at times
            const std::vector<float> out = render(osc, in, 100);
            EXPECT_EQ(out != plain, d.modulated) << "shape " << shape << " settings " << d.fm << " "
                                                 << d.fmEnv << " " << d.fmEnvValue;
        }
    }
}

// At pitch 0.5 the noise is the random generator itself: each sample is the state times 3, at
// 9e-10 per step (peak about 1.93). Multiplying by 3 leaves successive values correlated by
// about 1/3 (a gentle tilt to the low end); lower pitches close the low-pass, higher ones move
// towards the first difference. The lag-1 correlation tells the colour.
TEST(Oscillator, NoiseAtPitchOneHalfIsTheGeneratorItselfAndThePitchColoursIt) {
    const uint32_t seed = 0x0BADCAFEu;
    {
        Oscillator osc;
        load(osc, Settings{Oscillator::kNoise, 0.5f}, seed);
        const std::vector<float> x = render(osc, Inputs(1000), 1000);
        uint32_t state = seed * 3u | 1u;  // the trigger's draw
        for (size_t i = 0; i < x.size(); ++i) {
            state *= 3u;
            ASSERT_EQ(x[i], static_cast<float>(static_cast<int32_t>(state) * 9e-10)) << i;
        }
    }
    const struct {
        float pitch;
        double correlationLo, correlationHi;
        float peakLo, peakHi;
    } cases[] = {{0.5f, 0.31, 0.35, 1.9f, 1.9330f},
                 {0.3f, 0.9, 1.0, 0.05f, 1.9f},
                 {0.75f, -0.02, 0.02, 1.4f, 1.94f},
                 {1.0f, -0.35, -0.31, 1.2f, 1.94f}};
    const int32_t n = 1 << 16;
    for (const auto& c : cases) {
        Oscillator osc;
        load(osc, Settings{Oscillator::kNoise, c.pitch}, seed);
        const std::vector<float> x = render(osc, Inputs(n), 256);
        double sum = 0.0, power = 0.0, lag = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            sum += x[i];
            power += double(x[i]) * x[i];
            if (i > 0) lag += double(x[i]) * x[i - 1];
        }
        EXPECT_NEAR(sum / n, 0.0, 0.02) << c.pitch;
        const double r1 = lag / power;
        EXPECT_GT(r1, c.correlationLo) << c.pitch;
        EXPECT_LT(r1, c.correlationHi) << c.pitch;
        EXPECT_GT(peak(x), c.peakLo) << c.pitch;
        EXPECT_LT(peak(x), c.peakHi) << c.pitch;
        if (c.pitch == 0.5f) {
            EXPECT_NEAR(std::sqrt(power / n), 1.93 / std::sqrt(3.0), 0.02);
        }
    }
}

// An FM input at or above 1 - 0.124 d holds the noise value.
TEST(Oscillator, NoiseHoldsItsValueWhileTheFmInputGatesIt) {
    Oscillator osc;
    load(osc, Settings{Oscillator::kNoise, 0.5f, 0.0f, 0.5f});  // d = 0.5: gate at 0.938
    Inputs in(256);
    for (int32_t i = 0; i < 256; ++i) in.fm[i] = (i / 16) % 2 ? 0.94f : 0.93f;
    const std::vector<float> x = render(osc, in, 256);
    for (int32_t i = 1; i < 256; ++i) {
        // White noise at pitch 0.5 is the raw value itself, so a held raw value repeats.
        EXPECT_EQ(x[i] == x[i - 1], in.fm[i] > 0.938f) << i;
    }
}

TEST(Oscillator, SampleAndHoldStartsWithTheValueDrawnAtTriggerAndStepsAtTheFirstWrap) {
    const SampleRateTables& tables = sampleRateTables(44100.0f);
    const double semitones[] = {150.0, 189.0, 230.0, 250.5};
    for (double s : semitones) {
        Oscillator osc;
        const uint32_t seed = 0x2468ACE1u;
        load(osc, Settings{Oscillator::kSampleHold, pitchOfSemitone(s)}, seed);
        const uint32_t drawn = seed * 3u | 1u;
        const float first = static_cast<float>(static_cast<int32_t>(drawn) * 4e-10);
        const int32_t i = static_cast<int32_t>(s);
        const float increment = static_cast<float>(
            tables.pitchIncrement[i] +
            (double(tables.pitchIncrement[i + 1]) - tables.pitchIncrement[i]) * (s - i));
        const uint32_t step = static_cast<uint32_t>(double(increment) * 134217728.0);
        const int64_t wrapAt = (int64_t(1) << 27) / step + ((int64_t(1) << 27) % step ? 1 : 0) - 1;
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(wrapAt + 64, 1 << 20));
        const std::vector<float> x = render(osc, Inputs(n), 512);
        for (int64_t k = 0; k < wrapAt; ++k) ASSERT_EQ(x[k], first) << s << " at " << k;
        EXPECT_NE(x[wrapAt], first) << s;
        EXPECT_LE(std::fabs(x[wrapAt]), 0.86f) << s;
        if (wrapAt < 32) {  // no block start stirred the state before the wrap
            EXPECT_EQ(x[wrapAt], static_cast<float>(static_cast<int32_t>(drawn * 3u) * 4e-10));
        }
    }
}

// The recording plays at its recorded speed at middle C whatever the rate: a 1 kHz recording
// stays at 1 kHz; an octave up plays it twice as fast.
TEST(Oscillator, RecordingsPlayAtRecordedSpeedAtMiddleC) {
    static const TestRecording material(44100);
    const struct {
        float rate;
        double semitone, hertz;
    } cases[] = {{44100.0f, 180.0, 1000.0}, {48000.0f, 180.0, 1000.0}, {96000.0f, 180.0, 1000.0},
                 {22050.0f, 180.0, 1000.0}, {44100.0f, 192.0, 2000.0}, {96000.0f, 168.0, 500.0}};
    for (const auto& c : cases) {
        Oscillator osc;
        Settings s{Oscillator::kCrashCymbal, pitchOfSemitone(c.semitone)};
        s.rate = c.rate;
        load(osc, s);
        osc.useRecording(&material.recording);
        const std::vector<float> x = render(osc, Inputs(static_cast<size_t>(c.rate / 4)), 256);
        EXPECT_NEAR(zeroCrossingFrequency(x, c.rate), c.hertz, c.hertz * 0.002)
            << c.rate << " Hz, semitone " << c.semitone;
        EXPECT_NEAR(peak(x), 0.5, 0.01);
    }
}

TEST(Oscillator, BuiltInRecordingsFallSilentAtTheirEnd) {
    const struct {
        int32_t shape;
        RecordingId id;
    } cases[] = {{Oscillator::kClosedHihat, kRecordingClosedHihat},
                 {Oscillator::kOpenHihat, kRecordingOpenHihat}};
    for (const auto& c : cases) {
        const int32_t length = recording(c.id).length;
        Oscillator osc;
        load(osc, Settings{c.shape, kMiddleC});
        const std::vector<float> x = render(osc, Inputs(static_cast<size_t>(length + 2000)), 256);
        EXPECT_GT(peak(x, 0, 2000), 0.1f) << c.shape;
        EXPECT_GT(peak(x, 0, static_cast<size_t>(length)), 0.0f) << c.shape;
        EXPECT_EQ(peak(x, static_cast<size_t>(length)), 0.0f) << c.shape;
        EXPECT_FALSE(osc.isFinished());
    }
}

// The last taps of a recording read 0 past its end, whatever lies beyond it in memory: here the
// recording ends 64 samples before its buffer does, and the buffer goes on at half scale. Slow
// and fast speeds, with and without FM, so that every one of the last positions is read, also as
// the furthest of a control block.
TEST(Oscillator, TapsPastTheEndReadZeroWhateverFollowsInMemory) {
    static const TestRecording buffer(128);
    const Recording cut{buffer.samples.data(), 64};
    for (double semitone : {100.0, 150.0, 170.0, 180.0, 201.0}) {
        for (bool fm : {false, true}) {
            const Settings s{Oscillator::kCrashCymbal, pitchOfSemitone(semitone), 0.0f,
                             fm ? 0.3f : 0.0f};
            Oscillator fast, plain;
            load(fast, s);
            load(plain, s);
            fast.useRecording(&cut);
            plain.useRecording(&cut);
            const Inputs in = movingInputs(12000);
            const std::vector<float> a = render(fast, in, 256);
            const std::vector<float> b = render(plain, in, 256, true);
            EXPECT_EQ(a, b) << "semitone " << semitone << " fm " << fm;
            EXPECT_EQ(peak(b, b.size() - 1000), 0.0f) << "semitone " << semitone << " fm " << fm;
        }
    }
}

// Played past its end at recorded speed, then driven backwards by full negative FM (8 units of
// 16 samples a sample): within 100000 samples of the end it comes back; beyond it stays silent
// until the next trigger.
TEST(Oscillator, ARecordingComesBackUnderNegativeFmOnlyWithinTheMarginPastItsEnd) {
    static const TestRecording material(1000);
    const struct {
        int32_t pastEnd;
        bool comesBack;
    } cases[] = {{5000, true}, {99000, true}, {100100, false}, {150000, false}};
    for (const auto& c : cases) {
        Oscillator osc;
        load(osc, Settings{Oscillator::kCrashCymbal, kMiddleC, 0.0f, 0.0f, 1.0f});
        osc.useRecording(&material.recording);
        const int32_t forward = (1000 + c.pastEnd) / 32 * 32;
        const std::vector<float> ahead = render(osc, Inputs(static_cast<size_t>(forward)), 1024);
        EXPECT_EQ(peak(ahead, 1000), 0.0f) << c.pastEnd;
        EXPECT_EQ(osc.isFinished(), !c.comesBack) << c.pastEnd;
        // About 127 samples back per sample: the way back takes pastEnd / 127 samples.
        const std::vector<float> back = render(osc, Inputs(2048, -1.0f, 0.0f, 1.0f), 256);
        EXPECT_EQ(peak(back) > 0.4f, c.comesBack) << c.pastEnd;
        // Below the start the position wraps far beyond the end: silent for good.
        EXPECT_TRUE(osc.isFinished()) << c.pastEnd;
        EXPECT_EQ(peak(render(osc, Inputs(4096, 1.0f, 0.0f, 1.0f), 256)), 0.0f);
        EXPECT_EQ(peak(render(osc, Inputs(4096, -1.0f, 0.0f, 1.0f), 256)), 0.0f);
        osc.trigger(1.0f);
        EXPECT_FALSE(osc.isFinished());
        EXPECT_GT(peak(render(osc, Inputs(64), 64)), 0.1f);
    }
}

TEST(Oscillator, ShapeChangesKeepThePhaseAmongTheTablesAndRestartItForTheOthers) {
    const struct {
        int32_t from, to;
        bool kept;
    } cases[] = {{Oscillator::kTriangle, Oscillator::kSawtooth, true},
                 {Oscillator::kSawtooth, Oscillator::kTriangle, true},
                 {Oscillator::kSine, Oscillator::kSampleHold, true},
                 {Oscillator::kSampleHold, Oscillator::kSquare, true},
                 {Oscillator::kTriangle, Oscillator::kNoise, false},
                 {Oscillator::kNoise, Oscillator::kSawtooth, false},
                 {Oscillator::kSawtooth, Oscillator::kCrashCymbal, false},
                 {Oscillator::kClosedHihat, Oscillator::kOpenHihat, false},
                 {Oscillator::kOpenHihat, Oscillator::kSine, false}};
    for (const auto& c : cases) {
        Oscillator osc;
        load(osc, Settings{c.from, 0.7f});
        render(osc, Inputs(1000), 100);
        const uint32_t before = osc.phasePosition();
        if (c.from != Oscillator::kNoise) {  // noise never moves the phase
            ASSERT_NE(before, 0u) << c.from;
        }
        osc.setShape(c.to);
        EXPECT_EQ(osc.currentShape(), c.to);
        EXPECT_EQ(osc.phasePosition(), c.kept ? before : 0u) << c.from << " -> " << c.to;
    }
    // Heard from outside: after the switch the sawtooth continues where a sawtooth running all
    // along would be; after a detour through Noise it starts again from its first value.
    Oscillator switched, sawtooth, fresh;
    load(switched, Settings{Oscillator::kTriangle, 0.7f});
    load(sawtooth, Settings{Oscillator::kSawtooth, 0.7f});
    load(fresh, Settings{Oscillator::kSawtooth, 0.7f});
    render(switched, Inputs(512), 256);
    render(sawtooth, Inputs(512), 256);
    switched.setShape(Oscillator::kSawtooth);
    EXPECT_EQ(render(switched, Inputs(256), 256), render(sawtooth, Inputs(256), 256));
    switched.setShape(Oscillator::kNoise);
    render(switched, Inputs(64), 64);
    switched.setShape(Oscillator::kSawtooth);
    EXPECT_EQ(render(switched, Inputs(256), 256), render(fresh, Inputs(256), 256));
    // Numbers outside 0..8 change nothing.
    for (int32_t n : {-1, 9, 1000}) {
        switched.setShape(n);
        EXPECT_EQ(switched.currentShape(), Oscillator::kSawtooth) << n;
        EXPECT_NE(switched.phasePosition(), 0u) << n;
    }
}

TEST(Oscillator, WavetablePitchFollowsTheSemitonePositionAtEveryRate) {
    const struct {
        int32_t shape;
        float rate;
        double semitone;
        float pitchEnvValue;  // at a depth of 1: 256 x value semitones up
    } cases[] = {{Oscillator::kSine, 44100.0f, 141.0, 0.0f},
                 {Oscillator::kSawtooth, 44100.0f, 180.0, 0.0f},
                 {Oscillator::kTriangle, 48000.0f, 189.0, 0.0f},
                 {Oscillator::kSquare, 96000.0f, 213.0, 0.0f},
                 {Oscillator::kSawtooth, 44100.0f, 240.0, 0.0f},
                 {Oscillator::kSine, 32000.0f, 200.5, 0.0f},
                 {Oscillator::kTriangle, 44100.0f, 180.0, 12.0f / 256.0f},
                 {Oscillator::kSawtooth, 96000.0f, 150.0, -24.0f / 256.0f}};
    for (const auto& c : cases) {
        Oscillator osc;
        Settings s{c.shape, pitchOfSemitone(c.semitone), 1.0f};
        s.rate = c.rate;
        load(osc, s);
        const std::vector<float> x =
            render(osc, Inputs(static_cast<size_t>(c.rate), 0.0f, c.pitchEnvValue), 256);
        const double hertz = hertzOfSemitone(c.semitone + 256.0 * c.pitchEnvValue);
        EXPECT_NEAR(zeroCrossingFrequency(x, c.rate), hertz, hertz * 0.001)
            << "shape " << c.shape << " at " << c.rate << " Hz, semitone " << c.semitone;
    }
}

// process() renders whole control blocks in tight loops; processPlain() goes sample by sample.
// Both must agree bit for bit for every family and call size, with and without FM. The
// deterministic shapes must also sound the same whatever the call size.
TEST(Oscillator, BlockRenderingMatchesThePlainFormForEveryCallSize) {
    const struct {
        int32_t shape;
        float pitch;
    } shapes[] = {{Oscillator::kTriangle, 0.55f},   {Oscillator::kSine, 0.7f},
                  {Oscillator::kSquare, 0.62f},     {Oscillator::kSawtooth, 0.8f},
                  {Oscillator::kSampleHold, 0.75f}, {Oscillator::kNoise, 0.3f},
                  {Oscillator::kNoise, 0.8f},       {Oscillator::kClosedHihat, 255.0f / 256.0f},
                  {Oscillator::kOpenHihat, 0.8f},   {Oscillator::kCrashCymbal, kMiddleC}};
    const int32_t blocks[] = {1, 7, 31, 32, 33, 100, 256, 1000};
    const int32_t n = 3000;
    const Inputs in = movingInputs(n);
    for (const auto& sh : shapes) {
        for (bool fm : {false, true}) {
            const Settings s{sh.shape, sh.pitch, 0.7f, fm ? 0.6f : 0.0f, fm ? 0.5f : 0.0f};
            Oscillator whole;
            load(whole, s);
            const std::vector<float> reference = render(whole, in, n);
            for (int32_t block : blocks) {
                Oscillator fast, plain;
                load(fast, s);
                load(plain, s);
                const std::vector<float> a = render(fast, in, block);
                const std::vector<float> b = render(plain, in, block, true);
                const auto where = std::mismatch(a.begin(), a.end(), b.begin());
                EXPECT_TRUE(where.first == a.end())
                    << "shape " << sh.shape << " fm " << fm << " block " << block << " at "
                    << (where.first - a.begin());
                EXPECT_EQ(fast.phasePosition(), plain.phasePosition());
                EXPECT_EQ(fast.openBlockSamples(), plain.openBlockSamples());
                EXPECT_EQ(fast.isFinished(), plain.isFinished());
                if (sh.shape != Oscillator::kSampleHold && sh.shape != Oscillator::kNoise) {
                    EXPECT_EQ(a, reference)
                        << "shape " << sh.shape << " fm " << fm << " block " << block;
                }
            }
        }
    }
    // The fast closed hihat has played out within the render.
    Oscillator hihat;
    load(hihat, Settings{Oscillator::kClosedHihat, 255.0f / 256.0f});
    render(hihat, in, 256);
    EXPECT_TRUE(hihat.isFinished());
}

// The noise loops read each white value w back as double(float(w)) through Veltkamp's split,
// which may break a tie the other way than the conversion: it may do so for no int32 state.
TEST(Oscillator, NoiseWhiteSplitRoundsEveryStateLikeTheConversionToFloat) {
    // Counted in one pass the compiler vectorises; the first difference is looked for after it.
    auto differs = [](uint32_t state) {
        const double w = static_cast<int32_t>(state) * kWhiteScale;
        return noiseWhiteSplit(w) != static_cast<double>(static_cast<float>(w));
    };
    int32_t differing = 0;
    for (int32_t high = 0; high < 65536; ++high) {
        const int32_t base = static_cast<int32_t>(static_cast<uint32_t>(high) << 16);
        for (int32_t low = 0; low < 65536; ++low) {
            const double w = (base | low) * kWhiteScale;
            differing += noiseWhiteSplit(w) != static_cast<double>(static_cast<float>(w));
        }
    }
    uint64_t first = 0;
    while (differing != 0 && !differs(static_cast<uint32_t>(first))) ++first;
    EXPECT_EQ(differing, 0) << "first at state " << first;
}

// Each naive table starts at its positive peak: the first sample after a trigger interpolates
// table[0] = 1 with weight 1 and table[1] with weight 1/256.
TEST(Oscillator, WavetablesStartAtTheirPeak) {
    const struct {
        int32_t shape;
        double second;
    } cases[] = {{Oscillator::kTriangle, 1.0 - 1.0 / 128.0},
                 {Oscillator::kSine, std::cos(2.0 * M_PI / 512.0)},
                 {Oscillator::kSquare, 1.0},
                 {Oscillator::kSawtooth, 1.0 - 1.0 / 256.0}};
    for (const auto& c : cases) {
        Oscillator osc;
        load(osc, Settings{c.shape, pitchOfSemitone(150.0)});  // level 0: the naive table
        render(osc, Inputs(300), 300);
        osc.trigger(0.5f);
        const std::vector<float> x = render(osc, Inputs(1), 1);
        EXPECT_FLOAT_EQ(x[0], static_cast<float>(1.0 + float(c.second) / 256.0)) << c.shape;
    }
}

// Fixed seeds, settings and inputs; DRUBEL_PRINT_GOLDEN=1 prints fresh values.
TEST(Oscillator, GoldenSamplesPerFamily) {
    const struct {
        const char* name;
        Settings settings;
    } cases[] = {
        {"triangle", {Oscillator::kTriangle, 0.6f}},
        {"sawtooth-fm", {Oscillator::kSawtooth, 0.7f, 0.7f, 0.6f, 0.5f}},
        {"sample-hold", {Oscillator::kSampleHold, 0.8f, 0.5f}},
        {"noise-coloured-gated", {Oscillator::kNoise, 0.3f, 0.5f, 0.3f}},
        {"noise-bright", {Oscillator::kNoise, 0.9f}},
        {"crash-fm", {Oscillator::kCrashCymbal, kMiddleC, 0.0f, 0.3f}},
        {"closed-hihat-48k", {Oscillator::kClosedHihat, 0.75f, 0.0f, 0.0f, 0.0f, 48000.0f}},
    };
    const std::vector<float> expected[] = {
        {1.00387573f, 0.998718262f, 0.843109131f, 0.837921143f, 0.832763672f, 0.485229492f,
         -0.329101562f, -0.36126709f},
        {0.00790402852f, 0.798930645f, -0.829218686f, -0.435816854f, 0.050072901f, -0.00889403094f,
         -0.670297325f, -0.601488829f},
        {0.389410377f, 0.389410377f, 0.0687194616f, 0.0687194616f, 0.0687194616f, 0.412315875f,
         -0.625031173f, 0.146341786f},
        {-0.342265576f, -0.204777122f, -0.199008346f, -0.249578655f, -0.494503707f, 0.339727044f,
         -0.803594351f, 0.324511886f},
        {-0.742170393f, 0.587551534f, 0.529105961f, -0.731964529f, -0.64970547f, 0.647342563f,
         0.601925015f, -0.00985102449f},
        {0.0232401509f, -0.00338409352f, 0.353526831f, 0.176829785f, 0.276452035f, 0.396921784f,
         0.133673966f, -0.135129735f},
        {-0.00511439377f, 0.0922390968f, 0.100948296f, 0.0419660062f, -0.216939762f,
         -0.00656197965f, 0.0400043763f, 0.027057955f},
    };
    const int32_t picks[] = {0, 1, 31, 32, 33, 100, 257, 511};
    const Inputs in = movingInputs(512);
    for (size_t k = 0; k < std::size(cases); ++k) {
        Oscillator osc;
        load(osc, cases[k].settings, 0x13579BDFu);
        const std::vector<float> x = render(osc, in, 100);
        std::vector<float> picked;
        for (int32_t i : picks) picked.push_back(x[static_cast<size_t>(i)]);
        test::expectGolden(cases[k].name, picked.data(), picked.size(), expected[k]);
    }
}

}  // namespace
}  // namespace drubel
