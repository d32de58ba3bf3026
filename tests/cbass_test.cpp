#include "dsp/cbass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/groupedloop.h"

namespace drubel {
namespace {

void applyResumeSettings(CBass& stage) {
    stage.setCoefficient(0.1f);
    stage.setSmoothGain(0.3f);
    stage.setDryGain(0.2f);
}

struct CBassSetup {
    using Unit = CBass;
    static void configure(CBass& stage) { applyResumeSettings(stage); }
    static constexpr float kGain = 1.0f;
    static constexpr float kOffset = 0.0f;
};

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

namespace test {
INSTANTIATE_TYPED_TEST_SUITE_P(CBass, GroupedLoop, CBassSetup);
}  // namespace test
}  // namespace drubel
