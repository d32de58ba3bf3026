// One process-wide generator, advanced atomically so that the audio and editor threads may draw
// from it at the same time.
#include "shared/getrand.h"

#include <atomic>

namespace drubel {

namespace {
std::atomic<uint32_t> randomState{1};
}

int32_t getrand() {
    uint32_t x = randomState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = x * 214013u + 2531011u;
    } while (!randomState.compare_exchange_weak(x, next, std::memory_order_relaxed));
    return static_cast<int32_t>((next >> 16) & 0x7FFF);
}

void seedRandom(uint32_t seed) {
    randomState.store(seed, std::memory_order_relaxed);
}

}  // namespace drubel
