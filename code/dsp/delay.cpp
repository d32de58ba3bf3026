// The stereo spread delay: per-call tap lengths, two filtered taps and the clamped feedback path.
#include "dsp/delay.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "dsp/dsp.h"
#include "dsp/steadyblock.h"
#include "shared/outofmemory.h"

namespace drubel {

namespace {

constexpr float kDefaultRate = 44100.0f;
// One 4/4 bar at the fallback tempo fills the 2-second line.
constexpr double kClocksPerLine = 4.0 * kClocksPerQuarter;
constexpr double kPhaseLimit = 1.4142;    // the sweep phase runs in [-kPhaseLimit, kPhaseLimit)
constexpr double kPhaseSpan = 2.8284;     // one sweep cycle
constexpr double kWrittenLimit = 3.0;     // keeps feedback of +-1 from growing without bound
constexpr double kMaxSyncClocks = 192.0;  // the longest note length of the sync table
constexpr uint32_t kMaxLineLength = 1u << 30;  // far beyond any real rate; keeps indices in 32 bits

// A tap length split into the whole samples behind the newest stored sample and the fraction
// towards the next older one.
struct TapPosition {
    uint32_t whole;
    double fraction;
};

inline TapPosition tapPosition(double length) {
    const auto whole = static_cast<uint32_t>(length);  // lengths are never negative
    return {whole, length - static_cast<double>(whole)};
}

inline float readTap(const float* line, uint32_t newest, uint32_t mask, TapPosition tap) {
    const double x0 = line[(newest - tap.whole) & mask];
    const double x1 = line[(newest - tap.whole - 1u) & mask];
    return static_cast<float>(x0 + (x1 - x0) * tap.fraction);
}

// A zero or denormal float (exponent field 0) becomes 0, so that decaying filter states never
// linger in the slow denormal range.
inline float flushed(float x) {
    return std::fabs(x) < FLT_MIN ? 0.0f : x;
}

// A NaN from the send would otherwise stay in the line for good (only a change of line length
// clears it), so it is written as silence.
inline float limitedWrite(double w) {
    double v = w > kWrittenLimit ? kWrittenLimit : w;
    v = v < -kWrittenLimit ? -kWrittenLimit : v;
    return static_cast<float>(w == w ? v : 0.0);
}

}  // namespace

DelayEffect::DelayEffect()
    : timeFraction(0.1f),
      syncClocks(0),
      spread(0),
      feedback(0),
      lfoSpeed(0.1f),
      lfoDepth(0),
      loCutFactor(1),
      hiCut(1),
      sampleRate(kDefaultRate) {
    setSampleRate(kDefaultRate);
}

void DelayEffect::setTime(float time) {
    const float t = limitTo(time, 0.0f, 1.0f);
    timeFraction = t * t;
}

void DelayEffect::setSync(float clocks) {
    syncClocks = limitTo(clocks, 0.0f, static_cast<float>(kMaxSyncClocks));
}

void DelayEffect::setFeedback(float v) {
    feedback = limitTo(v, -1.0f, 1.0f);
}

void DelayEffect::setSpread(float v) {
    spread = limitTo(v, -0.5f, 0.5f);
}

void DelayEffect::setModSpeed(float speed) {
    lfoSpeed = limitTo(speed, 0.0f, 1.0f);
    updateModIncrement();
}

void DelayEffect::setModDepth(float depth) {
    lfoDepth = limitTo(depth, 0.0f, 1.0f);
}

void DelayEffect::setLoCut(float loCut) {
    loCutFactor = 1.0f - 0.5f * limitTo(loCut, 0.0f, 1.0f);
    updateFilterWeights();
}

void DelayEffect::setHiCut(float v) {
    hiCut = limitTo(v, 0.0f, 1.0f);
    updateFilterWeights();
}

// One-pole low-pass of coefficient a^2 whose input is x[n] - (1 - b) x[n-1]: the low cut takes
// the 0 Hz gain down to 2b - 1 and leaves the gain at the Nyquist frequency at 1.
void DelayEffect::updateFilterWeights() {
    const double a = 0.999 * hiCut + 0.001;
    const double f2 = static_cast<double>(loCutFactor) * loCutFactor;
    const double b = 0.5 * (f2 * f2) + 0.5;
    const double a2 = a * a;
    coefNow = static_cast<float>(b * a2);
    coefPrev = static_cast<float>((b - 1.0) * a2);
    coefHold = static_cast<float>(1.0 - a2);
}

void DelayEffect::updateModIncrement() {
    const double rate = 0.01 * std::pow(1000.0, static_cast<double>(lfoSpeed));  // Hz
    // Below a sweep cycle per sample, so that one wrap keeps the phase in its range at any rate.
    modIncrement = static_cast<float>(std::min(kPhaseSpan * rate / sampleRate, 0.5 * kPhaseSpan));
}

void DelayEffect::setSampleRate(float rate) {
    if (!(rate > 1.0f)) rate = kDefaultRate;
    sampleRate = rate;
    const double samples = std::ceil(2.0 * static_cast<double>(rate));
    maxDelaySamples = static_cast<float>(samples);

    // The smallest power of two above the longest tap, so that wrapping is a mask.
    uint32_t length = 0;
    if (samples < static_cast<double>(kMaxLineLength)) {
        length = 1;
        while (static_cast<double>(length) <= samples) length <<= 1;
    }
    bool fresh = false;
    if (!line || length != lineMask + 1) {
        line.reset();  // freed first so that the new line has the memory
        lineMask = 0;
        if (length != 0) line.reset(new (std::nothrow) float[length]());
        if (line) {
            lineMask = length - 1;
            fresh = true;
        } else {
            setOutOfMemory();
        }
    }
    reset();
    if (fresh) zeroWrites = lineMask + 1;
}

void DelayEffect::reset() {
    tapOutA = 0;
    tapOutB = 0;
    tapPrevA = 0;
    tapPrevB = 0;
    updateFilterWeights();
    updateModIncrement();
    writeIndex = 0;
    modPhase = 0;
    zeroWrites = 0;  // the line is kept, but which of its samples are zero is no longer known
}

// The delay time as a fraction of the line, 0 to 1.
double DelayEffect::lineFraction(const SongTime& time) const {
    if (!(syncClocks > 0)) return timeFraction;
    // Hosts report a tempo without setting its validity flag, so only the value is checked: a
    // tempo of 0, below 0, NaN or infinite would never let the halving below end.
    double tempo = kFallbackTempo;
    if (std::isfinite(time.tempo) && time.tempo > 0.0) tempo = time.tempo;
    double t = (syncClocks / kClocksPerLine) * (kFallbackTempo / tempo);
    if (!std::isfinite(t)) t = syncClocks / kClocksPerLine;  // a tempo so near 0 it overflows
    // Note lengths beyond 2 seconds fall back to a half, a quarter and so on.
    while (t > 1.0) t *= 0.5;
    return t;
}

void DelayEffect::process(float* left, float* right, float* send, const SongTime& time,
                          int32_t count) {
    processWith(false, left, right, send, time, count);
}

void DelayEffect::processPlain(float* left, float* right, float* send, const SongTime& time,
                               int32_t count) {
    processWith(true, left, right, send, time, count);
}

void DelayEffect::processWith(bool plain, float* left, float* right, float* send,
                              const SongTime& time, int32_t count) {
    if (count <= 0) return;
    if (!line) {
        std::fill(send, send + count, 0.0f);
        return;
    }
    const double t = lineFraction(time);
    const double tB = (1.0 - std::fabs(static_cast<double>(spread))) * t;
    const double fullA = t * maxDelaySamples;
    const double fullB = tB * maxDelaySamples;
    float* outA = spread >= 0.0f ? right : left;
    float* outB = spread >= 0.0f ? left : right;
    const bool modulated = lfoDepth != 0.0f;
    if (silent(send, count)) {
        if (modulated) {
            runSilent<true>(outA, outB, count);
        } else {
            runSilent<false>(outA, outB, count);
        }
        return;
    }
#if defined(__SSE2__)
    // Both taps on one buffer (a host's two null outputs) must add one after the other.
    if (!plain && outA != outB) {
        if (modulated) {
            runPaired<true>(outA, outB, send, fullA, fullB, count);
        } else {
            runPaired<false>(outA, outB, send, fullA, fullB, count);
        }
        countZeroWrites(count);
        return;
    }
#endif
    if (modulated) {
        run<true>(outA, outB, send, fullA, fullB, count);
    } else {
        run<false>(outA, outB, send, fullA, fullB, count);
    }
    countZeroWrites(count);
}

// A line of zero bits, zero taps and a send of zero bits: every tap reads +0, the filters give
// +0 (their weights keep their signs: hold and now >= 0, prev <= 0), the feedback writes +0.
bool DelayEffect::silent(const float* send, int32_t count) const {
    if (zeroWrites <= lineMask) return false;
    if ((floatBits(tapOutA) | floatBits(tapOutB) | floatBits(tapPrevA) | floatBits(tapPrevB)) !=
        0) {
        return false;
    }
    uint32_t bits;
    return constantBlock(send, count, bits) && bits == 0;
}

// What run() does in silence: only the outputs' + 0 (which turns -0 into +0), the write
// position and the sweep move.
template <bool kModulated>
void DelayEffect::runSilent(float* outA, float* outB, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        outB[n] = static_cast<float>(static_cast<double>(outB[n]) + 0.0);
        outA[n] = static_cast<float>(static_cast<double>(outA[n]) + 0.0);
    }
    if constexpr (kModulated) {
        const double increment = modIncrement;
        float phase = modPhase;
        for (int32_t n = 0; n < count; ++n) {
            double next = static_cast<double>(phase) + increment;
            if (next >= kPhaseLimit) next -= kPhaseSpan;
            phase = static_cast<float>(next);
        }
        modPhase = phase;
    }
    writeIndex = (writeIndex + static_cast<uint32_t>(count)) & lineMask;
    zeroWrites =
        zeroWrites + static_cast<uint32_t>(count) > lineMask ? lineMask + 1 : zeroWrites + count;
}

// How many of the latest writes hold zero bits, from the block just written.
void DelayEffect::countZeroWrites(int32_t count) {
    const float* buffer = line.get();
    uint32_t zeros = 0;
    const uint32_t written = static_cast<uint32_t>(count);
    while (zeros < written && floatBits(buffer[(writeIndex - zeros) & lineMask]) == 0) ++zeros;
    if (zeros < written) {
        zeroWrites = zeros;
    } else {
        zeroWrites = zeroWrites + written > lineMask ? lineMask + 1 : zeroWrites + written;
    }
}

template <bool kModulated>
void DelayEffect::run(float* outA, float* outB, float* send, double fullA, double fullB,
                      int32_t count) {
    float* const buffer = line.get();
    const uint32_t mask = lineMask;
    uint32_t newest = writeIndex;
    const double now = coefNow;
    const double prev = coefPrev;
    const double hold = coefHold;
    const double fb = feedback;
    const double depth = lfoDepth;
    const double increment = modIncrement;
    // Every state that crosses a sample is kept as a float, so that the result does not depend
    // on how the host splits its blocks.
    float phase = modPhase;
    float yA = tapOutA;
    float yB = tapOutB;
    float xA = tapPrevA;
    float xB = tapPrevB;
    TapPosition tapA = tapPosition(fullA);
    TapPosition tapB = tapPosition(fullB);

    for (int32_t n = 0; n < count; ++n) {
        if constexpr (kModulated) {
            // A parabola close to a sine, 0 to 1, taken from the phase before the advance.
            const double p = phase;
            const double m = p * (kPhaseLimit - std::fabs(p)) + 0.5;
            double next = p + increment;
            if (next >= kPhaseLimit) next -= kPhaseSpan;
            phase = static_cast<float>(next);
            tapA = tapPosition(fullA * (1.0 - depth * m));
            tapB = tapPosition(fullB * (1.0 - depth + depth * m));
        }
        const float b = readTap(buffer, newest, mask, tapB);
        const float a = readTap(buffer, newest, mask, tapA);
        yB = flushed(yB);
        yA = flushed(yA);
        xB = flushed(xB);
        xA = flushed(xA);
        yB = static_cast<float>(hold * yB + now * b + prev * xB);
        yA = static_cast<float>(hold * yA + now * a + prev * xA);
        xB = b;
        xA = a;
        outB[n] = static_cast<float>(static_cast<double>(outB[n]) + yB);
        outA[n] = static_cast<float>(static_cast<double>(outA[n]) + yA);
        newest = (newest + 1u) & mask;
        buffer[newest] = limitedWrite(static_cast<double>(send[n]) + fb * yA);
        send[n] = 0.0f;
    }

    writeIndex = newest;
    modPhase = phase;
    tapOutA = yA;
    tapOutB = yB;
    tapPrevA = xA;
    tapPrevB = xB;
}

#if defined(__SSE2__)
// run() with tap A in the low lane and tap B in the high lane of each vector: every operation of
// a tap is the plain loop's, in its order. Tap A's length factor 1 - depth * m is taken as
// 1 + (-(depth * m)), which is the same number, so that both lanes add.
template <bool kModulated>
void DelayEffect::runPaired(float* outA, float* outB, float* send, double fullA, double fullB,
                            int32_t count) {
    float* const buffer = line.get();
    const uint32_t mask = lineMask;
    uint32_t newest = writeIndex;
    const __m128d now = _mm_set1_pd(coefNow);
    const __m128d prev = _mm_set1_pd(coefPrev);
    const __m128d hold = _mm_set1_pd(coefHold);
    const double fb = feedback;
    const double depth = lfoDepth;
    const double increment = modIncrement;
    const __m128d full = _mm_set_pd(fullB, fullA);
    const __m128d base = _mm_set_pd(1.0 - depth, 1.0);
    const __m128d sign = _mm_set_pd(1.0, -1.0);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 smallest = _mm_set1_ps(FLT_MIN);
    const __m128d magnitudes = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d smallests = _mm_set1_pd(FLT_MIN);
    // hold times a flushed output is hold * +0; chosen after the product, so that the flush's
    // comparison runs beside the product instead of before it on the filters' chain.
    const __m128d holdZero = _mm_mul_pd(hold, _mm_setzero_pd());
    float phase = modPhase;
    // The filters' states, tap A's in the low lane.
    __m128 y = _mm_unpacklo_ps(_mm_set_ss(tapOutA), _mm_set_ss(tapOutB));
    __m128 x = _mm_unpacklo_ps(_mm_set_ss(tapPrevA), _mm_set_ss(tapPrevB));
    // Lengths are never negative and below 2^30, so the 32-bit truncation is tapPosition's.
    __m128d length = full;
    __m128i whole = _mm_cvttpd_epi32(length);
    __m128d fraction = _mm_sub_pd(length, _mm_cvtepi32_pd(whole));
    uint32_t wholeA = static_cast<uint32_t>(_mm_cvtsi128_si32(whole));
    uint32_t wholeB = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1)));

    // The sweep's tap positions are computed 64 samples ahead of their use: inside the sample
    // that reads them, their chain (the phase, the positions, the reads) waited behind the
    // filters' chain for room to run ahead, and in a pass of their own the phase's chain no
    // longer overlapped the filters'.
    constexpr int32_t kAhead = 64;
    alignas(16) double fractions[2 * kAhead];
    alignas(16) uint32_t wholes[2 * kAhead];
    auto sweep = [&](int32_t slot) {
        const double p = phase;
        const double m = p * (kPhaseLimit - std::fabs(p)) + 0.5;
        double next = p + increment;
        if (next >= kPhaseLimit) next -= kPhaseSpan;
        phase = static_cast<float>(next);
        length = _mm_mul_pd(full, _mm_add_pd(base, _mm_mul_pd(sign, _mm_set1_pd(depth * m))));
        whole = _mm_cvttpd_epi32(length);
        _mm_store_pd(fractions + 2 * slot, _mm_sub_pd(length, _mm_cvtepi32_pd(whole)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(wholes + 2 * slot), whole);
    };
    if constexpr (kModulated) {
        for (int32_t k = 0; k < std::min(kAhead, count); ++k) sweep(k);
    }
    for (int32_t n = 0; n < count; ++n) {
        if constexpr (kModulated) {
            const int32_t slot = n & (kAhead - 1);
            fraction = _mm_load_pd(fractions + 2 * slot);
            wholeA = wholes[2 * slot];
            wholeB = wholes[2 * slot + 1];
            if (n + kAhead < count) sweep(slot);
        }
        const __m128 near = _mm_unpacklo_ps(_mm_load_ss(buffer + ((newest - wholeA) & mask)),
                                            _mm_load_ss(buffer + ((newest - wholeB) & mask)));
        const __m128 far = _mm_unpacklo_ps(_mm_load_ss(buffer + ((newest - wholeA - 1u) & mask)),
                                           _mm_load_ss(buffer + ((newest - wholeB - 1u) & mask)));
        const __m128d x0 = _mm_cvtps_pd(near);
        const __m128d x1 = _mm_cvtps_pd(far);
        const __m128 taps = _mm_cvtpd_ps(_mm_add_pd(x0, _mm_mul_pd(_mm_sub_pd(x1, x0), fraction)));
        x = _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(x, magnitude), smallest), x);
        const __m128d yIn = _mm_cvtps_pd(y);
        const __m128d flush = _mm_cmplt_pd(_mm_and_pd(yIn, magnitudes), smallests);
        const __m128d heldY =
            _mm_or_pd(_mm_andnot_pd(flush, _mm_mul_pd(hold, yIn)), _mm_and_pd(flush, holdZero));
        y = _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(heldY, _mm_mul_pd(now, _mm_cvtps_pd(taps))),
                                    _mm_mul_pd(prev, _mm_cvtps_pd(x))));
        x = taps;
        const __m128d yd = _mm_cvtps_pd(y);
        const __m128 sums = _mm_cvtpd_ps(_mm_add_pd(
            _mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(outA + n), _mm_load_ss(outB + n))), yd));
        _mm_store_ss(outA + n, sums);
        _mm_store_ss(outB + n, _mm_shuffle_ps(sums, sums, 1));
        newest = (newest + 1u) & mask;
        buffer[newest] = limitedWrite(static_cast<double>(send[n]) + fb * _mm_cvtsd_f64(yd));
        send[n] = 0.0f;
    }

    writeIndex = newest;
    modPhase = phase;
    tapOutA = _mm_cvtss_f32(y);
    tapOutB = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
    tapPrevA = _mm_cvtss_f32(x);
    tapPrevB = _mm_cvtss_f32(_mm_shuffle_ps(x, x, 1));
}
#endif

}  // namespace drubel
