// The closed hihat recording: 16-bit signed mono samples, taken as 44100 Hz material. The data
// is synthesised at build time by tools/recordings.
#pragma once

#include <cstdint>

namespace drubel {

constexpr int32_t kClosedHihatLength = 7260;  // 0.165 s at 44100 Hz

extern const int16_t kClosedHihatSamples[kClosedHihatLength];

}  // namespace drubel
