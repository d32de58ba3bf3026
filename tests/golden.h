// Golden sample values: a test compares a rendered block with stored values; with
// DRUBEL_PRINT_GOLDEN=1 in the environment it prints fresh values to paste in when a change of
// the sound is intended.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace drubel::test {

inline bool printGolden() {
    const char* v = std::getenv("DRUBEL_PRINT_GOLDEN");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

// Compares `actual` (n values) with `expected` to within `tolerance`.
inline void expectGolden(const char* name, const float* actual, size_t n,
                         const std::vector<float>& expected, float tolerance = 1e-6f) {
    if (printGolden()) {
        std::printf("// golden %s\n{", name);
        for (size_t i = 0; i < n; ++i) std::printf("%s%.9gf", i ? ", " : "", actual[i]);
        std::printf("}\n");
        return;
    }
    ASSERT_EQ(expected.size(), n) << name;
    for (size_t i = 0; i < n; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << name << "[" << i << "]";
}

}  // namespace drubel::test
