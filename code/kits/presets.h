// The eight factory kits, built into the library. Their source is the readable kit files in
// tools/kits/; the build turns them into the generated table behind this interface.
#pragma once

#include "params/parameters.h"

namespace drubel {

constexpr int kNumFactoryKits = 8;

struct FactoryKit {
    const char* name;
    float values[kNumParameters];  // normalised, in host parameter order
};

const FactoryKit& factoryKit(int k);  // 0..7

}  // namespace drubel
