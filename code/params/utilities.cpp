// Parameter normalisation and the process-wide out-of-memory flag.
#include "params/utilities.h"

#include <atomic>
#include <cmath>

#include "params/parameters.h"

namespace drubel {

namespace {
std::atomic<bool> outOfMemoryFlag{false};
}

float normalizeParam(float value, const ParamDescriptor& record) {
    return static_cast<float>((static_cast<double>(value) - record.minimum) /
                              (static_cast<double>(record.maximum) - record.minimum));
}

float denormalizeParam(float normalized, const ParamDescriptor& record) {
    double x = normalized;
    if (record.steps > 0.0f) x = std::floor(x * record.steps + 0.999) / record.steps;
    return static_cast<float>(x * (static_cast<double>(record.maximum) - record.minimum) +
                              record.minimum);
}

void setOutOfMemory() {
    outOfMemoryFlag.store(true, std::memory_order_relaxed);
}
bool outOfMemory() {
    return outOfMemoryFlag.load(std::memory_order_relaxed);
}

}  // namespace drubel
