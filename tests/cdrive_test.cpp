#include "dsp/cdrive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/groupedloop.h"

namespace drubel {
namespace {

// The voice's limits.
void voiceLimits(CDrive& drive) {
    drive.setUpperLimit(1.0f);
    drive.setLowerLimit(-1.0f);
}

// Quiet noise, so that the drive shapes it without reaching the limits.
struct CDriveSetup {
    using Unit = CDrive;
    static void configure(CDrive& drive) {
        voiceLimits(drive);
        drive.setDrive(0.6f);
    }
    static constexpr float kGain = 0.01f;
    static constexpr float kOffset = 0.0f;
};

TEST(CDrive, ZeroDriveLeavesEvenLoudSamplesUntouched) {
    CDrive drive;
    voiceLimits(drive);
    drive.setDrive(0.0f);
    std::vector<float> block = {1.7f, -3.0f, 0.5f, 1.7f, 1.7f, 1.7f, 1.7f, 1.7f, 1.7f, 250.0f};
    const std::vector<float> before = block;
    drive.process(block.data(), static_cast<int32_t>(block.size()));
    EXPECT_EQ(block, before);
}

TEST(CDrive, GainAndClipping) {
    struct Case {
        float drive, in, out;
    };
    const Case cases[] = {
        {1.0f, 0.01f, 1.0f},        // 5.01 clipped
        {1.0f, -0.002f, -1.0f},     // -1.002 clipped
        {1.0f, 0.001f, 0.501f},     // below the ceiling
        {1.0f, 0.0f, 0.0f},         //
        {0.5f, 0.01f, 0.16625f},    // gain 1 + 500/32
        {0.5f, -0.1f, -1.0f},       //
        {0.2f, 0.5f, 0.5f * 1.16f}  // gain 1 + 500 * 0.00032
    };
    for (const Case& c : cases) {
        CDrive drive;
        voiceLimits(drive);
        drive.setDrive(c.drive);
        float x = c.in;
        drive.process(&x, 1);
        EXPECT_NEAR(x, c.out, 1e-6f) << "drive " << c.drive << " in " << c.in;
    }
}

TEST(CDrive, ConstructionLimitsAreAsymmetric) {
    CDrive drive;
    drive.setDrive(1.0f);
    float block[2] = {1.0f, -1.0f};
    drive.process(block, 2);
    EXPECT_FLOAT_EQ(block[0], 0.6f);
    EXPECT_FLOAT_EQ(block[1], -0.3f);
}

TEST(CDrive, CountZeroOrLessTouchesNothing) {
    CDrive drive;
    drive.setDrive(1.0f);
    float x = 0.5f;
    drive.process(&x, 0);
    drive.process(&x, -5);
    EXPECT_EQ(x, 0.5f);
}

}  // namespace

namespace test {
INSTANTIATE_TYPED_TEST_SUITE_P(CDrive, GroupedLoop, CDriveSetup);
}  // namespace test
}  // namespace drubel
