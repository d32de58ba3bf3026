// Output smoothing stage of one output.
#include "dsp/cbass.h"

#include "dsp/dsp.h"

namespace drubel {

namespace {

struct BassCoefficients {
    double coefficient;
    double smoothGain;
    double dryGain;
};

inline float smoothSample(float x, double& low, const BassCoefficients& k) {
    double in = x + kAntiDenormal;
    low = low + (in - low) * k.coefficient;
    return static_cast<float>(k.dryGain * in + k.smoothGain * low);
}

}  // namespace

void CBass::setCoefficient(float value) {
    coefficient = value;
}

void CBass::setSmoothGain(float value) {
    smoothGain = value;
}

void CBass::setDryGain(float value) {
    dryGain = value;
}

void CBass::process(float* buffer, int32_t count) {
    if (count <= 0) return;
    const BassCoefficients k{coefficient, smoothGain, dryGain};
    double low = lowState;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        float* b = buffer + i;
        b[0] = smoothSample(b[0], low, k);
        b[1] = smoothSample(b[1], low, k);
        b[2] = smoothSample(b[2], low, k);
        b[3] = smoothSample(b[3], low, k);
        b[4] = smoothSample(b[4], low, k);
        b[5] = smoothSample(b[5], low, k);
        b[6] = smoothSample(b[6], low, k);
        b[7] = smoothSample(b[7], low, k);
    }
    for (; i < count; ++i) buffer[i] = smoothSample(buffer[i], low, k);
    lowState = static_cast<float>(low);
}

void CBass::processReference(float* buffer, int32_t count) {
    if (count <= 0) return;
    const BassCoefficients k{coefficient, smoothGain, dryGain};
    double low = lowState;
    for (int32_t i = 0; i < count; ++i) buffer[i] = smoothSample(buffer[i], low, k);
    lowState = static_cast<float>(low);
}

}  // namespace drubel
