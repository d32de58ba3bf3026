// The random numbers of the random sound and kit commands and of the filter LFO's random phase.
// The classic C-runtime linear congruential generator, seeded with 1 and never by the system,
// so that random content is the same on every platform and every run.
#pragma once

#include <cstdint>

namespace drubel {

constexpr int32_t kRandMax = 32767;

// Next value, 0 to 32767. Lock-free; callable from any thread.
int32_t getrand();

// Restarts the sequence (tests, and offline renders that must repeat exactly).
void seedRandom(uint32_t seed);

}  // namespace drubel
