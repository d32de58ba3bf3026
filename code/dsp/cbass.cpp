// Output smoothing stage of one output.
#include "dsp/cbass.h"

#include <cstring>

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
    steady.valid = false;
}

void CBass::setSmoothGain(float value) {
    smoothGain = value;
    steady.valid = false;
}

void CBass::setDryGain(float value) {
    dryGain = value;
    steady.valid = false;
}

void CBass::process(float* buffer, int32_t count) {
    if (count <= 0) return;
    uint32_t constant;
    const bool steadyInput = constantBlock(buffer, count, constant);
    processScanned(buffer, count, steadyInput, constant);
}

void CBass::processScanned(float* buffer, int32_t count, bool steadyInput, uint32_t constant) {
    if (count <= 0) return;
    const uint32_t start = floatBits(lowState);
    if (steadyInput && steady.replays(constant, start, 0, count)) {
        fillBits(buffer, count, steady.output);
        return;
    }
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
    if (steadyInput && floatBits(lowState) == start && settles(constant, count)) {
        steady.learn(constant, start, 0, start, 0, buffer, count);
    }
}

// The state is stored as a float only at the end of a block, so a shorter block ends in the
// same state only if every sample's state rounds to it: checked once, when a block is learnt.
bool CBass::settles(uint32_t input, int32_t count) const {
    float x;
    std::memcpy(&x, &input, sizeof x);
    const BassCoefficients k{coefficient, smoothGain, dryGain};
    double low = lowState;
    for (int32_t i = 0; i < count; ++i) {
        smoothSample(x, low, k);
        if (static_cast<float>(low) != lowState) return false;
    }
    return true;
}

void CBass::processReference(float* buffer, int32_t count) {
    if (count <= 0) return;
    const BassCoefficients k{coefficient, smoothGain, dryGain};
    double low = lowState;
    for (int32_t i = 0; i < count; ++i) buffer[i] = smoothSample(buffer[i], low, k);
    lowState = static_cast<float>(low);
}

}  // namespace drubel
