// Rendering through the instrument: timing of notes across block sizes, length and tail, the
// outputs that carry each sound, the stereo mix, and tempo-synced delay echoes that follow the
// song's tempo map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../host/soundmeasures.h"
#include "kits/presets.h"
#include "params/parameters.h"
#include "rendertest.h"

namespace drubel::render::test {
namespace {

constexpr double kRate = 48000;

std::string soundName(int kit, int sound) {
    std::string name;
    for (int c = 0; c < kNameLength; ++c) {
        const float v = factoryKit(kit).values[soundParamIndex(sound, kNameFirst + c)];
        const int code = int(std::lround(v * 255.0f));
        if (code == 0) break;
        name += char(code);
    }
    return name;
}

// Integrated loudness (LUFS) of the interleaved stereo stretch [from, to) seconds: 400 ms
// K-weighted blocks 100 ms apart, gated at -70 LUFS and 10 LU under their mean.
double integratedLoudness(const std::vector<float>& stereo, double rate, double from, double to) {
    drubel::test::Audio a;
    a.rate = rate;
    a.channels.assign(2, {});
    const auto first = size_t(from * rate), last = std::min(stereo.size() / 2, size_t(to * rate));
    for (size_t i = first; i < last; ++i) {
        a.channels[0].push_back(stereo[2 * i]);
        a.channels[1].push_back(stereo[2 * i + 1]);
    }
    return drubel::test::gatedLoudness(a);
}

// Controller 12 + offset on a sound's channel reaches that sound's parameter; channel 16 the
// delays. Offsets: Output 34, Delay Mix 38; Delay Sync 1, Delay Feedback 2.
Event routeTo(int channel, int outputStep) {
    return {0, {uint8_t(0xB0 | channel), 46, uint8_t(outputStep)}};
}

TEST(Render, NotesStartOnTheirSampleWhateverTheBlockSize) {
    // 96 ticks per quarter at 120 BPM: one tick is 250 samples; the note is at tick 50.
    const Bytes file = midiFile(0, 96, {track({{50, {0x90, 36, 100}}, {96, {0x80, 36, 0}}})});
    const int64_t noteSample = 50 * 250;
    const Render reference = renderSong(file, true, 512);
    const int64_t start = onset(reference.channels[0], 1e-4f);
    ASSERT_GE(start, noteSample);
    EXPECT_LE(start, noteSample + 2);
    EXPECT_GT(rms(reference.channels[0], 0.26, 0.36), 1e-3);
    for (int block : {1, 37, 4096}) {
        const Render r = renderSong(file, true, block);
        EXPECT_EQ(onset(r.channels[0], 1e-4f), start) << "block " << block;
        EXPECT_EQ(r.frames(), reference.frames()) << "block " << block;
    }
}

TEST(Render, LengthCoversTheSongAndATailThatEndsInSilenceOrAtTheCap) {
    // Two beats at 120 BPM, a note on the first; delay 1 echoes it every half second with
    // full feedback, so only the cap ends the tail (less the silence between two echoes).
    const Bytes ringing = midiFile(0, 96,
                                   {track({{0, {0xBF, 13, 4}},
                                           {0, {0xBF, 14, 127}},
                                           {0, {0xB0, 50, 127}},
                                           {0, {0x90, 36, 100}},
                                           {24, {0x80, 36, 0}},
                                           {168, {0xFF, 0x01, 1, 'x'}}})});
    const Bytes dry = midiFile(0, 96, {track({{0, {0x90, 36, 100}}, {192, {0x80, 36, 0}}})});
    const Render capped = renderSong(ringing, false, 512, kRate, 1.5);
    EXPECT_LE(capped.frames(), int64_t(kRate * (1.0 + 1.5)));
    EXPECT_GT(capped.frames(), int64_t(kRate * (1.0 + 1.0)));
    EXPECT_GT(rms(capped.channels[0], 2.0, 2.5), 1e-3);  // still ringing at the cap
    const Render ended = renderSong(dry, false, 512, kRate, 10.0);
    EXPECT_EQ(ended.frames(), int64_t(kRate * 1.0));  // silent at the end of the song

    // An echo that arrives after more than a second of silence still belongs to the tail:
    // delay 1 synced to a whole note (2 s at 120 BPM) without feedback, the song 0.5 s long.
    const Bytes lateEcho = midiFile(0, 96,
                                    {track({{0, {0xBF, 13, 1}},
                                            {0, {0xBF, 14, 64}},
                                            {0, {0xB0, 50, 64}},
                                            {0, {0x90, 36, 100}},
                                            {24, {0x80, 36, 0}},
                                            {72, {0xFF, 0x01, 1, 'x'}}})});
    const Render echoed = renderSong(lateEcho, false, 512, kRate, 10.0);
    EXPECT_LT(rms(echoed.channels[1], 0.5, 1.9), 1e-4);
    EXPECT_GT(rms(echoed.channels[1], 2.0, 2.1) + rms(echoed.channels[0], 2.0, 2.1), 1e-2);
    EXPECT_LT(echoed.frames(), int64_t(kRate * 3.0));
}

TEST(Render, StemsCarryEachSoundOnItsOutputAndTheMixSumsThem) {
    // Output steps: 0 pair 1-2, 1 pair 3-4, 2 to 5 the single outputs 5 to 8.
    struct Routing {
        int sound;  // 0-based; plays on note 36 + sound, channel = sound for the controller
        int step;
        std::vector<int> buses;
    };
    const Routing routings[] = {{0, 1, {2, 3}}, {1, 4, {6}}, {2, 0, {0, 1}}, {3, 2, {4}}};
    const Bytes file = midiFile(0, 96,
                                {track({routeTo(0, 1),
                                        routeTo(1, 4),
                                        routeTo(2, 0),
                                        routeTo(3, 2),
                                        {0, {0x90, 36, 100}},
                                        {96, {0x90, 37, 100}},
                                        {96, {0x90, 38, 100}},
                                        {96, {0x90, 39, 100}},
                                        {96, {0xFF, 0x01, 1, 'x'}}})});
    const Render stems = renderSong(file, true);
    ASSERT_EQ(stems.channels.size(), 8u);
    for (const Routing& r : routings) {
        const double from = 0.5 * r.sound + 0.01;
        const double to = from + 0.2;
        for (int bus = 0; bus < 8; ++bus) {
            const bool carries = std::find(r.buses.begin(), r.buses.end(), bus) != r.buses.end();
            const double level = rms(stems.channels[bus], from, to);
            if (carries) {
                EXPECT_GT(level, 1e-2) << "sound " << r.sound + 1 << " bus " << bus;
            } else {
                EXPECT_LT(level, 1e-4) << "sound " << r.sound + 1 << " bus " << bus;
            }
        }
    }
    const Render mix = renderSong(file, false);
    ASSERT_EQ(mix.frames(), stems.frames());
    for (int64_t i = 0; i < mix.frames(); i += 7) {
        const auto& s = stems.channels;
        const float centre = kCentreGain * (s[4][i] + s[5][i] + s[6][i] + s[7][i]);
        ASSERT_NEAR(mix.channels[0][i], s[0][i] + s[2][i] + centre, 1e-6f) << i;
        ASSERT_NEAR(mix.channels[1][i], s[1][i] + s[3][i] + centre, 1e-6f) << i;
    }
}

TEST(Render, SyncedDelayEchoFollowsTheTempoMap) {
    // Delay 1 synced to a quarter note with no feedback, sound 1 half into it. A tempo
    // change before the hit moves the echo with it.
    struct Case {
        double firstBpm;
        double secondBpm;  // from beat 1 on
        int hitTick;
        double echoSeconds;  // when the echo starts
    };
    const Case cases[] = {
        {100, 100, 0, 0.6},
        {150, 150, 0, 0.4},
        {120, 60, 96, 0.5 + 1.0},
    };
    for (const Case& c : cases) {
        const Bytes file = midiFile(0, 96,
                                    {track({tempo(0, c.firstBpm),
                                            {0, {0xBF, 13, 4}},
                                            {0, {0xBF, 14, 64}},
                                            {0, {0xB0, 50, 64}},
                                            {uint32_t(c.hitTick), {0x90, 36, 100}},
                                            {0, tempo(0, c.secondBpm).bytes},
                                            {24, {0x80, 36, 0}},
                                            {360, {0xFF, 0x01, 1, 'x'}}})});
        const Render r = renderSong(file, true);
        const double hit = c.hitTick == 0 ? 0.0 : 0.5;
        const int64_t dry = onset(r.channels[1], 1e-3f);
        EXPECT_NEAR(dry / kRate, hit, 0.002) << c.firstBpm;
        // The dry sound has died away after 0.2 s; the next sound on the pair is the echo.
        const auto after = int64_t((hit + 0.2) * kRate);
        const int64_t left = onset(r.channels[0], 1e-3f, after);
        const int64_t right = onset(r.channels[1], 1e-3f, after);
        const int64_t echo = std::min(left < 0 ? INT64_MAX : left, right < 0 ? INT64_MAX : right);
        EXPECT_NEAR(echo / kRate, c.echoSeconds, 0.003) << c.firstBpm << " -> " << c.secondBpm;
    }
}

TEST(Render, DemoPlaysEveryFactoryKitInTurn) {
    const Performance demo = demoPerformance(kRate, true);
    ASSERT_EQ(demo.kitChanges.size(), 8u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(demo.kitChanges[k].factoryKit, k);
        EXPECT_EQ(demo.kitChanges[k].sample, int64_t(k * 4 * kRate));
    }
    EXPECT_EQ(demo.endSample, int64_t(32 * kRate));
    PluginHost host;
    std::string error;
    ASSERT_TRUE(host.open(float(kRate), 512, error)) << error;
    MemorySink sink;
    RenderResult result;
    ASSERT_TRUE(renderPerformance(host, demo, RenderSettings{}, sink, result, error)) << error;
    EXPECT_GE(result.frames, demo.endSample);
    EXPECT_GT(result.peak, 0.1f);
    EXPECT_LE(result.peak, 2.0f);
    std::vector<float> left;
    for (size_t i = 0; i < sink.samples.size(); i += 2) left.push_back(sink.samples[i]);
    for (int k = 0; k < 8; ++k) EXPECT_GT(rms(left, 4.0 * k, 4.0 * k + 4), 1e-2) << "kit " << k;
    EXPECT_EQ(host.programName(), "Ambient Kit");

    // A mixed demo: no kit's section stands out by more than 3 LU, the mix keeps 0.3 dB of
    // headroom (by its levels, not by a limiter) and the line plays only melodic sounds.
    std::printf("demo peak %.2f dBFS\n", 20 * std::log10(result.peak));
    EXPECT_LE(20 * std::log10(result.peak), -0.3);
    std::vector<double> sections;
    for (int k = 0; k < 8; ++k) {
        sections.push_back(integratedLoudness(sink.samples, kRate, 4.0 * k, 4.0 * k + 4));
    }
    std::vector<double> sorted = sections;
    std::sort(sorted.begin(), sorted.end());
    const double median = 0.5 * (sorted[3] + sorted[4]);
    for (int k = 0; k < 8; ++k) {
        float peak = 0;
        for (size_t i = size_t(8 * k * kRate);
             i < std::min(sink.samples.size(), size_t(8 * (k + 1) * kRate)); ++i) {
            peak = std::max(peak, std::fabs(sink.samples[i]));
        }
        std::printf("demo section %d (%s): %.1f LUFS, peak %.1f dBFS\n", k + 1, factoryKit(k).name,
                    sections[k], 20 * std::log10(peak));
        EXPECT_NEAR(sections[k], median, 3.0) << factoryKit(k).name;
    }
    const char* const melodic[] = {"FM Bass",     "Reso Bass", "Sine Bass", "Fat PWM Bass",
                                   "Analog Bass", "Bass",      "Grum Bass", "Durty Saw"};
    for (const TimedMessage& m : demo.messages) {
        if ((m.data[0] & 0xF0) != 0x90 || (m.data[0] & 0x0F) == 9) continue;
        const int kit = int(m.sample / (4 * kRate));
        const std::string name = soundName(kit, 12 + (m.data[0] & 0x0F));
        EXPECT_NE(std::find(std::begin(melodic), std::end(melodic), name), std::end(melodic))
            << factoryKit(kit).name << " plays its line on " << name;
    }
}

}  // namespace
}  // namespace drubel::render::test
