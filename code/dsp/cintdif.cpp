// DC blocker of one output.
#include "dsp/cintdif.h"

#include "dsp/dsp.h"

namespace drubel {

namespace {

inline float blockDc(float x, double& prevIn, double& prevOut, double pole) {
    double y = (x - prevIn) + (pole * prevOut + kAntiDenormal);
    prevIn = x;
    prevOut = y;
    return static_cast<float>(y);
}

}  // namespace

void CIntDif::setPole(float value) {
    pole = limitTo(value, 0.0f, 1.0f);
    steady.valid = false;
}

void CIntDif::process(float* buffer, int32_t count) {
    if (count <= 0) return;
    uint32_t constant;
    const bool steadyInput = constantBlock(buffer, count, constant);
    uint32_t filled;
    processScanned(buffer, count, steadyInput, constant, filled);
}

bool CIntDif::processScanned(float* buffer, int32_t count, bool steadyInput, uint32_t constant,
                             uint32_t& filled) {
    if (count <= 0) return false;
    // The output of a steady block is its state, and the state the last input: every shorter
    // block from there ends in the same state.
    const uint32_t s0 = floatBits(prevIn);
    const uint32_t s1 = floatBits(prevOut);
    if (steadyInput && steady.replays(constant, s0, s1, count)) {
        fillBits(buffer, count, steady.output);
        filled = steady.output;
        return true;
    }
    double in = prevIn;
    double out = prevOut;
    const double p = pole;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        float* b = buffer + i;
        b[0] = blockDc(b[0], in, out, p);
        b[1] = blockDc(b[1], in, out, p);
        b[2] = blockDc(b[2], in, out, p);
        b[3] = blockDc(b[3], in, out, p);
        b[4] = blockDc(b[4], in, out, p);
        b[5] = blockDc(b[5], in, out, p);
        b[6] = blockDc(b[6], in, out, p);
        b[7] = blockDc(b[7], in, out, p);
    }
    for (; i < count; ++i) buffer[i] = blockDc(buffer[i], in, out, p);
    prevIn = static_cast<float>(in);
    prevOut = static_cast<float>(out);
    if (steadyInput) {
        steady.learn(constant, s0, s1, floatBits(prevIn), floatBits(prevOut), buffer, count);
    }
    return false;
}

void CIntDif::processReference(float* buffer, int32_t count) {
    if (count <= 0) return;
    double in = prevIn;
    double out = prevOut;
    for (int32_t i = 0; i < count; ++i) buffer[i] = blockDc(buffer[i], in, out, pole);
    prevIn = static_cast<float>(in);
    prevOut = static_cast<float>(out);
}

}  // namespace drubel
