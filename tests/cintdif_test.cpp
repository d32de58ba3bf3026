#include "dsp/cintdif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "support/groupedloop.h"

namespace drubel {
namespace {

// Noise around a DC offset, which the blocker takes out.
struct CIntDifSetup {
    using Unit = CIntDif;
    static void configure(CIntDif&) {}
    static constexpr float kGain = 1.0f;
    static constexpr float kOffset = 0.3f;
};

TEST(CIntDif, ConstantInputDecaysWithThePole) {
    CIntDif dc;
    // In blocks of 100, so that the state also crosses block boundaries.
    std::vector<float> out(20000, 1.0f);
    for (size_t i = 0; i < out.size(); i += 100) dc.process(out.data() + i, 100);
    EXPECT_NEAR(out[0], 1.0f, 1e-9f);
    for (size_t n : {1u, 99u, 100u, 101u, 5000u, 19999u}) {
        EXPECT_NEAR(out[n] / out[n - 1], 0.9999f, 1e-6f) << n;
        EXPECT_NEAR(out[n], std::pow(0.9999, static_cast<double>(n)), 1e-4) << n;
    }
}

TEST(CIntDif, RemovesTheMeanOfASignal) {
    CIntDif dc;
    std::vector<float> block(200000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f + 0.25f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    dc.process(block.data(), static_cast<int32_t>(block.size()));
    double sum = 0.0;
    for (size_t i = block.size() - 10000; i < block.size(); ++i) sum += block[i];
    EXPECT_NEAR(sum / 10000.0, 0.0, 1e-3);
}

TEST(CIntDif, PoleIsClamped) {
    struct Case {
        float pole;
        float secondOut;  // second sample of a constant 1.0
    };
    // A pole of 1 makes the stage transparent; a pole of 0 leaves a pure difference.
    const Case cases[] = {{2.0f, 1.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, 0.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) {
        CIntDif dc;
        dc.setPole(c.pole);
        float block[2] = {1.0f, 1.0f};
        dc.process(block, 2);
        EXPECT_NEAR(block[0], 1.0f, 1e-9f) << c.pole;
        EXPECT_NEAR(block[1], c.secondOut, 1e-9f) << c.pole;
    }
}

TEST(CIntDif, CountZeroOrLessChangesNothing) {
    CIntDif dc;
    float x = 1.0f;
    dc.process(&x, 1);
    dc.process(&x, 0);
    dc.process(&x, -1);
    float next = 1.0f;
    dc.process(&next, 1);
    EXPECT_NEAR(next, 0.9999f, 1e-7f);
}

}  // namespace

namespace test {
INSTANTIATE_TYPED_TEST_SUITE_P(CIntDif, GroupedLoop, CIntDifSetup);
}  // namespace test
}  // namespace drubel
