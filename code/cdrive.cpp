// Gain and hard clipping of one voice.
#include "cdrive.h"

namespace drubel {

namespace {

// The upper limit wins when the limits cross.
inline float driveSample(float x, double gain, double upper, double lower) {
    double y = x * gain;
    if (y > upper) {
        y = upper;
    } else if (y < lower) {
        y = lower;
    }
    return static_cast<float>(y);
}

}  // namespace

void CDrive::setDrive(float value) {
    drive = value;
    double v = value;
    gain = static_cast<float>(1.0 + 500.0 * (v * v * v * v * v));
}

void CDrive::setUpperLimit(float value) {
    upperLimit = value;
}

void CDrive::setLowerLimit(float value) {
    lowerLimit = value;
}

void CDrive::process(float* buffer, int32_t count) {
    // Exactly unity gain is "Drive" 0: the stage is bypassed, clipping included.
    if (gain == 1.0f || count <= 0) return;
    const double g = gain;
    const double upper = upperLimit;
    const double lower = lowerLimit;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        float* p = buffer + i;
        for (int k = 0; k < 8; ++k) p[k] = driveSample(p[k], g, upper, lower);
    }
    for (; i < count; ++i) buffer[i] = driveSample(buffer[i], g, upper, lower);
}

void CDrive::processReference(float* buffer, int32_t count) const {
    if (gain == 1.0f) return;
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = driveSample(buffer[i], gain, upperLimit, lowerLimit);
}

}  // namespace drubel
