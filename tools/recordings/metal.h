// Building blocks of the recording generator: maths, random numbers and filters that give the
// same bits on every IEEE-754 host, so that the built-in recordings never differ between builds.
#pragma once

#include <cmath>
#include <cstdint>

namespace drubel::recordings {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn10 = 2.30258509299404568402;

// The C library's exp and sin may differ by an ulp between platforms; these use only the
// correctly rounded basic operations. Accuracy is a few ulp, plenty for sound design.
inline double expDet(double x) {
    if (x < -700.0) return 0.0;
    const double k = std::nearbyint(x / kLn2);
    const double r = x - k * kLn2;  // |r| <= ln2 / 2
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 20; ++n) {
        term *= r / n;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

inline double sinDet(double x) {
    x -= std::nearbyint(x / (2.0 * kPi)) * (2.0 * kPi);  // now within -pi..pi
    if (x > 0.5 * kPi) x = kPi - x;
    if (x < -0.5 * kPi) x = -kPi - x;
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int n = 1; n <= 12; ++n) {
        term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

// Natural logarithm of x > 0: exact split into mantissa and exponent, then the atanh series.
inline double logDet(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);  // 0.5 <= m < 1
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double power = z;
    double sum = 0.0;
    for (int n = 0; n < 24; ++n) {
        sum += power / (2.0 * n + 1.0);
        power *= z2;
    }
    return 2.0 * sum + e * kLn2;
}

inline double powDet(double x, double y) {
    return expDet(y * logDet(x));
}

inline double cosDet(double x) {
    return sinDet(x + 0.5 * kPi);
}
inline double tanDet(double x) {
    return sinDet(x) / cosDet(x);
}
inline double dbToGain(double db) {
    return expDet(db * kLn10 / 20.0);
}
inline double octavesToRatio(double octaves) {
    return expDet(octaves * kLn2);
}

// Gain per sample of an exponential decay with time constant tau (seconds).
inline double decayFactor(double tau, double rate) {
    return expDet(-1.0 / (tau * rate));
}

// splitmix64: a fixed, portable sequence from a fixed seed (the C runtime's rand is neither).
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // 0..1
    double bipolar() { return 2.0 * uniform() - 1.0; }                          // -1..1
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t state_;
};

// Topology-preserving state-variable filter (trapezoidal integrators): stable while its
// frequency moves, which the closing tail of the closed hihat needs.
class Svf {
public:
    void set(double freq, double q, double rate) {
        const double g = tanDet(kPi * freq / rate);
        k_ = 1.0 / q;
        a1_ = 1.0 / (1.0 + g * (g + k_));
        a2_ = g * a1_;
        a3_ = g * a2_;
    }
    void tick(double in) {
        const double v3 = in - ic2_;
        const double v1 = a1_ * ic1_ + a2_ * v3;
        const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0 * v1 - ic1_;
        ic2_ = 2.0 * v2 - ic2_;
        low_ = v2;
        band_ = v1;
        high_ = in - k_ * v1 - v2;
    }
    double low() const { return low_; }
    double band() const { return k_ * band_; }  // unity gain at the centre frequency
    double high() const { return high_; }

private:
    double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
    double ic1_ = 0.0, ic2_ = 0.0;
    double low_ = 0.0, band_ = 0.0, high_ = 0.0;
};

}  // namespace drubel::recordings
