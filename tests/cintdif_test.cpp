#include "dsp/cintdif.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace drubel {
namespace {

std::vector<float> noise(size_t n, uint32_t seed) {
    std::vector<float> v(n);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f) + 0.3f;
    }
    return v;
}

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

TEST(CIntDif, GroupedLoopMatchesPlainLoop) {
    const int32_t sizes[] = {1, 2, 7, 8, 9, 13, 31, 32, 33, 64, 100, 256, 1000};
    CIntDif grouped;
    CIntDif plain;
    uint32_t seed = 3;
    // One pair of objects through all sizes, so that the stored states are compared as well.
    for (int32_t n : sizes) {
        std::vector<float> a = noise(static_cast<size_t>(n), seed++);
        std::vector<float> b = a;
        grouped.process(a.data(), n);
        plain.processReference(b.data(), n);
        ASSERT_EQ(a, b) << "block of " << n;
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
}  // namespace drubel
