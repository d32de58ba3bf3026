// A hostile host: odd orderings of the lifecycle calls, values and indexes outside every range,
// junk MIDI, absurd time information and many instances. Whatever the host does, the plug-in
// must not crash, its outputs stay finite and bounded, and its pitch stays right at every rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "testhost.h"

namespace drubel::test {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kNaNd = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfd = std::numeric_limits<double>::infinity();

// Host indexes of sound 1 and delay 1 (87 per sound, delays from 2088, globals from 2112).
constexpr VstInt32 kOsc1Shape = 1, kOsc1Fm = 6, kOsc2Level = 23, kFilterType = 30, kCutoff = 31,
                   kResonance = 32, kDrive = 33, kFilterModSync = 37, kFilterModSpeed = 38,
                   kFilterModDepth = 39, kDelayMix = 46, kEnv2Decay = 57;
constexpr VstInt32 kDelay1 = 2088, kDelaySync = 1, kDelayFeedback = 2;
constexpr VstInt32 kNumberOfVoices = 2112;
constexpr VstInt32 kParameters = 2118;

// Each voice is limited by its drive stage and amplifier; 24 sounds at full drive played at once
// with their delays stay well below this, a runaway filter or delay goes far beyond it.
constexpr float kPeakBound = 64.0f;

struct Level {
    bool finite = true;
    float peak = 0.0f;
    void add(float x) {
        if (!std::isfinite(x)) finite = false;
        peak = std::max(peak, std::fabs(x));
    }
};

Level measure(const TestHost& host) {
    Level level;
    for (const auto& o : host.outputs) {
        for (float x : o) level.add(x);
    }
    return level;
}

// Renders `frames` samples in blocks of `block`, gathering the level of all outputs.
Level renderFor(TestHost& host, int frames, int block) {
    Level level;
    for (int done = 0; done < frames; done += block) {
        host.render(std::min(block, frames - done));
        const Level l = measure(host);
        level.finite = level.finite && l.finite;
        level.peak = std::max(level.peak, l.peak);
    }
    return level;
}

void note(TestHost& host, int number, VstInt32 delta = 0, int velocity = 100) {
    host.sendMidi(
        {{0x90, static_cast<unsigned char>(number), static_cast<unsigned char>(velocity), delta}});
}

// Every note of the first 24 sounds at once.
void allNotes(TestHost& host, VstInt32 delta = 0) {
    std::vector<TestHost::Midi> notes;
    for (int n = 36; n < 60; ++n)
        notes.push_back({0x90, static_cast<unsigned char>(n), 127, delta});
    host.sendMidi(notes);
}

// Frequency from the positive-going zero crossings of `x` (interpolated between samples).
double zeroCrossingFrequency(const std::vector<float>& x, double rate) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0.0) first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 3) return 0.0;
    return (crossings - 1) * rate / (last - first);
}

// Plays note 36 (sound 1, by default a middle-C triangle) and measures the pitch on output 1
// from 5 ms to 105 ms after the start.
double defaultPitch(TestHost& host, float rate, VstInt32 block) {
    note(host, 36);
    std::vector<float> out;
    const int frames = static_cast<int>(0.25 * rate);
    for (int done = 0; done < frames; done += block) {
        host.render(std::min(block, frames - done));
        out.insert(out.end(), host.outputs[0].begin(), host.outputs[0].end());
    }
    const size_t from = static_cast<size_t>(0.005 * rate), to = static_cast<size_t>(0.105 * rate);
    return zeroCrossingFrequency(std::vector<float>(out.begin() + from, out.begin() + to), rate);
}

// Sets every kit parameter of every sound and delay to `value`.
void setAll(TestHost& host, float value) {
    for (VstInt32 i = 0; i < kParameters; ++i) {
        if (i != kNumberOfVoices) host.setParameter(i, value);
    }
}

void timeInfo(TestHost& host, double tempo, double ppq) {
    host.timeInfo.tempo = tempo;
    host.timeInfo.ppqPos = ppq;
    host.timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying;
}

// A sound that sweeps its filter with the tempo-synced LFO and a delay synced to the tempo, so
// that the time information reaches both.
void tempoSensitiveSound(TestHost& host) {
    host.setParameter(kFilterModSync, 0.5f);
    host.setParameter(kFilterModDepth, 1.0f);
    host.setParameter(kFilterModSpeed, 1.0f);
    host.setParameter(kDelayMix, 1.0f);
    host.setParameter(kDelay1 + kDelaySync, 0.5f);
    host.setParameter(kDelay1 + kDelayFeedback, 0.8f);
}

// What the hostile scripts render, gathered over each script.
Level scriptLevel;

void play(TestHost& host, VstInt32 frames) {
    host.render(frames);
    const Level l = measure(host);
    scriptLevel.finite = scriptLevel.finite && l.finite;
    scriptLevel.peak = std::max(scriptLevel.peak, l.peak);
}

struct HostileCase {
    const char* name;
    std::function<void(TestHost&)> script;  // runs on a loaded, not yet started instance
};

const HostileCase kHostileCases[] = {
    {"ProcessBeforeAnyResume", [](TestHost& h) { play(h, 512); }},
    {"NotesBeforeAnyResume",
     [](TestHost& h) {
         allNotes(h);
         play(h, 256);
         h.start();
     }},
    {"ResumeTwiceAndSuspendAround",
     [](TestHost& h) {
         h.dispatch(vst2::effMainsChanged, 0, 0);
         h.dispatch(vst2::effMainsChanged, 0, 1);
         h.dispatch(vst2::effMainsChanged, 0, 1);
         allNotes(h);
         play(h, 256);
         h.dispatch(vst2::effMainsChanged, 0, 0);
         play(h, 256);
         h.dispatch(vst2::effMainsChanged, 0, 0);
     }},
    {"OpenAgainAfterStart",
     [](TestHost& h) {
         h.start();
         h.dispatch(vst2::effOpen);
         allNotes(h);
         play(h, 300);
     }},
    {"RateChangesWhileNotesSound",
     [](TestHost& h) {
         h.start();
         for (float rate : {96000.0f, 8000.0f, 384000.0f, 0.0f, -44100.0f, kNaN, kInf, 1e30f, 1.0f,
                            8.00006f, 2.0f, 700.0f}) {
             allNotes(h, 3);
             play(h, 200);
             h.timeInfo.sampleRate = rate;
             h.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
             play(h, 200);
         }
         // No absurd rate may exhaust the memory and so refuse the next instance.
         TestHost next;
         EXPECT_NE(next.load(), nullptr);
     }},
    {"BlockSizeZeroNegativeAndHuge",
     [](TestHost& h) {
         for (VstIntPtr size : {VstIntPtr{0}, VstIntPtr{-1}, VstIntPtr{1}, VstIntPtr{INT32_MAX},
                                VstIntPtr{1} << 40, VstIntPtr{3}}) {
             h.dispatch(vst2::effSetBlockSize, 0, size);
             h.dispatch(vst2::effMainsChanged, 0, 1);
             allNotes(h, 1);
             play(h, 5000);
         }
     }},
    {"BlocksLongerThanAnnounced",
     [](TestHost& h) {
         h.start(44100.0f, 16);
         allNotes(h, 20000);
         play(h, 20001);
         h.dispatch(vst2::effSetBlockSize, 0, 7);
         allNotes(h, 6);
         play(h, 40000);
     }},
    {"ProgramNumbersOutsideTheBank",
     [](TestHost& h) {
         h.start();
         for (VstIntPtr p : {VstIntPtr{-1}, VstIntPtr{16}, VstIntPtr{INT32_MAX},
                             VstIntPtr{INT32_MIN}, -(VstIntPtr{1} << 40)}) {
             h.dispatch(vst2::effSetProgram, 0, p);
             allNotes(h);
             play(h, 128);
         }
         // MIDI program changes to every number, then the idle that applies them.
         for (int p = 0; p < 128; p += 5) {
             h.sendMidi({{0xC0, static_cast<unsigned char>(p), 0, 0}});
             h.dispatch(vst2::effIdle);
         }
         play(h, 128);
     }},
    {"ParameterIndexesOutsideTheTable",
     [](TestHost& h) {
         h.start();
         for (VstInt32 i : {-1, 2118, INT32_MAX, INT32_MIN}) {
             for (float v : {0.5f, kNaN, kInf}) h.setParameter(i, v);
             EXPECT_EQ(h.getParameter(i), 0.0f);
             h.dispatch(vst2::effCanBeAutomated, i);
             h.display(i);
         }
     }},
    {"EveryParameterGetsValuesOutsideZeroToOne",
     [](TestHost& h) {
         h.start();
         for (float v : {kNaN, kInf, -kInf, -1.0f, 2.0f, 1e30f, -0.0f}) {
             for (VstInt32 i = 0; i < kParameters; ++i) h.setParameter(i, v);
             allNotes(h);
             play(h, 2048);
             for (VstInt32 i = 0; i < kParameters; i += 13) {
                 const float x = h.getParameter(i);
                 EXPECT_TRUE(x >= 0.0f && x <= 1.0f) << i << " after " << v;
                 h.display(i);
             }
         }
     }},
    {"MidiJunkAndOffsetsOutsideTheBlock",
     [](TestHost& h) {
         h.start(44100.0f, 64);
         std::mt19937 random(7);
         for (int block = 0; block < 40; ++block) {
             std::vector<TestHost::Midi> junk;
             for (int e = 0; e < 64; ++e) {
                 const VstInt32 deltas[] = {-1, 0, 63, 64, 65, 1000000, INT32_MAX, INT32_MIN};
                 junk.push_back({static_cast<unsigned char>(random()),
                                 static_cast<unsigned char>(random()),
                                 static_cast<unsigned char>(random()), deltas[random() % 8]});
             }
             h.sendMidi(junk);
             play(h, 64);
         }
     }},
    {"FourThousandEventsInOneBlock",
     [](TestHost& h) {
         h.start(44100.0f, 512);
         std::vector<TestHost::Midi> flood;
         for (int e = 0; e < 4096; ++e) {
             const unsigned char n = static_cast<unsigned char>(36 + e % 92);
             flood.push_back({static_cast<unsigned char>((e % 3 == 2 ? 0x80 : 0x90) | (e % 16)), n,
                              static_cast<unsigned char>(1 + e % 127), e % 512});
             if (e % 7 == 0) flood.push_back({0xB0, static_cast<unsigned char>(e % 128), 99, 0});
         }
         h.sendMidi(flood);
         play(h, 512);
         play(h, 512);
     }},
    {"SysExAndOtherEventTypes",
     [](TestHost& h) {
         h.start();
         // A SysEx event's layout differs from a MIDI event's: its dump pointer sits where a MIDI
         // event's bytes are, so it must never be read as MIDI.
         struct SysEx {
             VstInt32 type, byteSize, deltaFrames, flags, dumpBytes;
             VstIntPtr reserved1;
             char* dump;
             VstIntPtr reserved2;
         };
         char bytes[] = {char(0xF0), 0x7E, 0x7F, 0x09, 0x01, char(0xF7)};
         SysEx sysex{vst2::kVstSysExType, sizeof(SysEx), 0, 0, sizeof(bytes), 0, bytes, 0};
         vst2::VstEvent odd{};
         odd.type = 99;
         std::memset(odd.data, 0x90, sizeof(odd.data));
         vst2::VstEvents list{};
         list.numEvents = 2;
         list.events[0] = reinterpret_cast<vst2::VstEvent*>(&sysex);
         list.events[1] = &odd;
         EXPECT_EQ(h.dispatch(vst2::effProcessEvents, 0, 0, &list), 1);
         play(h, 256);
         EXPECT_LT(measure(h).peak, 1e-6f);
     }},
    {"TempoZeroNegativeNaNInfiniteAndHuge",
     [](TestHost& h) {
         h.start();
         tempoSensitiveSound(h);
         for (double tempo : {0.0, -120.0, kNaNd, kInfd, -kInfd, 1e300, 1e-300, 5e-324}) {
             timeInfo(h, tempo, 0.0);
             allNotes(h);
             play(h, 512);
         }
     }},
    {"SongPositionNaNNegativeAndHuge",
     [](TestHost& h) {
         h.start();
         tempoSensitiveSound(h);
         for (double ppq : {kNaNd, -1e9, 1e300, -kInfd, kInfd, 1e18, -0.5}) {
             timeInfo(h, 120.0, ppq);
             allNotes(h);
             play(h, 512);
             h.timeInfo.ppqPos = ppq;
             play(h, 512);
         }
         h.giveTimeInfo = false;
         play(h, 512);
     }},
    {"OfflineProgramChangesWhileNotesSound",
     [](TestHost& h) {
         h.start();
         h.processLevel = vst2::kVstProcessLevelOffline;
         for (int p = 0; p < 16; ++p) {
             allNotes(h);
             h.sendMidi({{0xC0, static_cast<unsigned char>(p), 0, 0}});
             play(h, 64);
         }
     }},
    {"NumberOfVoicesAtItsEnds",
     [](TestHost& h) {
         h.start();
         for (float v : {0.0f, 1.0f, 0.02f, 0.5f}) {
             h.setParameter(kNumberOfVoices, v);
             allNotes(h);
             play(h, 300);
         }
     }},
};

class Hostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, OutputsStayFiniteAndBounded) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    scriptLevel = Level();
    GetParam().script(host);
    EXPECT_TRUE(scriptLevel.finite);
    EXPECT_LT(scriptLevel.peak, kPeakBound);
    // Whatever came before, the instance plays on: make sure it is started and play.
    host.start(48000.0f, 256);
    host.timeInfo.tempo = 120.0;
    host.timeInfo.ppqPos = 0.0;
    host.giveTimeInfo = true;
    allNotes(host);
    const Level level = renderFor(host, 48000, 256);
    EXPECT_TRUE(level.finite);
    EXPECT_LT(level.peak, kPeakBound);
    EXPECT_GT(level.peak, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Hostile, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings at the ends of their ranges, alone and together, at the lowest, a common and the
// highest rate: the output stays finite and bounded, and once the notes and the delay tails have
// ended the outputs settle to exact silence, without lingering denormals.
struct ExtremeCase {
    const char* name;
    std::function<void(TestHost&)> set;
    bool tailEnds;  // a feedback of +-1 may keep the delay ringing for good
};

const ExtremeCase kExtremeCases[] = {
    {"AllZero", [](TestHost& h) { setAll(h, 0.0f); }, true},
    {"AllOne", [](TestHost& h) { setAll(h, 1.0f); }, false},
    {"AllOneFeedbackOff",
     [](TestHost& h) {
         setAll(h, 1.0f);
         h.setParameter(kDelay1 + kDelayFeedback, 0.5f);
         h.setParameter(kDelay1 + 12 + kDelayFeedback, 0.5f);
     },
     true},
    {"ResonanceOneEveryFilterTypeAndCutoffEnd",
     [](TestHost& h) {
         for (int s = 0; s < 24; ++s) {
             h.setParameter(87 * s + kFilterType, (s % 6) / 5.0f);
             h.setParameter(87 * s + kCutoff, s < 12 ? 0.0f : 1.0f);
             h.setParameter(87 * s + kResonance, 1.0f);
             h.setParameter(87 * s + kDrive, 1.0f);
         }
     },
     true},
    {"FullFmAndDrive",
     [](TestHost& h) {
         for (int s = 0; s < 24; ++s) {
             h.setParameter(87 * s + kOsc1Shape, (s % 9) / 8.0f);
             h.setParameter(87 * s + kOsc1Fm, 1.0f);
             h.setParameter(87 * s + kOsc2Level, 1.0f);
             h.setParameter(87 * s + kDrive, 1.0f);
         }
     },
     true},
    {"FeedbackPlusOne",
     [](TestHost& h) {
         h.setParameter(kDelayMix, 1.0f);
         h.setParameter(kDelay1 + kDelayFeedback, 1.0f);
     },
     false},
    {"FeedbackMinusOne",
     [](TestHost& h) {
         h.setParameter(kDelayMix, 1.0f);
         h.setParameter(kDelay1 + kDelayFeedback, 0.0f);
     },
     false},
    {"EverySyncValue",
     [](TestHost& h) {
         for (int s = 0; s < 24; ++s) {
             h.setParameter(87 * s + kFilterModSync, s / 23.0f);
             h.setParameter(87 * s + kFilterModDepth, 1.0f);
             h.setParameter(87 * s + kDelayMix, 1.0f);
         }
         h.setParameter(kDelay1 + kDelaySync, 1.0f);
         h.setParameter(kDelay1 + 12 + kDelaySync, 0.55f);
     },
     true},
};

class Extreme : public ::testing::TestWithParam<std::tuple<ExtremeCase, float>> {};

TEST_P(Extreme, FiniteBoundedAndSettlesToSilence) {
    const auto& [c, rate] = GetParam();
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.start(rate, 512);
    c.set(host);
    // Short notes so that the voices end within the settling time.
    for (int s = 0; s < 24; ++s) host.setParameter(87 * s + kEnv2Decay, 0.2f);
    for (int hit = 0; hit < 4; ++hit) {
        allNotes(host, 100 * hit);
        const Level level = renderFor(host, static_cast<int>(rate / 4), 512);
        ASSERT_TRUE(level.finite) << c.name << " hit " << hit;
        EXPECT_LT(level.peak, kPeakBound) << c.name;
    }
    const Level ringing = renderFor(host, static_cast<int>(rate * 20), 512);
    EXPECT_TRUE(ringing.finite) << c.name;
    EXPECT_LT(ringing.peak, kPeakBound) << c.name;
    if (!c.tailEnds) return;
    renderFor(host, 512, 512);
    for (const auto& o : host.outputs) {
        for (float x : o) {
            ASSERT_EQ(std::fpclassify(x) == FP_SUBNORMAL, false) << c.name;
            ASSERT_LT(std::fabs(x), 1e-6f) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Extreme,
                         ::testing::Combine(::testing::ValuesIn(kExtremeCases),
                                            ::testing::Values(8000.0f, 44100.0f, 384000.0f)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

// Every block size at every rate: finite, bounded, and the default sound at its pitch.
class RateAndBlock : public ::testing::TestWithParam<std::tuple<float, VstInt32>> {};

TEST_P(RateAndBlock, DefaultSoundPlaysMiddleC) {
    const auto [rate, block] = GetParam();
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.start(rate, block);
    const double frequency = defaultPitch(host, rate, block);
    EXPECT_NEAR(frequency, 261.63, 261.63 * 0.003) << rate << " Hz, block " << block;
    const Level level = measure(host);
    EXPECT_TRUE(level.finite);
    allNotes(host);
    const Level all = renderFor(host, static_cast<int>(rate / 2), block);
    EXPECT_TRUE(all.finite);
    EXPECT_LT(all.peak, kPeakBound);
}

INSTANTIATE_TEST_SUITE_P(Matrix, RateAndBlock,
                         ::testing::Combine(::testing::Values(8000.0f, 22050.0f, 44100.0f, 48000.0f,
                                                              96000.0f, 192000.0f, 384000.0f),
                                            ::testing::Values(1, 2, 3, 17, 64, 511, 4096, 16384)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                    "Hz_" + std::to_string(std::get<1>(info.param));
                         });

// Instances at different rates share the process-wide tables: each keeps its own pitch while the
// others start, render and change rate in between its blocks.
TEST(Instances, RatesDoNotDisturbEachOther) {
    const float rates[] = {44100.0f, 96000.0f, 8000.0f, 44100.0f};
    std::vector<std::unique_ptr<TestHost>> hosts;
    for (float rate : rates) {
        hosts.push_back(std::make_unique<TestHost>());
        ASSERT_NE(hosts.back()->load(), nullptr);
        hosts.back()->start(rate, 128);
        note(*hosts.back(), 36);
    }
    std::vector<std::vector<float>> recorded(hosts.size());
    for (int block = 0; block < 200; ++block) {
        for (size_t i = 0; i < hosts.size(); ++i) {
            TestHost& h = *hosts[i];
            h.render(static_cast<VstInt32>(128 * rates[i] / 44100.0f));
            recorded[i].insert(recorded[i].end(), h.outputs[0].begin(), h.outputs[0].end());
        }
        // A fifth instance keeps being built at yet another rate.
        if (block % 50 == 0) {
            TestHost other;
            ASSERT_NE(other.load(), nullptr);
            other.start(192000.0f + block, 64);
            note(other, 36);
            other.render(64);
        }
    }
    for (size_t i = 0; i < hosts.size(); ++i) {
        const std::vector<float>& x = recorded[i];
        const size_t from = static_cast<size_t>(0.005 * rates[i]);
        const size_t to = static_cast<size_t>(0.105 * rates[i]);
        const double f =
            zeroCrossingFrequency(std::vector<float>(x.begin() + from, x.begin() + to), rates[i]);
        EXPECT_NEAR(f, 261.63, 261.63 * 0.003) << "instance " << i << " at " << rates[i];
    }
}

// 32 instances created, run and destroyed in a random order.
TEST(Instances, ThirtyTwoInRandomOrder) {
    std::mt19937 random(2026);
    std::vector<std::unique_ptr<TestHost>> live;
    const float rates[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 384000.0f};
    int created = 0;
    while (created < 32 || !live.empty()) {
        const unsigned action = random() % 4;
        if (action == 0 && created < 32) {
            live.push_back(std::make_unique<TestHost>());
            ASSERT_NE(live.back()->load(), nullptr);
            live.back()->start(rates[random() % 7], 1 + random() % 600);
            ++created;
        } else if (action == 1 && !live.empty()) {
            live.erase(live.begin() + random() % live.size());
        } else if (!live.empty()) {
            TestHost& h = *live[random() % live.size()];
            allNotes(h, random() % 32);
            h.render(32 + random() % 700);
            const Level level = measure(h);
            ASSERT_TRUE(level.finite);
            ASSERT_LT(level.peak, kPeakBound);
        }
    }
}

}  // namespace
}  // namespace drubel::test
