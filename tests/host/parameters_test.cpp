// Parameter names, labels, defaults, value texts and dispatch, seen through the interface.
#include <gtest/gtest.h>

#include <cmath>

#include "testhost.h"

namespace drubel::test {

namespace {

struct Named {
    int descriptor;
    const char* name;
    const char* unit;
    float normalizedDefault;
};

// The named records of the parameter table (descriptor, name, unit, default normalised).
const Named kNamed[] = {
    {1, "Osc 1 Shape", "", 0.0f},
    {2, "Osc 1 Pitch", "Hz", 0.703125f},
    {3, "Osc 1 P Env", "%", 0.5f},
    {4, "Osc 1 P Env Vel", "%", 0.5f},
    {5, "Osc 1 P Env Select", "", 0.0f},
    {6, "Osc 1 FM", "%", 0.0f},
    {7, "Osc 1 FM Env", "%", 0.5f},
    {8, "Osc 1 FM Env Vel", "%", 0.5f},
    {9, "Osc 1 FM Env Select", "", 0.0f},
    {12, "Osc 2 Shape", "", 0.0f},
    {13, "Osc 2 Pitch", "Hz", 0.703125f},
    {14, "Osc 2 P Env", "%", 0.5f},
    {15, "Osc 2 P Env Vel", "%", 0.5f},
    {16, "Osc 2 P Env Select", "", 0.0f},
    {19, "Crack Speed", "Hz", 0.5f},
    {20, "Crack Length", "Cycles", 0.06f},
    {21, "Osc 1 Level", "%", 1.0f},
    {22, "RMod Level", "%", 0.0f},
    {23, "Osc 2 Level", "%", 0.0f},
    {24, "Osc 2 Level Env", "%", 0.5f},
    {25, "Osc 3 Level Env Vel", "%", 0.5f},
    {26, "Osc 2 Level Env Sel", "", 0.0f},
    {27, "Crack Level", "%", 0.0f},
    {30, "Filter Type", "", 0.0f},
    {31, "Cutoff", "Hz", 1.0f},
    {32, "Resonance", "%", 0.0f},
    {33, "Drive", "dB", 0.0f},
    {34, "Filter Env", "%", 0.5f},
    {35, "Filter Env Vel", "%", 0.5f},
    {36, "Filter Env Select", "", 0.0f},
    {37, "Filter Mod Sync", "", 0.0f},
    {38, "Filter Mod Speed", "", 0.0f},
    {39, "Filter Mod Depth", "%", 0.5f},
    {42, "Output", "", 0.0f},
    {43, "Amp Volume", "dB", 0.5f},
    {44, "Amp Velocity", "%", 0.5f},
    {45, "Pan", "", 0.5f},
    {46, "Delay Mix", "%", 0.0f},
    {47, "XOR Group", "", 0.0f},
    {50, "Env 1 Attack", "s", 0.0f},
    {51, "Env 1 Decay", "s", 0.5f},
    {52, "Env 1 Shape", "", 0.0f},
    {53, "Env 1 Release", "", 0.0f},
    {56, "Env 2 Attack", "s", 0.0f},
    {57, "Env 2 Decay", "s", 0.5f},
    {58, "Env 2 Shape", "", 0.0f},
    {59, "Env 2 Release", "", 0.0f},
    {87, "Delay Time", "", 0.1f},
    {88, "Delay Sync", "", 0.0f},
    {89, "Delay Feedback", "%", 0.5f},
    {90, "Delay Spread", "%", 0.5f},
    {91, "Delay Mod Speed", "Hz", 0.1f},
    {92, "Delay Mod Depth", "%", 0.0f},
    {93, "Delay Lo Cut", "dB", 0.0f},
    {94, "Delay Hi Cut", "dB", 1.0f},
    {99, "Number of Voices", "", 0.36507936507936506f},
    {100, "Selected Sound", "", 0.0f},
};

const Named* named(int descriptor) {
    for (const Named& n : kNamed) {
        if (n.descriptor == descriptor) return &n;
    }
    return nullptr;
}

class Parameters : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.load(), nullptr);
        host.start();
    }
    TestHost host;
};

}  // namespace

TEST_F(Parameters, SoundParameterNamesLabelsAndDefaults) {
    const char* const initSound = "Init Sound";
    for (int s = 0; s < 24; ++s) {
        for (int p = 0; p < 87; ++p) {
            const int i = 87 * s + p;
            const std::string number = std::to_string(s + 1);
            SCOPED_TRACE("index " + std::to_string(i));
            if (const Named* n = named(p)) {
                EXPECT_EQ(host.name(i), std::string(n->name) + " " + number);
                EXPECT_EQ(host.label(i), std::string(n->unit) + " " + number);
                EXPECT_NEAR(host.getParameter(i), n->normalizedDefault, 1e-6);
            } else if (p >= 70 && p <= 85) {
                const int k = p - 69;
                char expected[16];
                std::snprintf(expected, sizeof(expected), "Name %2d %d", k, s + 1);
                EXPECT_EQ(host.name(i), expected);
                const float c = k <= 10 ? static_cast<unsigned char>(initSound[k - 1]) : 0.0f;
                EXPECT_NEAR(host.getParameter(i), c / 255.0f, 1e-6);
            } else {
                EXPECT_EQ(host.name(i), " " + number);
                EXPECT_EQ(host.label(i), " " + number);
                EXPECT_NEAR(host.getParameter(i), p == 0 ? 0.5f : 0.0f, 1e-6);
            }
        }
    }
}

TEST_F(Parameters, DelayAndGlobalNamesLabelsAndDefaults) {
    for (int d = 0; d < 2; ++d) {
        for (int q = 0; q < 12; ++q) {
            const int i = 2088 + 12 * d + q;
            const Named* n = named(87 + q);
            EXPECT_EQ(host.name(i), n ? n->name : "") << i;
            EXPECT_EQ(host.label(i), n ? n->unit : "") << i;
            EXPECT_NEAR(host.getParameter(i), n ? n->normalizedDefault : 0.0f, 1e-6) << i;
        }
    }
    for (int g = 0; g < 6; ++g) {
        const Named* n = named(99 + g);
        EXPECT_EQ(host.name(2112 + g), n ? n->name : "");
        EXPECT_NEAR(host.getParameter(2112 + g), n ? n->normalizedDefault : 0.0f, 1e-6);
    }
    EXPECT_EQ(host.name(2088), "Delay Time");
    EXPECT_EQ(host.name(2100), "Delay Time");
    EXPECT_EQ(host.label(2), "Hz 1");
}

TEST_F(Parameters, ValueTexts) {
    const struct {
        int index;
        float value;  // normalised
        const char* text;
    } cases[] = {
        {2, 0.703125f, "261.6"},     // Osc 1 Pitch default
        {3, 0.75f, " 6.25"},         // Osc 1 P Env at 0.5
        {3, 0.25f, " -6.25"},        // and at -0.5
        {1, 0.125f, "Sine"},         // Osc 1 Shape 1
        {20, 3.0f / 50.0f, "  4 "},  // Crack Length 3
        {20, 1.0f, "oo "},           // Crack Length 50
        {33, 0.0f, "-oo"},           // Drive 0
        {33, 1.0f, "54.0"},          // Drive 1
        {43, 0.5f, "-6.02"},         // Amp Volume 0.5
        {45, 0.5f, "Center"},        // Pan
        {45, 0.25f, "L 75.0%"},
        {45, 1.0f, "R 100.0%"},
        {46, 0.3f, "70.0: 30.0"},  // Delay Mix
        {52, 0.0f, "100% Exp"},    // Env 1 Shape
        {52, 1.0f, "100% Cos"},
        {52, 1.0f / 3.0f, "Linear"},  // the curve that plays at the thirds
        {58, 2.0f / 3.0f, "100% Inv"},
        {53, 0.0f, "ignored"},      // Env 1 Release
        {50, 0.0f, "0"},            // Env 1 Attack
        {37, 1.0f / 24.0f, "Key"},  // Filter Mod Sync 1
        {37, 12.0f / 24.0f, "1/2."},
        {37, 18.0f / 24.0f, "1/1t"},
        {37, 1.0f, "1/64t"},
        {38, 0.0f, "Sample&Hold"},  // Filter Mod Speed
        {30, 0.4f, "Shelving EQ"},  // Filter Type 2
        {42, 0.4f, "5"},            // Output 2
        {47, 0.0f, "Off"},          // XOR Group
        {47, 1.0f, "3"},
        {5, 1.0f, "2"},                // Osc 1 P Env Select
        {2089, 9.0f / 21.0f, "1/2."},  // Delay Sync 9
        {2089, 15.0f / 21.0f, "1/1t"},
        {2113, 5.0f / 23.0f, " 6"},   // Selected Sound
        {2112, 23.0f / 63.0f, "24"},  // Number of Voices
    };
    for (const auto& c : cases) {
        host.setParameter(c.index, c.value);
        EXPECT_EQ(host.display(c.index), c.text) << c.index << " at " << c.value;
    }
    host.setParameter(31, 63.0f / 128.0f);  // Cutoff at filter index 63
    EXPECT_EQ(host.display(31), "440.0");
    host.setParameter(2089, 0.0f);
    host.setParameter(2088, 0.5f);
    EXPECT_EQ(host.display(2088), "500.0ms");
    host.setParameter(2089, 4.0f / 21.0f);
    EXPECT_EQ(host.display(2088), "48/96");
    EXPECT_EQ(host.display(5000), "");
}

TEST_F(Parameters, Dispatch) {
    // Filter Type of sound 3 at 0.21 quantises up to type 2; the kit stores 0.4.
    host.setParameter(2 * 87 + 30, 0.21f);
    EXPECT_FLOAT_EQ(host.getParameter(2 * 87 + 30), 0.4f);
    EXPECT_EQ(host.display(2 * 87 + 30), "Shelving EQ");
    // Delay Sync of delay 1 at 1.0 is step 21.
    host.setParameter(2088 + 1, 1.0f);
    EXPECT_FLOAT_EQ(host.getParameter(2088 + 1), 1.0f);
    EXPECT_EQ(host.display(2088 + 1), "1/64t");
    // Selected Sound rounds to the nearest sound.
    host.setParameter(2113, 5.0f / 23.0f);
    EXPECT_FLOAT_EQ(host.getParameter(2113), 5.0f / 23.0f);
    // Number of Voices takes the integers 1 to 64.
    host.setParameter(2112, 0.3652f);
    EXPECT_EQ(host.display(2112), "25");
    host.setParameter(2112, 1.0f);
    EXPECT_EQ(host.display(2112), "64");
    // Out-of-range indexes change nothing and read as 0.
    host.setParameter(5000, 0.5f);
    EXPECT_EQ(host.getParameter(5000), 0.0f);
}

TEST_F(Parameters, FilterOpeningAndBendLeaveTheKitAlone) {
    const int cutoff = 31, opening = 86, bend = 0;
    host.setParameter(cutoff, 0.25f);
    host.setParameter(opening, 1.0f);
    EXPECT_FLOAT_EQ(host.getParameter(cutoff), 1.0f);
    host.setParameter(opening, 0.0f);
    EXPECT_FLOAT_EQ(host.getParameter(cutoff), 0.25f);
    // Copying the program shows what the kit stored.
    host.setParameter(opening, 1.0f);
    host.setParameter(bend, 1.0f);
    host.dispatch(vst2::effCopyProgram, 5);
    host.dispatch(vst2::effSetProgram, 0, 5);
    EXPECT_FLOAT_EQ(host.getParameter(cutoff), 0.25f);
    EXPECT_FLOAT_EQ(host.getParameter(bend), 0.5f);
}

TEST_F(Parameters, ProgramsHoldTheirOwnValues) {
    EXPECT_EQ(host.programName(), "Basic");
    host.setParameter(2, 0.9f);
    host.dispatch(vst2::effCopyProgram, 3);
    char renamed[] = "Mine";
    host.dispatch(vst2::effSetProgram, 0, 3);
    host.dispatch(vst2::effSetProgramName, 0, 0, renamed);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 3);
    EXPECT_FLOAT_EQ(host.getParameter(2), 0.9f);
    host.dispatch(vst2::effSetProgram, 0, 1);
    EXPECT_NEAR(host.getParameter(2), 0.703125f, 1e-6);
    EXPECT_EQ(host.programName(), "Basic");
    char name[64] = {};
    EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, 3, 0, name), 1);
    EXPECT_STREQ(name, "Mine");
    host.dispatch(vst2::effSetProgram, 0, 16);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 1);
    EXPECT_EQ(host.dispatch(vst2::effCopyProgram, 16), 0);
}

}  // namespace drubel::test
