// Parameter normalisation.
#include "params/utilities.h"

#include <cmath>

#include "params/parameters.h"

namespace drubel {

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

}  // namespace drubel
