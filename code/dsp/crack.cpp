// Crack pulses: out = ramp^2, then the ramp falls by one step and wraps at 0, carrying the
// fraction so that the pulse rate stays exact.
#include "dsp/crack.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <cmath>
#include <limits>

namespace drubel {

namespace {

constexpr int32_t kEndless = std::numeric_limits<int32_t>::max();
// "Cycles" above this mean a burst without end.
constexpr int32_t kLongestBurst = 49;

// Samples 0 to run - 1 of a pulse from `start`, each start - k * step squared.
void writePulse(float* out, double start, double step, int32_t run) {
    int32_t k = 0;
#if defined(__SSE2__)
    // The sample numbers as doubles counted up in registers (exact: whole numbers), so that the
    // loop converts no integer.
    const __m128d s = _mm_set1_pd(start);
    const __m128d d = _mm_set1_pd(step);
    const __m128d four = _mm_set1_pd(4.0);
    __m128d k01 = _mm_set_pd(1.0, 0.0);
    __m128d k23 = _mm_set_pd(3.0, 2.0);
    for (; k + 4 <= run; k += 4) {
        const __m128d r01 = _mm_sub_pd(s, _mm_mul_pd(k01, d));
        const __m128d r23 = _mm_sub_pd(s, _mm_mul_pd(k23, d));
        const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(r01, r01));
        const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(r23, r23));
        _mm_storeu_ps(out + k, _mm_movelh_ps(lo, hi));
        k01 = _mm_add_pd(k01, four);
        k23 = _mm_add_pd(k23, four);
    }
#endif
    for (; k < run; ++k) {
        const double r = start - static_cast<double>(k) * step;
        out[k] = static_cast<float>(r * r);
    }
}

}  // namespace

void CrackGenerator::setSampleRate(float rate) {
    sampleRate_ = rate > 1.0f ? rate : 44100.0f;
    burstStep_ = -1.0f;
}

void CrackGenerator::setSpeed(float v) {
    if (v == speed_) return;
    speed_ = v;
    burstStep_ = -1.0f;
    computeStep();
}

void CrackGenerator::setLength(float v) {
    // Bounded before truncation: every negative count means no pulses and every count above 49
    // means endless, so the clamp changes nothing but keeps the conversion defined.
    if (!(v > -1.0f)) v = -1.0f;
    if (v > 50.0f) v = 50.0f;
    const int32_t cycles = static_cast<int32_t>(v);
    if (cycles == length_) return;
    length_ = cycles > kLongestBurst ? kEndless : cycles;
}

void CrackGenerator::trigger() {
    cycle_ = 0;
    ramp_ = 1.0f;
    computeStep();
}

void CrackGenerator::reset() {
    rampStep_ = 0.0f;
    cycle_ = 10;
    ramp_ = 1.0f;
}

void CrackGenerator::computeStep() {
    if (cycle_ > length_) {
        rampStep_ = 0.0f;
        return;
    }
    // Computed once per speed and rate, not at every note.
    if (!(burstStep_ >= 0.0f)) {
        burstStep_ = static_cast<float>(cachedPow(powers_, 5000.0, static_cast<double>(speed_)) /
                                        sampleRate_);
    }
    rampStep_ = burstStep_;
}

// The ramp and the step are floats, so every value the ramp takes (ramp - k * step, plus a 1.0 at
// each wrap, never above 1 in size) is a multiple of the smaller of their last bits' weights.
// While that weight is at least 2^-52 every such value is a double, so each subtraction of the
// chain is exact and sample k of a pulse is start - k * step, computed at once.
bool CrackGenerator::exactStretches(double ramp, double step) const {
    constexpr int kFinestExponent = -52 + 23;  // a float's last bit lies 23 places below its first
    if (!(step > 0.0 && step < 1.0 && ramp > 0.0 && ramp <= 1.0)) return false;
    return std::ilogb(step) >= kFinestExponent && std::ilogb(ramp) >= kFinestExponent;
}

void CrackGenerator::process(float* buffer, int32_t count) {
    renderBlock<true>(buffer, count);
}

void CrackGenerator::advance(int32_t count) {
    renderBlock<false>(nullptr, count);
}

template <bool kWrite>
void CrackGenerator::renderBlock(float* buffer, int32_t count) {
    if (count <= 0) return;
    double ramp = ramp_;
    double step = rampStep_;
    if (step == 0.0 && ramp > 0.0) {
        // No burst: the ramp stands still, so every sample is the same.
        if (!kWrite) return;
        const float out = static_cast<float>(ramp * ramp);
        for (int32_t i = 0; i < count; ++i) buffer[i] = out;
        return;
    }
    if (!exactStretches(ramp, step)) {
        renderChain<kWrite>(buffer, count);
        return;
    }
    int32_t cycle = cycle_;
    const int32_t length = length_;
    int32_t i = 0;
    while (i < count) {
        if (step == 0.0) {
            // The burst ended: the ramp stands at 1.
            if (kWrite) {
                for (; i < count; ++i) buffer[i] = 1.0f;
            }
            break;
        }
        // The samples up to the one whose step reaches 0 or below; the first guess may be off
        // by one either way in the division's rounding, the exact comparisons settle it.
        const double start = ramp;
        double guess = std::ceil(start / step);
        if (guess < 1.0) guess = 1.0;
        const int32_t left = count - i;
        int32_t n = guess > static_cast<double>(left) ? left + 1 : static_cast<int32_t>(guess);
        while (n > 1 && start - static_cast<double>(n - 1) * step <= 0.0) --n;
        while (n <= left && start - static_cast<double>(n) * step > 0.0) ++n;
        const int32_t run = n <= left ? n : left;
        if (kWrite) writePulse(buffer + i, start, step, run);
        i += run;
        ramp = start - static_cast<double>(run) * step;
        if (run < n) break;  // the block ends inside the pulse
        endPulse(ramp, step, cycle, length);
    }
    ramp_ = static_cast<float>(ramp);
    rampStep_ = static_cast<float>(step);
    cycle_ = cycle;
}

// The next pulse starts, or the burst ends after its last; the count wraps instead of
// overflowing after 2^31 pulses of an endless burst.
void CrackGenerator::endPulse(double& ramp, double& step, int32_t& cycle, int32_t length) {
    cycle = static_cast<int32_t>(static_cast<uint32_t>(cycle) + 1u);
    ramp += 1.0;
    if (cycle > length) {
        ramp = 1.0;
        step = 0.0;
    }
}

void CrackGenerator::processPlain(float* buffer, int32_t count) {
    renderChain<true>(buffer, count);
}

template <bool kWrite>
void CrackGenerator::renderChain(float* buffer, int32_t count) {
    if (count <= 0) return;
    double ramp = ramp_;
    double step = rampStep_;
    int32_t cycle = cycle_;
    const int32_t length = length_;
    for (int32_t i = 0; i < count; ++i) {
        if (kWrite) buffer[i] = static_cast<float>(ramp * ramp);
        ramp -= step;
        if (ramp <= 0.0) endPulse(ramp, step, cycle, length);
    }
    ramp_ = static_cast<float>(ramp);
    rampStep_ = static_cast<float>(step);
    cycle_ = cycle;
}

bool CrackGenerator::uniformProduct(double level, float& sample, bool& steady) const {
    const double ramp = ramp_;
    const double step = rampStep_;
    steady = step == 0.0 && ramp > 0.0;
    if (steady) {
        sample = static_cast<float>(ramp * ramp);
        return true;
    }
    // With a step of at most 1 from a ramp within [-1, 1], the ramp stays there: every sample is
    // finite and not negative, and its product with a zero is that zero.
    if (level == 0.0 && step >= 0.0 && step <= 1.0 && ramp >= -1.0 && ramp <= 1.0) {
        sample = 0.0f;
        return true;
    }
    return false;
}

}  // namespace drubel
