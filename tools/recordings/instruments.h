// The three synthesised instruments of the built-in recordings, rendered as 16-bit mono at
// 44100 Hz with their peak at -0.5 dBFS.
#pragma once

#include <cstdint>
#include <vector>

namespace drubel::recordings {

constexpr double kRate = 44100.0;

std::vector<int16_t> renderClosedHihat(int length);
std::vector<int16_t> renderOpenHihat(int length);
std::vector<int16_t> renderCrash(int length);

}  // namespace drubel::recordings
