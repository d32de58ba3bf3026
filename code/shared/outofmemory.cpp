// The out-of-memory flag: one relaxed atomic, since it only ever goes from false to true.
#include "shared/outofmemory.h"

#include <atomic>

namespace drubel {

namespace {
std::atomic<bool> outOfMemoryFlag{false};
}

void setOutOfMemory() {
    outOfMemoryFlag.store(true, std::memory_order_relaxed);
}

bool outOfMemory() {
    return outOfMemoryFlag.load(std::memory_order_relaxed);
}

}  // namespace drubel
