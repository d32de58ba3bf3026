// One typed test for the output-path units whose `process` runs in groups of samples: it must give
// the plain per-sample loop of `processReference` bit for bit over a table of block sizes, with
// one pair of units through all sizes so that the states carried between blocks are checked too.
//
// A unit's test defines a setup type and instantiates the suite with it:
//   struct Setup { using Unit = ...; static void configure(Unit&); static constexpr float
//                  kGain = ..., kOffset = ...; };   // the noise that the unit is fed
//   namespace drubel::test { INSTANTIATE_TYPED_TEST_SUITE_P(Name, GroupedLoop, Setup); }
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "noise.h"

namespace drubel::test {

template <typename Setup>
class GroupedLoop : public ::testing::Test {};

TYPED_TEST_SUITE_P(GroupedLoop);

TYPED_TEST_P(GroupedLoop, MatchesThePlainLoop) {
    const int32_t sizes[] = {1, 2, 7, 8, 9, 13, 31, 32, 33, 64, 100, 256, 1000};
    typename TypeParam::Unit grouped;
    typename TypeParam::Unit plain;
    TypeParam::configure(grouped);
    TypeParam::configure(plain);
    uint32_t seed = 11;
    for (int32_t n : sizes) {
        std::vector<float> a =
            noise(static_cast<size_t>(n), seed++, TypeParam::kGain, TypeParam::kOffset);
        std::vector<float> b = a;
        grouped.process(a.data(), n);
        plain.processReference(b.data(), n);
        ASSERT_EQ(a, b) << "block of " << n;
    }
}

REGISTER_TYPED_TEST_SUITE_P(GroupedLoop, MatchesThePlainLoop);

}  // namespace drubel::test
