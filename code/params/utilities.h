// Conversion between normalised (0 to 1) and real parameter values.
#pragma once

namespace drubel {

struct ParamDescriptor;

// (value - minimum) / (maximum - minimum).
float normalizeParam(float value, const ParamDescriptor& record);

// Stepped parameters are quantised with the bias 0.999: a value maps to the next step up unless
// it lies within 0.001 of the step below.
float denormalizeParam(float normalized, const ParamDescriptor& record);

}  // namespace drubel
