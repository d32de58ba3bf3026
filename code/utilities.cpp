// Parameter normalisation and the process-wide out-of-memory flag.
#include "utilities.h"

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
