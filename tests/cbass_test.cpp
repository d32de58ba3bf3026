#include "dsp/cbass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace drubel {
namespace {

void applyResumeSettings(CBass& stage) {
    stage.setCoefficient(0.1f);
    stage.setSmoothGain(0.3f);
    stage.setDryGain(0.2f);
}

std::vector<float> noise(size_t n, uint32_t seed) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
    }
    return v;
}

TEST(CBass, ConstantSettlesAtTheDcGain) {
    struct Case {
        bool resumed;
        float dcGain;
    };
    // Construction values: 0.25 + 0.75; after resume: 0.2 + 0.3.
    const Case cases[] = {{false, 1.0f}, {true, 0.5f}};
    for (const Case& c : cases) {
        for (float level : {0.8f, -0.25f}) {
            CBass stage;
            if (c.resumed) applyResumeSettings(stage);
            std::vector<float> block(2000, level);
            for (size_t i = 0; i < block.size(); i += 250) stage.process(block.data() + i, 250);
            EXPECT_NEAR(block.back(), c.dcGain * level, 1e-6f) << c.resumed << " " << level;
        }
    }
}

TEST(CBass, HighFrequenciesFallTowardTheDryGain) {
    CBass stage;
    applyResumeSettings(stage);
    std::vector<float> block(1000);
    for (size_t i = 0; i < block.size(); ++i) block[i] = (i & 1) ? -1.0f : 1.0f;
    stage.process(block.data(), static_cast<int32_t>(block.size()));
    // At the Nyquist frequency the low-pass keeps 0.1 / 1.9 of the signal.
    EXPECT_NEAR(std::fabs(block.back()), 0.2 + 0.3 * 0.1 / 1.9, 1e-5);
}

TEST(CBass, GroupedLoopMatchesPlainLoop) {
    const int32_t sizes[] = {1, 2, 7, 8, 9, 13, 31, 32, 33, 64, 100, 256, 1000};
    CBass grouped;
    CBass plain;
    applyResumeSettings(grouped);
    applyResumeSettings(plain);
    uint32_t seed = 11;
    for (int32_t n : sizes) {
        std::vector<float> a = noise(static_cast<size_t>(n), seed++);
        std::vector<float> b = a;
        grouped.process(a.data(), n);
        plain.processReference(b.data(), n);
        ASSERT_EQ(a, b) << "block of " << n;
    }
}

TEST(CBass, CountZeroOrLessChangesNothing) {
    CBass stage;
    applyResumeSettings(stage);
    float x = 1.0f;
    stage.process(&x, 0);
    stage.process(&x, -3);
    EXPECT_EQ(x, 1.0f);
    stage.process(&x, 1);
    EXPECT_NEAR(x, 0.2 + 0.3 * 0.1, 1e-6f);
}

}  // namespace
}  // namespace drubel
