// Gain and hard clipping of one voice.
#include "dsp/cdrive.h"

#include "dsp/voiceloops.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace drubel {

namespace {

#if defined(__SSE2__)
// Two samples of driveSample with the same operations: exact product, the same ordered
// comparisons as selects, one rounding to float.
inline __m128d drivePair(__m128d y, __m128d upper, __m128d lower) {
    __m128d below = _mm_cmplt_pd(y, lower);
    __m128d floored = _mm_or_pd(_mm_and_pd(below, lower), _mm_andnot_pd(below, y));
    __m128d above = _mm_cmpgt_pd(y, upper);
    return _mm_or_pd(_mm_and_pd(above, upper), _mm_andnot_pd(above, floored));
}

inline void driveGroup(float* p, __m128d gain, __m128d upper, __m128d lower) {
    __m128 a = _mm_loadu_ps(p);
    __m128 b = _mm_loadu_ps(p + 4);
    __m128d y0 = drivePair(_mm_mul_pd(_mm_cvtps_pd(a), gain), upper, lower);
    __m128d y1 = drivePair(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)), gain), upper, lower);
    __m128d y2 = drivePair(_mm_mul_pd(_mm_cvtps_pd(b), gain), upper, lower);
    __m128d y3 = drivePair(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(b, b)), gain), upper, lower);
    _mm_storeu_ps(p, _mm_movelh_ps(_mm_cvtpd_ps(y0), _mm_cvtpd_ps(y1)));
    _mm_storeu_ps(p + 4, _mm_movelh_ps(_mm_cvtpd_ps(y2), _mm_cvtpd_ps(y3)));
}
#endif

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
#if defined(__SSE2__)
    const __m128d g2 = _mm_set1_pd(g);
    const __m128d upper2 = _mm_set1_pd(upper);
    const __m128d lower2 = _mm_set1_pd(lower);
    for (; i + 8 <= count; i += 8) driveGroup(buffer + i, g2, upper2, lower2);
#else
    for (; i + 8 <= count; i += 8) {
        float* p = buffer + i;
        for (int k = 0; k < 8; ++k) p[k] = driveSample(p[k], g, upper, lower);
    }
#endif
    for (; i < count; ++i) buffer[i] = driveSample(buffer[i], g, upper, lower);
}

DriveGains CDrive::gains() const {
    return DriveGains{gain == 1.0f, gain, upperLimit, lowerLimit};
}

void CDrive::processReference(float* buffer, int32_t count) const {
    if (gain == 1.0f) return;
    for (int32_t i = 0; i < count; ++i)
        buffer[i] = driveSample(buffer[i], gain, upperLimit, lowerLimit);
}

}  // namespace drubel
