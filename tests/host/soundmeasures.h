// Measures of one rendered drum sound, shared by the sound report of the factory kits and its
// calibration on recorded drums: loudness (the highest 400 ms, K-weighted), length, spectral
// balance, attack, pitch and decay. Every measure takes the sample rate of its signal.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <initializer_list>
#include <vector>

namespace drubel::test {

// A sound as rendered: its channels (one per output that carries it) and their mono sum.
struct Audio {
    double rate = 44100;
    std::vector<std::vector<float>> channels;
    std::vector<float> mix;
};

inline double db(double x) {
    return 20.0 * std::log10(std::max(x, 1e-12));
}

inline double powerDb(double p) {
    return 10.0 * std::log10(std::max(p, 1e-24));
}

// One second-order section, direct form I, run in double precision.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    void run(std::vector<double>& x) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }

    static Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }
    static Biquad lowPass(double hz, double q, double rate) {
        const double w = 2 * M_PI * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        return normalised((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad highPass(double hz, double q, double rate) {
        const double w = 2 * M_PI * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    static Biquad highShelf(double hz, double q, double gainDb, double rate) {
        const double a = std::pow(10.0, gainDb / 40.0), w = 2 * M_PI * hz / rate;
        const double c = std::cos(w), alpha = std::sin(w) / (2 * q), s = 2 * std::sqrt(a) * alpha;
        return normalised(a * ((a + 1) + (a - 1) * c + s), -2 * a * ((a - 1) + (a + 1) * c),
                          a * ((a + 1) + (a - 1) * c - s), (a + 1) - (a - 1) * c + s,
                          2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - s);
    }
};

inline std::vector<double> toDouble(const std::vector<float>& x) {
    return std::vector<double>(x.begin(), x.end());
}

// Butterworth sections of order 4 (two) or 8 (four).
inline void butterworth(std::vector<double>& x, double hz, double rate, bool high, int order) {
    static const double q4[] = {0.5411961, 1.3065630};
    static const double q8[] = {0.5097956, 0.6013449, 0.8999762, 2.5629154};
    const double* q = order == 8 ? q8 : q4;
    for (int i = 0; i < order / 2; ++i) {
        (high ? Biquad::highPass(hz, q[i], rate) : Biquad::lowPass(hz, q[i], rate)).run(x);
    }
}

// Mean powers of 400 ms stretches `hop` seconds apart, K-weighted, the powers of the channels
// summed.
inline std::vector<double> blockPowers(const Audio& a, double hop) {
    const size_t n = a.channels.empty() ? 0 : a.channels[0].size();
    std::vector<double> power(n, 0.0);
    for (const std::vector<float>& ch : a.channels) {
        std::vector<double> x = toDouble(ch);
        Biquad::highShelf(1681.974450955533, 0.7071752369554196, 3.999843853973347, a.rate).run(x);
        Biquad::highPass(38.13547087602444, 0.5003270373238773, a.rate).run(x);
        for (size_t i = 0; i < n; ++i) power[i] += x[i] * x[i];
    }
    const size_t window = static_cast<size_t>(0.4 * a.rate);
    const size_t step = static_cast<size_t>(hop * a.rate);
    std::vector<double> sum(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + power[i];
    std::vector<double> blocks;
    for (size_t from = 0; from == 0 || from + window <= n; from += step) {
        const size_t to = std::min(n, from + window);
        blocks.push_back((sum[to] - sum[from]) / window);
    }
    return blocks;
}

constexpr double kLufsOffset = -0.691;

// The highest loudness of any 400 ms stretch (10 ms apart), in LUFS.
inline double loudness400(const Audio& a) {
    const std::vector<double> blocks = blockPowers(a, 0.01);
    return kLufsOffset + powerDb(*std::max_element(blocks.begin(), blocks.end()));
}

// Integrated loudness in LUFS: blocks 100 ms apart, gated at -70 LUFS and then 10 LU under the
// mean of the blocks that passed.
inline double gatedLoudness(const Audio& a) {
    const std::vector<double> blocks = blockPowers(a, 0.1);
    auto meanAbove = [&](double gateLufs) {
        double sum = 0;
        int count = 0;
        for (double p : blocks) {
            if (kLufsOffset + powerDb(p) > gateLufs) {
                sum += p;
                ++count;
            }
        }
        return count > 0 ? sum / count : 0.0;
    };
    const double relative = kLufsOffset + powerDb(meanAbove(-70)) - 10;
    return kLufsOffset + powerDb(meanAbove(std::max(-70.0, relative)));
}

inline double peakOf(const std::vector<float>& x) {
    double peak = 0;
    for (float v : x) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

// Seconds from the start to the last sample above `belowPeakDb` under the peak.
inline double endTime(const std::vector<float>& x, double rate, double belowPeakDb = -60) {
    const double threshold = peakOf(x) * std::pow(10.0, belowPeakDb / 20.0);
    size_t last = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) last = i;
    }
    return static_cast<double>(last + 1) / rate;
}

// RMS level of windows `window` seconds long centred every millisecond, in dB.
inline std::vector<double> envelopeDb(const std::vector<float>& x, double rate, double window) {
    std::vector<double> sum(x.size() + 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i) sum[i + 1] = sum[i] + double(x[i]) * x[i];
    const long half = static_cast<long>(window * rate / 2), n = static_cast<long>(x.size());
    std::vector<double> env;
    for (double t = 0; t * rate < n; t += 0.001) {
        const long c = static_cast<long>(t * rate);
        const long a = std::max(0L, c - half), b = std::min(n, c + half);
        env.push_back(powerDb((sum[b] - sum[a]) / (2.0 * half)));
    }
    return env;
}

// Levels at `seconds` against the loudest moment, both as 10 ms RMS, in dB.
inline std::vector<double> levelsAt(const std::vector<float>& x, double rate,
                                    std::initializer_list<double> seconds) {
    const std::vector<double> env = envelopeDb(x, rate, 0.01);
    const double top = *std::max_element(env.begin(), env.end());
    std::vector<double> levels;
    for (double t : seconds) {
        const size_t at = static_cast<size_t>(std::lround(t * 1000));
        levels.push_back((at < env.size() ? env[at] : -240.0) - top);
    }
    return levels;
}

// Seconds from the loudest moment until the 50 ms RMS level has fallen 60 dB for good.
inline double t60(const std::vector<float>& x, double rate) {
    const std::vector<double> env = envelopeDb(x, rate, 0.05);
    const size_t top = std::max_element(env.begin(), env.end()) - env.begin();
    size_t last = top;
    for (size_t i = top; i < env.size(); ++i) {
        if (env[i] > env[top] - 60) last = i;
    }
    return (last - top) * 0.001;
}

// Share of the first 10 ms' energy above 1 kHz (a fourth-order high-pass).
inline double clickShare(const std::vector<float>& x, double rate) {
    const size_t n = std::min(x.size(), static_cast<size_t>(0.01 * rate));
    std::vector<double> all(x.begin(), x.begin() + n), high = all;
    butterworth(high, 1000, rate, true, 4);
    double e = 0, h = 0;
    for (size_t i = 0; i < n; ++i) {
        e += all[i] * all[i];
        h += high[i] * high[i];
    }
    return e > 0 ? h / e : 0;
}

// Frequency at `seconds` from the zero crossings of the sound below 500 Hz: one period around
// the crossing interval that holds the moment.
inline double pitchAt(const std::vector<float>& x, double rate, double seconds) {
    std::vector<double> y = toDouble(x);
    butterworth(y, 500, rate, false, 4);
    std::vector<double> crossings;
    for (size_t i = 1; i < y.size() && crossings.size() < 400; ++i) {
        if ((y[i - 1] < 0) != (y[i] < 0)) {
            crossings.push_back((i - 1 + y[i - 1] / (y[i - 1] - y[i])) / rate);
        }
    }
    for (size_t k = 0; k + 2 < crossings.size(); ++k) {
        if (crossings[k + 1] > seconds) {
            const size_t a = k >= 1 ? k - 1 : k;
            return 1.0 / (crossings[a + 2] - crossings[a]);
        }
    }
    return 0;
}

inline double pitchDrop(const std::vector<float>& x, double rate) {
    const double early = pitchAt(x, rate, 0.005), late = pitchAt(x, rate, 0.04);
    return early > 0 && late > 0 ? 12.0 * std::log2(early / late) : 0;
}

// The first sample above -80 dB of the peak, against the peak.
inline double firstSampleShare(const std::vector<float>& x) {
    const double peak = peakOf(x);
    for (float v : x) {
        if (std::fabs(v) > peak * 1e-4) return std::fabs(v) / peak;
    }
    return 0;
}

// In-place radix-2 FFT.
inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t j = 0; j < len / 2; ++j) {
                const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Power spectrum of [from, to), averaged over Hann frames of 4096 samples, half overlapping;
// bin i lies at i × rate / 4096.
constexpr size_t kFrame = 4096;
inline std::vector<double> powerSpectrum(const std::vector<float>& x, size_t from, size_t to) {
    static const std::vector<double> hann = [] {
        std::vector<double> w(kFrame);
        for (size_t i = 0; i < kFrame; ++i) w[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFrame);
        return w;
    }();
    to = std::min(to, x.size());
    std::vector<double> p(kFrame / 2, 0.0);
    std::vector<std::complex<double>> a(kFrame);
    // The last frame is windowed over what is left of the stretch.
    for (size_t start = from; start < to; start += kFrame / 2) {
        const size_t length = std::min(kFrame, to - start);
        for (size_t i = 0; i < kFrame; ++i) {
            const double w =
                length == kFrame ? hann[i] : 0.5 - 0.5 * std::cos(2.0 * M_PI * i / length);
            a[i] = i < length ? x[start + i] * w : 0.0;
        }
        fft(a);
        for (size_t i = 0; i < kFrame / 2; ++i) p[i] += std::norm(a[i]);
        if (start + kFrame >= to) break;
    }
    return p;
}

inline double bandPower(const std::vector<double>& p, double rate, double lo, double hi) {
    double sum = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const double hz = i * rate / kFrame;
        if (hz >= lo && hz < hi) sum += p[i];
    }
    return sum;
}

// Of a power spectrum: the share of its energy from 1 to 5 kHz, and its centroid
// (magnitude-weighted).
inline double washShare(const std::vector<double>& p, double rate) {
    const double all = bandPower(p, rate, 0, rate);
    return all > 0 ? bandPower(p, rate, 1000, 5000) / all : 0;
}

inline double centroid(const std::vector<double>& p, double rate) {
    double sum = 0, weighted = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        sum += std::sqrt(p[i]);
        weighted += std::sqrt(p[i]) * i * rate / kFrame;
    }
    return sum > 0 ? weighted / sum : 0;
}

// The 28 third-octave bands from 31.5 Hz to 16 kHz.
constexpr int kBands = 28;
inline double bandCentre(int b) {
    return std::pow(10.0, (15 + b) / 10.0);
}

inline std::vector<double> bandPowers(const std::vector<double>& p, double rate) {
    std::vector<double> bands(kBands);
    for (int b = 0; b < kBands; ++b) {
        const double c = bandCentre(b);
        bands[b] = bandPower(p, rate, c / std::pow(2.0, 1.0 / 6), c * std::pow(2.0, 1.0 / 6));
    }
    return bands;
}

// Third-octave band levels of the first second, in dB (floored at -100 dB), scaled so that a
// full-scale sine in a band reads about 0 dB.
inline std::vector<double> bandLevels(const std::vector<float>& x, double rate) {
    const size_t second = static_cast<size_t>(rate);
    const std::vector<double> bands = bandPowers(powerSpectrum(x, 0, second), rate);
    const double frames = std::ceil(static_cast<double>(second) / (kFrame / 2));
    std::vector<double> levels(kBands);
    for (int b = 0; b < kBands; ++b) {
        levels[b] = std::max(-100.0, powerDb(bands[b] / frames / (kFrame * kFrame / 16.0)));
    }
    return levels;
}

inline double bandDistance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (int i = 0; i < kBands; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / kBands);
}

// `fine` is the same sound rendered at `factor` times the rate. It is low-passed at 20 kHz and
// decimated to the rate as the reference, scaled to the render's power in the bands. Returns,
// in dB of the render's power, the power of the third-octave bands where the render exceeds the
// reference by more than 3 dB (folded partials) over the first half second.
inline double aliasedDb(const std::vector<float>& x, const std::vector<float>& fine, double rate,
                        int factor) {
    std::vector<double> smooth = toDouble(fine);
    butterworth(smooth, 20000, rate * factor, false, 8);
    std::vector<float> reference;
    for (size_t i = 0; i < smooth.size(); i += factor) reference.push_back(smooth[i]);
    const size_t half = static_cast<size_t>(0.5 * rate);
    const std::vector<double> mine = bandPowers(powerSpectrum(x, 0, half), rate);
    const std::vector<double> ref = bandPowers(powerSpectrum(reference, 0, half), rate);
    double total = 0, refTotal = 0;
    for (int b = 0; b < kBands; ++b) {
        total += mine[b];
        refTotal += ref[b];
    }
    if (total <= 0 || refTotal <= 0) return -240;
    double excess = 0;
    for (int b = 0; b < kBands; ++b) {
        if (mine[b] > 2.0 * ref[b] * total / refTotal) excess += mine[b];
    }
    return powerDb(excess / total);
}

}  // namespace drubel::test
