// The kit and sound commands of the plug-in object: initialising, randomising and loading
// factory content, compare and recall, and the clipboards.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kits/presets.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"
#include "shared/getrand.h"

namespace drubel {
namespace {

using vst2::VstInt32;
using vst2::VstIntPtr;

int updateDisplayCalls = 0;

VstIntPtr hostCallback(vst2::AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    if (opcode == vst2::audioMasterVersion) return 2400;
    if (opcode == vst2::audioMasterUpdateDisplay) ++updateDisplayCalls;
    return 0;
}

constexpr int kPitch = kOsc1Pitch;

// The next random value as the commands draw it: the 15-bit result times 1/32767.
float draw() {
    return static_cast<float>(getrand()) * (1.0f / 32767);
}

float normalizedDefault(int row) {
    return normalizeParam(soundRecord(row).defaultValue, soundRecord(row));
}

// What a normalised value reads back as once it has passed through a parameter.
float quantised(float x, const ParamDescriptor& record) {
    return normalizeParam(denormalizeParam(x, record), record);
}

class KitEditing : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = std::make_unique<PercussionPlugin>(&hostCallback);
        updateDisplayCalls = 0;
    }

    PercussionPlugin& p() { return *plugin; }
    float engine(int s, int row) { return p().getParameter(soundParamIndex(s, row)); }
    float stored(int s, int row) { return p().kit(p().getProgram()).soundValue(s, row); }
    float engineDelay(int d, int q) { return p().getParameter(delayParamIndex(d, q)); }
    float storedDelay(int d, int q) { return p().kit(p().getProgram()).delayValue(d, q); }
    void setSound(int s, int row, float v) { p().setParameter(soundParamIndex(s, row), v); }
    void select(int s) {
        p().setParameter(globalParamIndex(kSelectedSound), static_cast<float>(s) / 23);
    }
    std::string soundName(int kit, int s) {
        char text[kNameLength + 1];
        std::memset(text, '#', sizeof(text));
        p().getKitSoundName(kit, s, text);
        return text;
    }
    std::string programName() {
        char text[64];
        p().getProgramName(text);
        return text;
    }
    std::vector<float> engineValues() {
        std::vector<float> v(kNumKitParameters);
        for (int i = 0; i < kNumKitParameters; ++i) v[i] = p().getParameter(i);
        return v;
    }
    std::vector<float> storedValues() {
        std::vector<float> v;
        const Kit& k = p().kit(p().getProgram());
        for (int s = 0; s < kNumSounds; ++s)
            for (int row = 0; row < kSoundParams; ++row) v.push_back(k.soundValue(s, row));
        for (int d = 0; d < kNumDelays; ++d)
            for (int q = 0; q < kDelayParams; ++q) v.push_back(k.delayValue(d, q));
        return v;
    }

    std::unique_ptr<PercussionPlugin> plugin;
};

std::string spelled(const float* values) {
    std::string name;
    for (int i = 0; i < kNameLength; ++i) {
        const int row = kNameFirst + i;
        const int c = static_cast<int>(denormalizeParam(values[row], soundRecord(row)));
        if (c == 0) break;
        name += static_cast<char>(c);
    }
    return name;
}

}  // namespace

// The stored sound 1 of "808 Kit" as published: every other record at its default.
TEST(FactoryKits, Kick808HoldsThePublishedValues) {
    const FactoryKit& kit = factoryKit(0);
    EXPECT_STREQ(kit.name, "808 Kit");
    struct Value {
        int row;
        float value;
    };
    const Value kick[] = {{1, 0.125f},   {2, 0.5921f}, {3, 0.7383f},  {7, 0.552f},   {12, 0.375f},
                          {13, 0.7703f}, {20, 0.04f},  {24, 0.7187f}, {31, 0.7955f}, {34, 0.4849f},
                          {44, 1.0f},    {51, 0.0f},   {52, 0.135f},  {57, 0.5974f}, {58, 0.2036f},
                          {0, 0.5f},     {86, 0.0f}};
    for (int row = 0; row < kSoundParams; ++row) {
        if (row >= kNameFirst && row < kNameFirst + kNameLength) continue;
        float expected = normalizedDefault(row);
        for (const Value& v : kick)
            if (v.row == row) expected = v.value;
        EXPECT_FLOAT_EQ(kit.values[soundParamIndex(0, row)], expected) << row;
    }
    EXPECT_EQ(spelled(kit.values), "Kick");
    for (int q = 0; q < kDelayParams; ++q) {
        const ParamDescriptor& r = delayRecord(q);
        EXPECT_FLOAT_EQ(kit.values[delayParamIndex(0, q)], normalizeParam(r.defaultValue, r)) << q;
    }
}

TEST(FactoryKits, NamesAndPerformanceValues) {
    const char* const names[kNumFactoryKits][kNumSounds + 1] = {
        {"808 Kit",        "Kick",           "Rimshot",      "Snare",     "Hand Claps",
         "Low Tom",        "Mid Tom",        "Hihat Closed", "Hi Tom",    "Hihat Medium",
         "Low Conga",      "Hihat Open",     "Mid Conga",    "Hi Conga",  "Cymbal",
         "Cowbell",        "Maracas",        "Claves",       "Kick Long", "Snare Gate",
         "Hand Claps Rvb", "Hand Claps Rvs", "FM Bass",      "Reso Bass", "Sine Bass"},
        {"909 Kit",      "Bass Drum",      "Side Stick (RS)", "Snare Drum",      "Hand Claps",
         "Snare Drum 2", "Low Tom",        "Hihat Closed",    "Mid Tom",         "Hihat Medium",
         "Hi Tom",       "Hihat Open",     "XHi Tom",         "Bass Drum 2",     "Crash",
         "Snare Drum 3", "Crash",          "Bass Drum 3",     "Snare Drum 4",    "Hand Claps",
         "Snare Drum 5", "Hand Claps HPF", "Bass Drum 4",     "Hand Claps Gate", "Hand Claps Rev"},
        {"SDS-5 Kit",     "Kick",           "Side Stick",    "Snare",           "Clap Traps",
         "Low Tom 1",     "Mid Tom 1",      "Hihat Closed",  "Hi Tom 1",        "Hihat Medium",
         "Low Tom 2",     "Hihat Open",     "Mid Tom 2",     "Hi Tom 2",        "Crash",
         "XHi Tom 2",     "Splash",         "Ultra Kick",    "Ultra Snare",     "Ultra Snare 2",
         "Ultra Low Tom", "Clap Traps Rvb", "Ultra Mid Tom", "Clap Traps Gate", "Ultra Hi Tom"},
        {"CR-78 Kit",        "Kick",        "Side Stick",   "Snare",        "Claves",
         "Tambourine",       "Low Tom",     "Hihat Closed", "Mid Tom",      "Hihat Medium",
         "Hi Tom",           "Hihat Open",  "Low Conga",    "Mid Conga",    "Crash Cymbal",
         "Hi Conga",         "Cowbell",     "Agogo",        "Fat PWM Bass", "No M Bass",
         "Reso Square Bass", "Cheapo Bass", "Poly 800",     "M&M's",        "200$ Clavinet"},
        {"9000 Kit",        "Kick",         "Side Stick",   "Wood Snare", "Claps",
         "Snappy Snare",    "Low Tom",      "Hihat Closed", "Mid Tom",    "Hihat Medium",
         "Hi Tom",          "Hihat Open",   "UHi Tom",      "Shaker",     "Crash",
         "Slap Conga",      "Hi Conga",     "Low Conga",    "Splash",     "FM Chords",
         "Calli Blowquist", "Warm Strings", "FM Melody",    "Poly Brass", "Analog Bass"},
        {"Fat Kit",     "Klick Kick", "Side Stick",   "Comb Snare",   "Claps",
         "Gated Snare", "Low Tom",    "Hihat Closed", "Mid Tom",      "Hihat Medium",
         "Hi Tom",      "Hihat Open", "UHi Tom",      "Comb Filter",  "Crash",
         "Comb Claves", "Splash",     "Filter",       "Phaser Swish", "House Organ",
         "Saw Chords",  "PWM Chords", "Soft E-Piano", "Soft Bass",    "Bass"},
        {"Hard Kit",     "Metal Kick",      "Side Stick", "Rim Snare",    "Claps 2", "Hat Snare",
         "Low Tom",      "Hihat Closed",    "Mid Tom",    "Hihat Medium", "Hi Tom",  "Hihat Open",
         "UHi Tom",      "Soft Metal Kick", "Crash",      "FX Crash",     "Splash",  "Cave Monster",
         "Make Bubbles", "Strings",         "Feedback",   "Durty Saw",    "Nasalle", "FM",
         "Grum Bass"},
        {"Ambient Kit",  "Kick",       "Side Stick",   "Snare",         "Claps",
         "zzzish",       "Low Tom",    "Hihat Closed", "Mid Tom",       "Hihat Medium",
         "Hi Tom",       "Hihat Open", "UHi Tom",      "Conga Slap",    "Crash",
         "Conga Mid",    "Ride",       "Conga Low",    "Claves Reverb", "Chromatic Noise",
         "Swoosh Crash", "Jardin",     "Melody",       "Traxs",         "Bass"},
    };
    for (int k = 0; k < kNumFactoryKits; ++k) {
        const FactoryKit& kit = factoryKit(k);
        EXPECT_STREQ(kit.name, names[k][0]);
        for (int s = 0; s < kNumSounds; ++s) {
            SCOPED_TRACE(testing::Message() << kit.name << " sound " << s + 1);
            EXPECT_EQ(spelled(kit.values + soundParamIndex(s, 0)), names[k][s + 1]);
            EXPECT_EQ(kit.values[soundParamIndex(s, kBendOffset)], 0.5f);
            EXPECT_EQ(kit.values[soundParamIndex(s, kFilterOpening)], 0.0f);
        }
        for (int i = 0; i < kNumParameters; ++i) {
            ASSERT_TRUE(kit.values[i] >= 0.0f && kit.values[i] <= 1.0f) << kit.name << " " << i;
        }
    }
}

TEST_F(KitEditing, NewKitsAndTheirNames) {
    EXPECT_EQ(programName(), "Basic");
    EXPECT_EQ(soundName(0, 0), "Init Sound");
    EXPECT_EQ(soundName(15, 23), "Init Sound");
    EXPECT_EQ(soundName(16, 0), "");
    EXPECT_EQ(soundName(0, 24), "");
    EXPECT_EQ(soundName(-1, 0), "");
    EXPECT_STREQ(p().kit(3).soundNames[7], "Drum 7");
    EXPECT_EQ(engineValues(), storedValues());
}

TEST_F(KitEditing, FactoryKitsAndSoundsLoadThroughTheParameters) {
    p().setParameter(globalParamIndex(kNumberOfVoices), 9.0f / 63);
    select(7);
    p().setProgram(2);
    p().loadFactoryKit(0);
    EXPECT_EQ(programName(), "808 Kit");
    EXPECT_EQ(updateDisplayCalls, 1);
    EXPECT_FLOAT_EQ(p().getParameter(globalParamIndex(kNumberOfVoices)), 9.0f / 63);
    EXPECT_FLOAT_EQ(p().getParameter(globalParamIndex(kSelectedSound)), 7.0f / 23);
    const FactoryKit& kit808 = factoryKit(0);
    for (int i = 0; i < kNumKitParameters; ++i) {
        const ParamDescriptor& r = descriptor(paramAddress(i).descriptor);
        ASSERT_FLOAT_EQ(p().getParameter(i), quantised(kit808.values[i], r)) << i;
    }
    EXPECT_EQ(soundName(2, 0), "Kick");
    EXPECT_EQ(soundName(0, 0), "Init Sound");          // the bank, not the engine
    EXPECT_STREQ(p().kit(2).soundNames[0], "Drum 0");  // slot names never change

    // One factory sound into another slot; the rest of the kit stays.
    const std::vector<float> before = engineValues();
    p().loadFactorySound(4, 6, 13);
    EXPECT_EQ(soundName(2, 4), "Crash");
    for (int i = 0; i < kNumKitParameters; ++i) {
        const ParamAddress& a = paramAddress(i);
        if (a.group == kGroupSound && a.slot == 4) {
            EXPECT_FLOAT_EQ(p().getParameter(i),
                            quantised(factoryKit(6).values[soundParamIndex(13, a.parameter)],
                                      soundRecord(a.parameter)))
                << i;
        } else {
            EXPECT_EQ(p().getParameter(i), before[i]) << i;
        }
    }
    // Out-of-range factory numbers change nothing.
    p().loadFactoryKit(8);
    p().loadFactoryKit(-1);
    p().loadFactorySound(24, 0, 0);
    p().loadFactorySound(0, 8, 0);
    p().loadFactorySound(0, 0, 24);
    EXPECT_EQ(engineValues(), storedValues());
    EXPECT_EQ(programName(), "808 Kit");
}

// The function for programs that link the plug-in in reaches the instance through its record
// only, and refuses records that are not ours.
TEST_F(KitEditing, FactoryKitThroughTheRecord) {
    vst2::AEffect* record = p().getAeffect();
    EXPECT_TRUE(loadFactoryKit(record, 1));
    EXPECT_EQ(programName(), "909 Kit");
    EXPECT_FALSE(loadFactoryKit(record, kNumFactoryKits));
    EXPECT_FALSE(loadFactoryKit(nullptr, 0));
    vst2::AEffect foreign = *record;
    foreign.uniqueID = 0x41424344;
    EXPECT_FALSE(loadFactoryKit(&foreign, 0));
    EXPECT_EQ(programName(), "909 Kit");
}

TEST_F(KitEditing, InitSoundAndInitKit) {
    p().loadFactoryKit(1);
    const std::vector<float> before = engineValues();
    p().initSound(3);
    for (int i = 0; i < kNumKitParameters; ++i) {
        const ParamAddress& a = paramAddress(i);
        if (a.group == kGroupSound && a.slot == 3) {
            EXPECT_FLOAT_EQ(p().getParameter(i), normalizedDefault(a.parameter)) << i;
        } else {
            EXPECT_EQ(p().getParameter(i), before[i]) << i;
        }
    }
    EXPECT_EQ(soundName(0, 3), "Init Sound");
    EXPECT_EQ(programName(), "909 Kit");

    updateDisplayCalls = 0;
    p().initKit();
    EXPECT_EQ(programName(), "Basic");
    EXPECT_EQ(updateDisplayCalls, 1);
    const std::vector<float> fresh = engineValues();
    const auto other = std::make_unique<PercussionPlugin>(&hostCallback);
    for (int i = 0; i < kNumKitParameters; ++i) EXPECT_EQ(fresh[i], other->getParameter(i)) << i;
    EXPECT_EQ(engineValues(), storedValues());
}

// Random values are the 15-bit generator's draws divided by 32767, in parameter order, one per
// record from 2 to 69; the name records then spell the sound's new name.
TEST_F(KitEditing, RandomSoundDrawsInParameterOrder) {
    seedRandom(20240601);
    std::vector<float> draws;
    for (int i = 0; i < 69; ++i) draws.push_back(draw());
    setSound(4, kOsc1Shape, 0.5f);
    setSound(4, kBendOffset, 0.75f);
    seedRandom(20240601);
    p().randomSound(4);
    EXPECT_EQ(draw(), draws[68]);  // 68 draws, no more
    for (int row = 2; row < kNameFirst; ++row) {
        EXPECT_EQ(stored(4, row), quantised(draws[row - 2], soundRecord(row))) << row;
        EXPECT_EQ(engine(4, row), stored(4, row)) << row;
    }
    EXPECT_FLOAT_EQ(engine(4, kOsc1Shape), 0.5f);
    EXPECT_FLOAT_EQ(engine(4, kBendOffset), 0.75f);
    EXPECT_EQ(soundName(0, 4), "Random Sound 5");
    EXPECT_EQ(programName(), "Basic");

    p().randomSound(23);
    EXPECT_EQ(soundName(0, 23), "Random Sound 24");
}

TEST_F(KitEditing, RandomKitDrawsSoundsThenDelays) {
    seedRandom(7);
    std::vector<float> draws;
    for (int i = 0; i < 24 * 68 + 24; ++i) draws.push_back(draw());
    seedRandom(7);
    p().randomKit();
    EXPECT_EQ(programName(), "Random Kit");
    EXPECT_EQ(updateDisplayCalls, 1);
    size_t n = 0;
    for (int s = 0; s < kNumSounds; ++s) {
        for (int row = 2; row < kNameFirst; ++row, ++n) {
            ASSERT_EQ(stored(s, row), quantised(draws[n], soundRecord(row))) << s << " " << row;
        }
        EXPECT_EQ(soundName(0, s), "Random Sound " + std::to_string(s + 1));
        EXPECT_FLOAT_EQ(engine(s, kOsc1Shape), 0.0f);
    }
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q, ++n) {
            EXPECT_EQ(storedDelay(d, q), quantised(draws[n], delayRecord(q))) << d << " " << q;
        }
    }
}

// Kit compare swaps the edited kit with the stored one, in the engine and in the kit; a second
// compare swaps back.
TEST_F(KitEditing, CompareKitTwiceRestoresTheEdits) {
    setSound(2, kPitch, 0.9f);
    p().setParameter(delayParamIndex(1, kDelayFeedback), 0.8f);
    const std::vector<float> edited = engineValues();
    p().compareKit();
    EXPECT_TRUE(p().isKitCompareActive());
    EXPECT_FLOAT_EQ(engine(2, kPitch), 0.703125f);
    EXPECT_FLOAT_EQ(stored(2, kPitch), 0.703125f);
    EXPECT_FLOAT_EQ(engineDelay(1, kDelayFeedback), 0.5f);
    EXPECT_FLOAT_EQ(storedDelay(1, kDelayFeedback), 0.5f);
    p().compareKit();
    EXPECT_FALSE(p().isKitCompareActive());
    EXPECT_EQ(engineValues(), edited);
    EXPECT_EQ(storedValues(), edited);
}

// While comparing, parameter changes are dropped; recall then keeps the stored kit, and the
// stored kit becomes the new reference.
TEST_F(KitEditing, RecallKitKeepsTheStoredKit) {
    for (bool comparing : {true, false}) {
        SCOPED_TRACE(comparing);
        p().initKit();
        p().storeBackup();
        const std::vector<float> reference = engineValues();
        setSound(2, kPitch, 0.9f);
        if (comparing) {
            p().compareKit();
            setSound(2, kPitch, 0.1f);
            setSound(5, kCutoff, 0.1f);
            EXPECT_EQ(engineValues(), reference);
            EXPECT_EQ(storedValues(), reference);
        }
        p().recallKit();
        EXPECT_FALSE(p().isKitCompareActive());
        EXPECT_EQ(engineValues(), reference);
        EXPECT_EQ(storedValues(), reference);
        p().compareKit();  // current and backup are equal now
        EXPECT_EQ(engineValues(), reference);
        p().compareKit();
    }
}

TEST_F(KitEditing, CompareSoundSwapsOnlyTheSelectedSound) {
    select(3);
    setSound(3, kPitch, 0.9f);
    setSound(4, kPitch, 0.8f);
    p().compareKit();
    p().compareSound();  // ends the kit compare first
    EXPECT_FALSE(p().isKitCompareActive());
    EXPECT_TRUE(p().isSoundCompareActive());
    EXPECT_FLOAT_EQ(engine(3, kPitch), 0.703125f);
    EXPECT_FLOAT_EQ(stored(3, kPitch), 0.9f);  // no re-push: the kit keeps the edit
    EXPECT_FLOAT_EQ(engine(4, kPitch), 0.8f);
    setSound(4, kPitch, 0.2f);  // dropped while comparing
    EXPECT_FLOAT_EQ(engine(4, kPitch), 0.8f);
    p().compareSound();
    EXPECT_FALSE(p().isSoundCompareActive());
    EXPECT_FLOAT_EQ(engine(3, kPitch), 0.9f);

    // Selecting another sound ends a sound compare first.
    p().compareSound();
    select(4);
    EXPECT_FALSE(p().isSoundCompareActive());
    EXPECT_FLOAT_EQ(engine(3, kPitch), 0.9f);
}

TEST_F(KitEditing, RecallSoundReturnsToTheLastBackup) {
    select(6);
    setSound(6, kPitch, 0.3f);
    p().storeBackup();
    setSound(6, kPitch, 0.9f);
    setSound(7, kPitch, 0.8f);
    p().recallSound();
    EXPECT_FALSE(p().isSoundCompareActive());
    EXPECT_FLOAT_EQ(engine(6, kPitch), 0.3f);
    EXPECT_FLOAT_EQ(engine(7, kPitch), 0.8f);
    p().compareSound();  // the backup now equals the recalled sound
    EXPECT_FLOAT_EQ(engine(6, kPitch), 0.3f);
    p().compareSound();

    setSound(6, kPitch, 0.6f);
    p().compareSound();
    EXPECT_FLOAT_EQ(engine(6, kPitch), 0.3f);
    p().recallSound();  // during a compare: the compared (stored) sound stays
    EXPECT_FALSE(p().isSoundCompareActive());
    EXPECT_FLOAT_EQ(engine(6, kPitch), 0.3f);
}

// The one-sound rule ends a sound compare only for the compared sound; kit operations and
// the host's program calls end any compare.
TEST_F(KitEditing, CommandsEndTheCompareModesTheyMust) {
    struct Case {
        const char* name;
        bool kitCompare;
        void (*command)(PercussionPlugin&);
        bool soundCompareAfter;
    };
    const Case cases[] = {
        {"initSound other", false, [](PercussionPlugin& q) { q.initSound(9); }, true},
        {"initSound selected", false, [](PercussionPlugin& q) { q.initSound(2); }, false},
        {"randomSound other", false, [](PercussionPlugin& q) { q.randomSound(0); }, true},
        {"randomSound selected", false, [](PercussionPlugin& q) { q.randomSound(2); }, false},
        {"loadFactorySound other", false, [](PercussionPlugin& q) { q.loadFactorySound(3, 0, 0); },
         true},
        {"loadFactorySound selected", false,
         [](PercussionPlugin& q) { q.loadFactorySound(2, 0, 0); }, false},
        {"initKit", false, [](PercussionPlugin& q) { q.initKit(); }, false},
        {"setProgram", false, [](PercussionPlugin& q) { q.setProgram(1); }, false},
        {"beginSetProgram", false, [](PercussionPlugin& q) { q.beginSetProgram(); }, false},
        {"initSound in kit compare", true, [](PercussionPlugin& q) { q.initSound(9); }, false},
        {"loadFactoryKit in kit compare", true, [](PercussionPlugin& q) { q.loadFactoryKit(3); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p().setProgram(0);
        select(2);
        if (c.kitCompare) {
            p().compareKit();
        } else {
            p().compareSound();
        }
        c.command(p());
        EXPECT_FALSE(p().isKitCompareActive());
        EXPECT_EQ(p().isSoundCompareActive(), c.soundCompareAfter);
        if (p().isSoundCompareActive()) p().compareSound();
    }
    // The command's changes were not dropped.
    p().setProgram(0);
    p().compareKit();
    p().randomSound(11);
    EXPECT_EQ(soundName(0, 11), "Random Sound 12");
}

TEST_F(KitEditing, KitClipboard) {
    // An empty clipboard reloads the current kit unchanged, undoing performance values.
    setSound(1, kPitch, 0.2f);
    const std::vector<float> kit = engineValues();
    setSound(1, kBendOffset, 1.0f);
    setSound(1, kFilterOpening, 1.0f);
    p().pasteKit();
    EXPECT_EQ(engineValues(), kit);
    EXPECT_EQ(updateDisplayCalls, 0);

    char name[] = "Source";
    p().setProgramName(name);
    p().copyKit();
    setSound(1, kPitch, 0.7f);  // edits after the copy are not in the clipboard
    p().setProgram(4);
    p().compareKit();
    p().pasteKit();
    EXPECT_FALSE(p().isKitCompareActive());
    EXPECT_EQ(p().getProgram(), 4);
    EXPECT_EQ(programName(), "Source");
    EXPECT_EQ(updateDisplayCalls, 1);  // the host's list shows the pasted name
    EXPECT_EQ(engineValues(), kit);
    EXPECT_EQ(storedValues(), kit);
    p().compareKit();  // the pasted kit is the new reference
    EXPECT_EQ(engineValues(), kit);
}

TEST_F(KitEditing, SoundClipboard) {
    select(3);
    p().pasteSound();  // empty: nothing happens
    EXPECT_EQ(engineValues(), storedValues());

    setSound(3, kPitch, 0.25f);
    setSound(3, kCutoff, 0.5f);
    setSound(3, kFilterOpening, 1.0f);  // in force: copied as an open cutoff
    setSound(3, kBendOffset, 0.25f);
    p().copySound();
    setSound(3, kPitch, 0.6f);
    select(9);
    p().compareSound();
    p().pasteSound();
    EXPECT_FALSE(p().isSoundCompareActive());
    EXPECT_FLOAT_EQ(engine(9, kPitch), 0.25f);
    EXPECT_FLOAT_EQ(stored(9, kPitch), 0.25f);
    EXPECT_FLOAT_EQ(engine(9, kCutoff), 1.0f);
    EXPECT_FLOAT_EQ(stored(9, kCutoff), 1.0f);
    EXPECT_FLOAT_EQ(engine(9, kBendOffset), 0.25f);
    EXPECT_EQ(p().sound(9).index, 9);
    EXPECT_FLOAT_EQ(engine(3, kPitch), 0.6f);
}

TEST_F(KitEditing, LoadSoundFromAnotherKit) {
    p().setProgram(6);
    p().loadFactoryKit(2);
    p().setProgram(1);
    select(12);
    setSound(12, kCutoff, 0.2f);
    setSound(12, kFilterOpening, 0.5f);
    p().compareKit();
    p().loadSoundFromKit(6, 5);
    EXPECT_FALSE(p().isKitCompareActive());
    for (int row = 0; row < kFilterOpening; ++row) {
        EXPECT_FLOAT_EQ(engine(12, row), p().kit(6).soundValue(5, row)) << row;
        if (row != kBendOffset) {
            EXPECT_FLOAT_EQ(stored(12, row), engine(12, row)) << row;
        }
    }
    EXPECT_EQ(soundName(1, 12), soundName(6, 5));
    const std::vector<float> before = storedValues();
    p().loadSoundFromKit(16, 0);
    p().loadSoundFromKit(0, 24);
    EXPECT_EQ(storedValues(), before);
}

TEST_F(KitEditing, BeginAndEndSetProgramTakeTheBackup) {
    setSound(0, kPitch, 0.9f);
    p().compareKit();
    EXPECT_TRUE(p().beginSetProgram());
    EXPECT_FALSE(p().isKitCompareActive());
    setSound(0, kPitch, 0.4f);
    EXPECT_TRUE(p().endSetProgram());
    setSound(0, kPitch, 0.1f);
    p().compareKit();
    EXPECT_FLOAT_EQ(engine(0, kPitch), 0.4f);
}

}  // namespace drubel
