// MIDI input through the binary interface: which sound a note plays and where it sounds, note
// releases, exclusive groups, the controller map, wheel and bend, program changes, delay tails
// and faulty events.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "hostsignal.h"
#include "testhost.h"

namespace drubel::test {

namespace {

// Rows of a sound's parameters and indexes of the globals and delays.
constexpr int kBend = 0, kOsc1Shape = 1, kOsc1Pitch = 2, kCutoff = 31, kOutput = 42;
constexpr int kDelayMix = 46, kXorGroup = 47, kEnv2Decay = 57, kEnv2Release = 59;
constexpr int kEnv2Release24 = 59, kOpening = 86;
constexpr int kVoices = 2112, kDelay1 = 2088, kDelay2 = 2100;
constexpr int kBlock = 256;
constexpr double kRate = 44100.0;

int soundIndex(int sound, int row) {
    return 87 * sound + row;
}

// Normalised value of a stepped parameter's step.
float step(int value, int steps) {
    return static_cast<float>(value) / static_cast<float>(steps);
}

float voices(int n) {
    return step(n - 1, 63);
}

class Midi : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.load(), nullptr);
        host.start(static_cast<float>(kRate), kBlock);
    }

    void set(int sound, int row, float v) { host.setParameter(soundIndex(sound, row), v); }

    // A sine at the sound's own pitch that holds until it is released and then dies in about
    // 15 ms.
    void holding(int sound, int output = 0) {
        set(sound, kOsc1Shape, step(1, 8));
        set(sound, kEnv2Decay, 1.0f);
        set(sound, kEnv2Release, 0.05f);
        set(sound, kOutput, step(output, 5));
    }

    Buses play(int frames, const std::vector<TestHost::Midi>& midi = {}) {
        return renderFor(host, frames, kBlock, midi);
    }

    std::vector<float> allParameters() {
        std::vector<float> v(2118);
        for (int i = 0; i < 2118; ++i) v[i] = host.getParameter(i);
        return v;
    }

    TestHost host;
};

// The buses an "Output" setting feeds.
std::vector<int> busesOf(int output) {
    if (output == 0) return {0, 1};
    if (output == 1) return {2, 3};
    return {output + 2};
}

}  // namespace

// Each case routes only the expected sound to output 8, every other sound to 1-2.
TEST_F(Midi, NotesPlayTheMappedSound) {
    struct Case {
        unsigned char status, note;
        int sound;  // -1: ignored
    };
    const Case cases[] = {
        {0x90, 36, 0},  {0x9F, 36, 0},  {0x95, 47, 11}, {0x90, 59, 23},  {0x9C, 59, 23},
        {0x90, 60, 12}, {0x92, 64, 14}, {0x9B, 60, 23}, {0x9B, 127, 23}, {0x90, 35, -1},
        {0x90, 0, -1},  {0x9C, 64, -1}, {0x9F, 60, -1}, {0x9D, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << int(c.status) << " note " << int(c.note));
        TestHost fresh;
        ASSERT_NE(fresh.load(), nullptr);
        fresh.start(static_cast<float>(kRate), kBlock);
        for (int s = 0; s < 24; ++s) {
            fresh.setParameter(soundIndex(s, kOutput), step(s == c.sound ? 5 : 0, 5));
        }
        const Buses out = renderFor(fresh, 4096, kBlock, {{c.status, c.note, 100, 0}});
        if (c.sound >= 0) {
            EXPECT_GT(level(out[7]), kSounding);
            EXPECT_LT(level(out[0]), kSilent);
        } else {
            for (const auto& bus : out) EXPECT_LT(level(bus), kSilent);
        }
    }
}

TEST_F(Midi, OutputSettingChoosesTheBuses) {
    for (int output = 0; output < 6; ++output) {
        SCOPED_TRACE(output);
        set(3, kOutput, step(output, 5));
        set(3, kDelayMix, 1.0f);  // single outputs feed no delay whatever the mix says
        const Buses out = play(8192, {{0x90, 39, 127, 0}});
        const std::vector<int> fed = busesOf(output);
        for (int b = 0; b < 8; ++b) {
            const bool expected = std::find(fed.begin(), fed.end(), b) != fed.end();
            if (expected) {
                EXPECT_GT(level(out[b]), kSounding) << b;
            } else {
                EXPECT_LT(level(out[b]), kSilent) << b;
            }
        }
        play(30000);  // the note and its echo die away before the next case
    }
}

// From note 60 on, channels 1 to 12 play sounds 13 to 24 one semitone per key; notes 36 to 59
// play at the sound's own pitch on every channel.
TEST_F(Midi, ChromaticNotesFollowTheKey) {
    const double ownPitch = 440.0 * std::pow(2.0, -9.0 / 12.0);  // Osc 1 Pitch default: C4
    struct Case {
        unsigned char status, note;
        int sound;
        int semitones;
    };
    const Case cases[] = {
        {0x90, 60, 12, 0},  {0x90, 61, 12, 1}, {0x92, 64, 14, 4},
        {0x9B, 72, 23, 12}, {0x90, 48, 12, 0}, {0x9B, 59, 23, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "note " << int(c.note));
        holding(c.sound);
        const Buses out = play(8192, {{c.status, c.note, 100, 0}});
        const double expected = ownPitch * std::pow(2.0, c.semitones / 12.0);
        EXPECT_NEAR(frequency(out[0], 2048, 8192, kRate) / expected, 1.0, 2e-3);
        play(4096, {{static_cast<unsigned char>(c.status - 0x10), c.note, 0, 0}});
    }
}

// Velocity is the data byte's lower seven bits over 127; with full velocity response softer
// notes play softer, and a byte with the top bit set plays exactly as its lower bits.
TEST_F(Midi, VelocityScalesTheNote) {
    auto hit = [](unsigned char velocity) {
        TestHost fresh;
        fresh.load();
        fresh.start(static_cast<float>(kRate), kBlock);
        fresh.setParameter(soundIndex(0, 44), 1.0f);  // Amp Velocity
        return renderFor(fresh, 4096, kBlock, {{0x90, 36, velocity, 0}})[0];
    };
    const std::vector<float> loud = hit(127), mid = hit(64), soft = hit(16);
    EXPECT_GT(level(loud), 1.5 * level(mid));
    EXPECT_GT(level(mid), 1.5 * level(soft));
    EXPECT_GT(level(soft), kSounding);
    EXPECT_EQ(hit(0x80 | 64), mid);
}

// Pitch bend detunes sounds 13 to 24 by up to 12 semitones, also a note already sounding.
TEST_F(Midi, PitchBendDetunesTheChannelsSound) {
    const double ownPitch = 440.0 * std::pow(2.0, -9.0 / 12.0);
    struct Case {
        unsigned char lsb, msb;
        float value;
        double semitones;
    };
    const Case cases[] = {
        {0, 64, 0.5f, 0.0},
        {127, 127, 1.0f, 12.0},
        {0, 127, 1.0f, 12.0},
        {0, 0, 0.0f, -12.0},
        {0, 96, 0.75f, 6.0},
        {0x80 | 0, 0x80 | 96, 0.75f, 6.0},
        {127, 126, 16255.0f / 16384, 12.0 * (2 * 16255.0 / 16384 - 1)},
    };
    holding(14);
    play(512, {{0x92, 60, 100, 0}});  // sound 15, channel 3
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bend " << int(c.msb) << " " << int(c.lsb));
        const Buses out = play(8192, {{0xE2, c.lsb, c.msb, 0}});
        EXPECT_FLOAT_EQ(host.getParameter(soundIndex(14, kBend)), c.value);
        const double expected = ownPitch * std::pow(2.0, c.semitones / 12.0);
        EXPECT_NEAR(frequency(out[0], 1024, 8192, kRate) / expected, 1.0, 2e-3);
    }
    // Channels 13 to 16 carry no bend; the kit never stores one.
    const std::vector<float> before = allParameters();
    host.sendMidi({{0xEC, 0, 0, 0}, {0xEF, 0, 0, 0}});
    EXPECT_EQ(allParameters(), before);
    host.dispatch(vst2::effCopyProgram, 4);
    host.dispatch(vst2::effSetProgram, 0, 4);
    EXPECT_FLOAT_EQ(host.getParameter(soundIndex(14, kBend)), 0.5f);
}

// A note-off, or a note-on of velocity 0, releases the voices of its sound and key offset,
// however many overlapping hits of it there are; other keys of the sound keep sounding.
TEST_F(Midi, NoteOffsReachTheirVoices) {
    struct Case {
        const char* name;
        std::vector<TestHost::Midi> on;
        TestHost::Midi off;
        bool released;
    };
    const Case cases[] = {
        {"note-off", {{0x90, 40, 100, 0}}, {0x80, 40, 64, 10}, true},
        {"velocity 0", {{0x90, 40, 100, 0}}, {0x90, 40, 0, 10}, true},
        {"other channel", {{0x90, 40, 100, 0}}, {0x8F, 40, 0, 10}, true},
        {"velocity byte 128", {{0x90, 40, 100, 0}}, {0x90, 40, 0x80, 10}, true},
        {"three hits",
         {{0x90, 40, 100, 0}, {0x90, 40, 90, 5}, {0x90, 40, 80, 9}},
         {0x80, 40, 0, 20},
         true},
        {"other key", {{0x90, 60, 100, 0}}, {0x80, 61, 0, 10}, false},
        {"other sound", {{0x90, 40, 100, 0}}, {0x80, 41, 0, 10}, false},
        {"chromatic key", {{0x90, 62, 100, 0}, {0x90, 64, 100, 3}}, {0x80, 62, 0, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost fresh;
        ASSERT_NE(fresh.load(), nullptr);
        fresh.start(static_cast<float>(kRate), kBlock);
        for (int s : {4, 5, 12}) {
            fresh.setParameter(soundIndex(s, kOsc1Shape), step(1, 8));
            fresh.setParameter(soundIndex(s, kEnv2Decay), 1.0f);
            fresh.setParameter(soundIndex(s, kEnv2Release), 0.05f);
        }
        renderFor(fresh, 2048, kBlock, c.on);
        const Buses out = renderFor(fresh, 8192, kBlock, {c.off});
        if (c.released) {
            EXPECT_LT(level(out[0], 4096, 8192), kSilent);
        } else {
            EXPECT_GT(level(out[0], 4096, 8192), kSounding);
        }
    }
}

// All notes off and the other channel mode controllers release every voice of the channel's two
// sounds; channels 13 to 16 have no sounds of their own.
TEST_F(Midi, ChannelModeControllersReleaseTheChannel) {
    struct Case {
        unsigned char status, controller;
        bool released;
    };
    const Case cases[] = {
        {0xB1, 123, true},  {0xB1, 120, true},  {0xB1, 127, true},  {0xB1, 119, false},
        {0xBD, 123, false}, {0xB0, 123, false}, {0xB3, 121, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.status) << " " << int(c.controller));
        TestHost fresh;
        ASSERT_NE(fresh.load(), nullptr);
        fresh.start(static_cast<float>(kRate), kBlock);
        // Sounds 2 and 14 (channel 2) on outputs 5 and 6, sound 3 on output 7.
        const int outputOf[] = {2, 3, 4};
        const int soundOf[] = {1, 13, 2};
        for (int i = 0; i < 3; ++i) {
            const int s = soundOf[i];
            fresh.setParameter(soundIndex(s, kOsc1Shape), step(1, 8));
            fresh.setParameter(soundIndex(s, kEnv2Decay), 1.0f);
            fresh.setParameter(soundIndex(s, kEnv2Release), 0.05f);
            fresh.setParameter(soundIndex(s, kOutput), step(outputOf[i], 5));
        }
        renderFor(fresh, 1024, kBlock,
                  {{0x90, 37, 100, 0}, {0x91, 62, 100, 0}, {0x91, 60, 100, 0}, {0x90, 38, 90, 0}});
        const Buses out = renderFor(fresh, 8192, kBlock, {{c.status, c.controller, 0, 0}});
        const double left = level(out[4], 4096, 8192);
        const double right = level(out[5], 4096, 8192);
        if (c.released) {
            EXPECT_LT(left, kSilent);
            EXPECT_LT(right, kSilent);
        } else {
            EXPECT_GT(left, kSounding);
            EXPECT_GT(right, kSounding);
        }
        EXPECT_GT(level(out[6], 4096, 8192), kSounding);
    }
}

// The fixed controller map: channel n carries sound n on 12 to 59 and sound n + 12 on 72 to
// 119, channel 16 the delays. Continuous values arrive as (value - 1) / 126, stepped ones as the
// step number, limited to the last step.
TEST_F(Midi, ControllerMapSetsTheParameters) {
    struct Case {
        unsigned char status, controller, value;
        int index;
        float expected;
    };
    const Case cases[] = {
        {0xB0, 13, 5, soundIndex(0, kOsc1Pitch), 4.0f / 126},
        {0xB0, 13, 0, soundIndex(0, kOsc1Pitch), 0.0f},
        {0xB0, 13, 1, soundIndex(0, kOsc1Pitch), 0.0f},
        {0xB0, 13, 127, soundIndex(0, kOsc1Pitch), 1.0f},
        {0xB0, 13, 0x80 | 5, soundIndex(0, kOsc1Pitch), 4.0f / 126},
        {0xB0, 12, 9, soundIndex(0, kOsc1Shape), 1.0f},
        {0xB0, 12, 3, soundIndex(0, kOsc1Shape), 3.0f / 8},
        {0xB0, 12, 127, soundIndex(0, kOsc1Shape), 1.0f},
        {0xB0, 73, 64, soundIndex(12, kOsc1Pitch), 63.0f / 126},
        {0xBB, 12 + 15, 127, soundIndex(11, 20), 1.0f},  // Crack Length: 50 steps
        {0xBB, 12 + 15, 25, soundIndex(11, 20), 0.5f},   //
        {0xBB, 72 + 47, 127, soundIndex(23, kEnv2Release24), 1.0f},
        {0xB4, 12 + 34, 3, soundIndex(4, kOutput), 0.6f},        // Output step 3
        {0xB4, 12 + 39, 2, soundIndex(4, kXorGroup), 2.0f / 3},  // XOR Group step 2
        {0xBF, 12, 127, kDelay1, 1.0f},
        {0xBF, 13, 11, kDelay1 + 1, 11.0f / 21},  // Delay Sync step 11
        {0xBF, 19, 127, kDelay1 + 7, 1.0f},
        {0xBF, 72, 64, kDelay2, 63.0f / 126},
        {0xBF, 79, 0, kDelay2 + 7, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.status) << " cc " << int(c.controller) << " = " << int(c.value));
        host.setParameter(c.index, 0.3f);
        host.sendMidi({{c.status, c.controller, c.value, 0}});
        EXPECT_FLOAT_EQ(host.getParameter(c.index), c.expected);
    }
}

TEST_F(Midi, ControllersWithoutAnEntryChangeNothing) {
    const std::vector<float> before = allParameters();
    host.sendMidi({{0xB0, 32, 100, 0},
                   {0xB0, 92, 100, 0},
                   {0xB0, 11, 100, 0},
                   {0xB0, 60, 100, 0},
                   {0xB0, 71, 100, 0},
                   {0xBF, 20, 100, 0},
                   {0xBF, 80, 100, 0},
                   {0xBF, 1, 100, 0},
                   {0xBC, 12, 100, 0},
                   {0xBD, 1, 100, 0},
                   {0xBE, 50, 100, 0}});
    EXPECT_EQ(allParameters(), before);
}

// The wheel opens the filter of the channel's upper sound from its stored cutoff toward the top;
// the kit keeps the stored cutoff.
TEST_F(Midi, ModulationWheelOpensTheFilter) {
    const int cutoff = soundIndex(12, kCutoff);
    host.setParameter(cutoff, 0.25f);
    struct Case {
        unsigned char value;
        float expected;
    };
    const Case cases[] = {{127, 1.0f}, {0, 0.25f}, {1, 0.25f}, {64, 0.25f + 0.75f * 63 / 126}};
    for (const Case& c : cases) {
        host.sendMidi({{0xB0, 1, c.value, 0}});
        EXPECT_NEAR(host.getParameter(cutoff), c.expected, 1e-6) << int(c.value);
    }
    host.sendMidi({{0xBC, 1, 127, 0}});  // channel 13: no sound of its own
    EXPECT_NEAR(host.getParameter(cutoff), 0.25f + 0.75f * 63 / 126, 1e-6);

    // Measured: a closed low-pass silences a held tone, the wheel brings it back.
    holding(12);
    host.setParameter(cutoff, 0.0f);
    host.sendMidi({{0xB0, 1, 0, 0}});
    const Buses closed = play(8192, {{0x90, 60, 100, 0}});
    const Buses open = play(8192, {{0xB0, 1, 127, 0}});
    EXPECT_GT(level(open[0], 4096, 8192), 20 * level(closed[0], 4096, 8192));
    host.dispatch(vst2::effCopyProgram, 2);
    host.dispatch(vst2::effSetProgram, 0, 2);
    EXPECT_FLOAT_EQ(host.getParameter(cutoff), 0.0f);
    EXPECT_FLOAT_EQ(host.getParameter(soundIndex(12, kOpening)), 0.0f);
}

// Members of one exclusive group cut each other at the new note's start; other groups and
// ungrouped sounds do not.
TEST_F(Midi, ExclusiveGroupsCutEachOther) {
    struct Case {
        int groupA, groupB;
        bool cut;
    };
    const Case cases[] = {{1, 1, true},  {2, 2, true},  {3, 3, true},
                          {1, 2, false}, {0, 0, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.groupA << " " << c.groupB);
        TestHost fresh;
        ASSERT_NE(fresh.load(), nullptr);
        fresh.start(static_cast<float>(kRate), kBlock);
        const int sounds[2] = {6, 10};  // hihat closed and open in most kits
        const int groups[2] = {c.groupA, c.groupB};
        for (int i = 0; i < 2; ++i) {
            fresh.setParameter(soundIndex(sounds[i], kOsc1Shape), step(1, 8));
            fresh.setParameter(soundIndex(sounds[i], kEnv2Decay), 1.0f);
            fresh.setParameter(soundIndex(sounds[i], kEnv2Release), 0.05f);
            fresh.setParameter(soundIndex(sounds[i], kOutput), step(2 + i, 5));
            fresh.setParameter(soundIndex(sounds[i], kXorGroup), step(groups[i], 3));
        }
        renderFor(fresh, 1024, kBlock, {{0x90, 42, 100, 0}});
        const Buses out = renderFor(fresh, 4096, kBlock, {{0x90, 46, 100, 100}});
        const double a = level(out[4], 2048, 4096);
        if (c.cut) {
            // Cut at the start offset: the old tone sounds up to it and not after.
            EXPECT_GT(level(out[4], 0, 100), kSounding);
            EXPECT_LT(a, kSilent);
        } else {
            EXPECT_GT(a, kSounding);
        }
        EXPECT_GT(level(out[5], 2048, 4096), kSounding);
    }
}

// With 24 voices, group g owns voice 24 - g: lowering Number of Voices below it freezes the
// group's note, while the lower group voices go on.
TEST_F(Midi, GroupVoicesSitAtTheTopOfThePool) {
    for (int g = 1; g <= 3; ++g) {
        holding(g, 2 + g);
        set(g, kXorGroup, step(g, 3));
    }
    play(1024, {{0x90, 37, 100, 0}, {0x90, 38, 100, 0}, {0x90, 39, 100, 0}});
    struct Case {
        int voices;
        bool sounding[3];  // groups 1, 2, 3
    };
    const Case cases[] = {{24, {true, true, true}},
                          {23, {false, true, true}},
                          {22, {false, false, true}},
                          {21, {false, false, false}},
                          {24, {true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voices);
        host.setParameter(kVoices, voices(c.voices));
        const Buses out = play(2048);
        for (int g = 1; g <= 3; ++g) {
            // A frozen voice stops at once; the output stages settle within the first block.
            if (c.sounding[g - 1]) {
                EXPECT_GT(level(out[4 + g], 256, 2048), kSounding) << g;
            } else {
                EXPECT_LT(level(out[4 + g], 256, 2048), kSilent) << g;
            }
        }
    }
}

// With fewer voices than the group number a grouped note still plays, on a voice of the pool,
// and notes keep working afterwards.
TEST_F(Midi, SmallPoolsStillPlayGroupedNotes) {
    for (int n = 1; n <= 4; ++n) {
        for (int g = 0; g <= 3; ++g) {
            SCOPED_TRACE(testing::Message() << n << " voices, group " << g);
            host.setParameter(kVoices, voices(n));
            set(0, kXorGroup, step(g, 3));
            const Buses out = play(2048, {{0x90, 36, 100, 0}});
            EXPECT_GT(level(out[0]), kSounding);
            play(30000);
        }
    }
}

// Ungrouped notes share the pool below the group voices: 21 held notes with 24 voices all sound
// and survive lowering Number of Voices to 21.
TEST_F(Midi, UngroupedNotesUseThePoolBelowTheGroups) {
    for (int s = 0; s < 21; ++s) holding(s, s == 20 ? 5 : 2);
    std::vector<TestHost::Midi> notes;
    for (int s = 0; s < 21; ++s)
        notes.push_back({0x90, static_cast<unsigned char>(36 + s), 100, 0});
    play(1024, notes);
    const double all = level(play(2048)[4]);
    host.setParameter(kVoices, voices(21));
    const Buses out = play(2048);
    EXPECT_NEAR(level(out[4]) / all, 1.0, 0.02);
    EXPECT_GT(level(out[7]), kSounding);
    host.setParameter(kVoices, voices(20));  // freezes one of the 20 tones on output 5
    EXPECT_NEAR(level(play(2048)[4], 256, 2048) / all, 0.95, 0.02);
}

// Program changes wait for the host's idle call, unless the host renders offline.
TEST_F(Midi, ProgramChangesWaitForTheIdleCall) {
    for (int p = 0; p < 16; ++p) {
        host.dispatch(vst2::effSetProgram, 0, p);
        host.setParameter(soundIndex(0, kOsc1Pitch), static_cast<float>(p) / 16);
    }
    host.dispatch(vst2::effSetProgram, 0, 0);
    struct Case {
        std::vector<TestHost::Midi> changes;
        VstInt32 level;
        int before, after;  // program before and after the idle call
    };
    const Case cases[] = {
        {{{0xC0, 3, 0, 0}}, vst2::kVstProcessLevelRealtime, 0, 3},
        {{{0xC5, 7, 0, 0}}, vst2::kVstProcessLevelUser, 3, 7},
        {{{0xC0, 4, 0, 0}, {0xC0, 9, 0, 0}}, vst2::kVstProcessLevelRealtime, 7, 9},
        {{{0xC0, 20, 0, 0}}, vst2::kVstProcessLevelRealtime, 9, 9},
        {{{0xC0, 3, 0, 0}, {0xC0, 20, 0, 0}}, vst2::kVstProcessLevelRealtime, 9, 9},
        {{{0xC0, 0x80 | 2, 0, 0}}, vst2::kVstProcessLevelRealtime, 9, 2},
        {{{0xC0, 12, 0, 0}}, vst2::kVstProcessLevelOffline, 12, 12},
        {{{0xC0, 20, 0, 0}}, vst2::kVstProcessLevelOffline, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        host.processLevel = c.level;
        host.sendMidi(c.changes);
        play(512);
        EXPECT_EQ(host.dispatch(vst2::effGetProgram), c.before);
        EXPECT_FLOAT_EQ(host.getParameter(soundIndex(0, kOsc1Pitch)), c.before / 16.0f);
        host.dispatch(vst2::effIdle);
        EXPECT_EQ(host.dispatch(vst2::effGetProgram), c.after);
        EXPECT_FLOAT_EQ(host.getParameter(soundIndex(0, kOsc1Pitch)), c.after / 16.0f);
        host.dispatch(vst2::effIdle);  // nothing pending any more
        EXPECT_EQ(host.dispatch(vst2::effGetProgram), c.after);
    }
}

// A program that the host selects in between replaces a pending MIDI program change.
TEST_F(Midi, HostProgramSelectionDropsAPendingChange) {
    host.sendMidi({{0xC0, 5, 0, 0}});
    host.dispatch(vst2::effSetProgram, 0, 2);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 2);
    host.dispatch(vst2::effIdle);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 2);
}

// The delays ring on after the last voice has ended; a sound without delay send leaves silence.
TEST_F(Midi, DelayTailsOutliveTheVoices) {
    set(0, kOsc1Shape, step(1, 8));
    set(0, 51, 0.0f);                              // Env 1 Decay
    set(0, kEnv2Decay, 0.1f);                      // about 20 ms
    host.setParameter(kDelay1, std::sqrt(0.25f));  // 0.5 s
    host.setParameter(kDelay1 + 2, 0.75f);         // feedback 0.5
    for (float mix : {0.0f, 0.5f}) {
        SCOPED_TRACE(mix);
        set(0, kDelayMix, mix);
        const Buses out = play(66150, {{0x90, 36, 127, 0}});
        const double note = level(out[0], 0, 2205);
        EXPECT_GT(note, kSounding);
        EXPECT_LT(level(out[0], 11025, 22000), kSilent);  // the voice has ended
        const double echo1 = level(out[0], 22050, 24255);
        const double echo2 = level(out[0], 44100, 46305);
        if (mix > 0) {
            EXPECT_GT(echo1, kSounding);
            EXPECT_NEAR(echo2 / echo1, 0.5, 0.05);
            EXPECT_LT(level(out[0], 33075, 44000), kSilent);
        } else {
            EXPECT_LT(echo1, kSilent);
            EXPECT_LT(echo2, kSilent);
        }
        play(200000);
    }
}

// Starts land on their sample offset; offsets before the block count as its start, offsets past
// it as its last sample.
// A curve within a hair of the straight line over the longest decay: its stored multiplier
// rounds to 1, and the note still ends after its 16 seconds, as the straight line does.
TEST_F(Midi, NearLinearLongDecaysEnd) {
    constexpr int kEnv2Shape = 58;
    set(0, kOsc1Shape, step(1, 8));
    set(0, kEnv2Decay, 1.0f);
    set(0, kEnv2Shape, 0.33326f);  // curvature 0.99978
    const int decay = 16 * static_cast<int>(kRate);
    const Buses out = play(decay + 4 * static_cast<int>(kRate) / 10, {{0x90, 36, 100, 0}});
    EXPECT_GT(level(out[0], decay / 2, decay / 2 + 4096), kSounding);
    EXPECT_LT(level(out[0], decay + 4096, out[0].size()), kSilent);
}

TEST_F(Midi, EventOffsetsAreKeptInsideTheBlock) {
    struct Case {
        VstInt32 delta;
        long first;
    };
    const Case cases[] = {{0, 0},       {17, 17},   {255, 255},  {-1, 0},       {-100000, 0},
                          {INT_MIN, 0}, {256, 255}, {1000, 255}, {INT_MAX, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        TestHost fresh;
        ASSERT_NE(fresh.load(), nullptr);
        fresh.start(static_cast<float>(kRate), kBlock);
        fresh.setParameter(soundIndex(0, kOsc1Shape), step(2, 8));  // square: full level at once
        const Buses out = renderFor(fresh, 1024, kBlock, {{0x90, 36, 127, c.delta}});
        const long first = firstAbove(out[0], 1e-4);
        EXPECT_GE(first, c.first);
        EXPECT_LE(first, c.first + 2);
    }
}

// Faulty event contents are masked or ignored and never reach outside the plug-in's tables.
TEST_F(Midi, FaultyEventsAreMaskedOrIgnored) {
    const std::vector<float> before = allParameters();
    // Statuses that play or change nothing: polyphonic and channel pressure, system messages,
    // data bytes in place of a status.
    for (unsigned char status : {0xA0, 0xAF, 0xD0, 0xDF, 0xF0, 0xF8, 0xFF, 0x00, 0x24, 0x7F}) {
        SCOPED_TRACE(int(status));
        const Buses out = play(1024, {{status, 36, 127, 0}, {status, 127, 127, 0}});
        for (const auto& bus : out) EXPECT_LT(level(bus), kSilent);
    }
    EXPECT_EQ(allParameters(), before);

    // Data bytes with the top bit set count as their lower seven bits: note 36 here.
    const Buses masked = play(1024, {{0x90, 0x80 | 36, 0xFF, 0}});
    EXPECT_GT(level(masked[0]), kSounding);
    play(30000);

    // Events of another type and events of odd sizes.
    std::vector<vst2::VstEvent> events(3);
    for (auto& e : events) {
        std::memset(&e, 0, sizeof(e));
        e.byteSize = 0;
        e.data[0] = static_cast<char>(0x90);
        e.data[1] = 36;
        e.data[2] = 127;
    }
    events[0].type = vst2::kVstSysExType;
    events[1].type = 0;
    events[2].type = -1;
    // The list as hosts lay it out: the header's entry array runs on past its declared two.
    struct {
        VstInt32 numEvents;
        vst2::VstIntPtr reserved;
        vst2::VstEvent* events[3];
    } entries{};
    auto* list = reinterpret_cast<vst2::VstEvents*>(&entries);
    entries.numEvents = static_cast<VstInt32>(events.size());
    for (size_t i = 0; i < events.size(); ++i) entries.events[i] = &events[i];
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, list), 1);
    const Buses other = play(1024);
    for (const auto& bus : other) EXPECT_LT(level(bus), kSilent);

    // A null entry among good ones skips only itself.
    vst2::VstMidiEvent note{};
    note.type = vst2::kVstMidiType;
    note.byteSize = sizeof(note);
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 36;
    note.midiData[2] = 100;
    entries.events[0] = nullptr;
    entries.events[1] = reinterpret_cast<vst2::VstEvent*>(&note);
    entries.events[2] = nullptr;
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, list), 1);
    EXPECT_GT(level(play(1024)[0]), kSounding);
    EXPECT_EQ(allParameters(), before);
}

}  // namespace drubel::test
