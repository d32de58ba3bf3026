#include "shared/tables.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drubel {

namespace {

// Amplitude of harmonic h of one 512-value cycle, by direct correlation.
double harmonicAmplitude(const float* table, int h) {
    double re = 0.0, im = 0.0;
    for (int j = 0; j < kWaveLength; ++j) {
        re += table[j] * std::cos(2.0 * M_PI * h * j / kWaveLength);
        im += table[j] * std::sin(2.0 * M_PI * h * j / kWaveLength);
    }
    return 2.0 * std::hypot(re, im) / kWaveLength;
}

double mean(const float* table) {
    double sum = 0.0;
    for (int j = 0; j < kWaveLength; ++j) sum += table[j];
    return sum / kWaveLength;
}

}  // namespace

TEST(WaveTables, LevelsKeepOnlyTheirHarmonicsAndDropDc) {
    const WaveTables& t = waveTables();
    for (int shape : {kWaveTriangle, kWaveSquare, kWaveSawtooth}) {
        for (int level = 1; level < kWaveLevels; ++level) {
            const float* table = t.tableSet[shape][level];
            const int kept = 256 >> level;
            EXPECT_NEAR(mean(table), 0.0, 1e-6) << shape << "/" << level;
            EXPECT_NEAR(harmonicAmplitude(table, kept + 1), 0.0, 1e-5) << shape << "/" << level;
            EXPECT_NEAR(harmonicAmplitude(table, 1), harmonicAmplitude(t.tableSet[shape][0], 1),
                        1e-5);
            EXPECT_EQ(table[kWaveLength], table[0]);
        }
    }
    // The saw keeps its small DC at level 0.
    EXPECT_NEAR(mean(t.tableSet[kWaveSawtooth][0]), 1.0 / 512.0, 1e-7);
}

TEST(WaveTables, LevelEightIsOneSinusoidOfTheFundamentalAmplitude) {
    const WaveTables& t = waveTables();
    const struct {
        int shape;
        double amplitude;  // of the naive shape's fundamental
    } cases[] = {{kWaveSquare, 4.0 / M_PI}, {kWaveTriangle, 8.0 / (M_PI * M_PI)}};
    for (const auto& c : cases) {
        const float* table = t.tableSet[c.shape][8];
        EXPECT_NEAR(harmonicAmplitude(table, 1), c.amplitude, 2e-3);
        for (int h = 2; h < 20; ++h) EXPECT_NEAR(harmonicAmplitude(table, h), 0.0, 1e-5);
    }
    EXPECT_NEAR(harmonicAmplitude(t.tableSet[kWaveSawtooth][8], 1), 2.0 / M_PI, 2e-3);
}

TEST(WaveTables, NaiveShapesAndLevelMap) {
    const WaveTables& t = waveTables();
    EXPECT_FLOAT_EQ(t.tableSet[kWaveSine][0][0], 1.0f);
    EXPECT_EQ(t.tableSet[kWaveSine][5], t.tableSet[kWaveSine][0]);
    EXPECT_FLOAT_EQ(t.tableSet[kWaveTriangle][0][256], -1.0f);
    EXPECT_FLOAT_EQ(t.tableSet[kWaveSawtooth][0][511], -0.99609375f);
    const struct {
        int semitone, level;
    } levels[] = {{0, 0}, {164, 0}, {165, 1}, {176, 1}, {177, 2}, {248, 7}, {249, 8}, {255, 8}};
    for (const auto& c : levels) EXPECT_EQ(t.levelForSemitone[c.semitone], c.level) << c.semitone;
}

TEST(WaveTables, SincKernelPhasesSumToOneOver32768) {
    const WaveTables& t = waveTables();
    for (int f = 0; f < 256; ++f) {
        double sum = 0.0;
        for (int tap = 0; tap < 8; ++tap) sum += t.sincKernel[f][tap];
        EXPECT_NEAR(sum * 32768.0, 1.0, 1e-6) << f;
    }
    for (int tap = 0; tap < 8; ++tap) {
        if (tap != 3) {
            EXPECT_LT(t.sincKernel[0][tap], t.sincKernel[0][3]);
        }
    }
    EXPECT_FLOAT_EQ(t.lerpWeights[0], 1.0f);
    EXPECT_FLOAT_EQ(t.lerpWeights[255], 1.0f / 256.0f);
}

TEST(SampleRateTables, PitchIncrementAt44100) {
    const SampleRateTables& t = sampleRateTables(44100.0f);
    EXPECT_NEAR(t.pitchIncrement[189], 440.0 / 44100.0, 1e-9);
    EXPECT_NEAR(t.pitchIncrement[180], 0.005933, 1e-6);
    EXPECT_NEAR(t.pitchIncrement[256], 0.4784, 1e-4);
    EXPECT_NEAR(t.pitchIncrement[0] * 44100.0, 0.0080, 1e-4);
    for (int s = 0; s < 258; ++s) EXPECT_LT(t.pitchIncrement[s], 0.5f);
    EXPECT_EQ(t.pitchIncrement[257], t.pitchIncrement[256]);
}

TEST(SampleRateTables, PitchIncrementStopsBelowNyquistAt32000) {
    const SampleRateTables& t = sampleRateTables(32000.0f);
    int first = 189;
    while (440.0 * std::pow(2.0, (first - 189) / 12.0) / 32000.0 <= 0.5) ++first;
    for (int s = first; s < 258; ++s) EXPECT_EQ(t.pitchIncrement[s], t.pitchIncrement[first - 1]);
    EXPECT_LE(t.pitchIncrement[first - 1], 0.5f);
}

TEST(SampleRateTables, PitchIncrementNeverPassesNyquistAtAbsurdRates) {
    for (float rate : {2.0f, 100.0f, 879.0f}) {
        const SampleRateTables& t = sampleRateTables(rate);
        for (int s = 0; s < 258; ++s) {
            EXPECT_GT(t.pitchIncrement[s], 0.0f) << rate << " " << s;
            EXPECT_LE(t.pitchIncrement[s], 0.5f) << rate << " " << s;
        }
    }
}

TEST(SampleRateTables, FilterTables) {
    const SampleRateTables& t = sampleRateTables(44100.0f);
    EXPECT_NEAR(t.filterFrequency[0], 11.56, 0.01);
    EXPECT_FLOAT_EQ(t.filterFrequency[63], 440.0f);
    EXPECT_NEAR(t.filterFrequency[128], 18795.0, 1.0);
    EXPECT_NEAR(t.filterCoefficient[63], 2.0 * std::sin(M_PI * 440.0 / 44100.0), 1e-6);
    EXPECT_EQ(t.filterCoefficient[129], t.filterCoefficient[128]);
    // The upper limit applies only where 2 sin() exceeds it.
    const SampleRateTables& low = sampleRateTables(32000.0f);
    for (int i = 0; i < 130; ++i) {
        EXPECT_LE(low.filterCoefficient[i], 1.9f);
        EXPECT_GE(low.filterCoefficient[i], 0.0005f);
    }
    EXPECT_FLOAT_EQ(low.filterCoefficient[128], 1.9f);
    EXPECT_LT(t.filterCoefficient[120], 1.9f);
}

TEST(SampleRateTables, CoefficientsStayUsableAboveNyquistAtLowRates) {
    const SampleRateTables& t = sampleRateTables(8000.0f);
    float previous = 0.0f;
    for (int i = 0; i < 130; ++i) {
        EXPECT_GE(t.filterCoefficient[i], previous) << i;  // never falls back toward zero
        previous = t.filterCoefficient[i];
    }
}

TEST(SampleRateTables, OneImmutableSetPerRate) {
    const SampleRateTables& a = sampleRateTables(48000.0f);
    const SampleRateTables& b = sampleRateTables(96000.0f);
    EXPECT_EQ(&a, &sampleRateTables(48000.0f));
    EXPECT_NE(&a, &b);
    EXPECT_NEAR(a.pitchIncrement[189], 440.0 / 48000.0, 1e-9);
    EXPECT_EQ(&sampleRateTables(0.5f), &sampleRateTables(44100.0f));
    SampleRateTables fresh;
    fillSampleRateTables(fresh, 48000.0f);
    for (int s = 0; s < 258; ++s) EXPECT_EQ(fresh.pitchIncrement[s], a.pitchIncrement[s]);
}

}  // namespace drubel
