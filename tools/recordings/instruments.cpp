// Hihats from a bank of detuned pulse oscillators at inharmonic ratios, ring-modulated and
// band-passed in the manner of the analogue drum machines; the crash from a cloud of decaying
// mode pairs. Everything is deterministic: fixed seeds and metal.h's portable maths.
#include "instruments.h"

#include <algorithm>
#include <cmath>

#include "metal.h"

namespace drubel::recordings {

namespace {

constexpr int kOversample = 4;  // the pulse bank runs at 176.4 kHz to keep its aliasing low
constexpr double kPeakDb = -0.5;

// ---- finishing ------------------------------------------------------------------------------

// Windowed-sinc low-pass (Blackman) at 19.5 kHz for the oversampled pulse bank.
std::vector<double> decimationKernel() {
    constexpr int kHalf = 32 * kOversample;
    const double cutoff = 19500.0 / (kRate * kOversample);  // cycles per oversampled step
    std::vector<double> h(2 * kHalf + 1);
    double sum = 0.0;
    for (int i = -kHalf; i <= kHalf; ++i) {
        const double x = 2.0 * kPi * cutoff * i;
        const double sinc = i == 0 ? 1.0 : sinDet(x) / x;
        const double w =
            0.42 + 0.5 * cosDet(kPi * i / kHalf) + 0.08 * cosDet(2.0 * kPi * i / kHalf);
        h[i + kHalf] = 2.0 * cutoff * sinc * w;
        sum += h[i + kHalf];
    }
    for (double& v : h) v /= sum;
    return h;
}

// Zero-phase: the recording is rendered offline, so the filter may look ahead.
std::vector<double> decimate(const std::vector<double>& in, int length) {
    const std::vector<double> h = decimationKernel();
    const int half = static_cast<int>(h.size() / 2);
    std::vector<double> out(length, 0.0);
    const int inLength = static_cast<int>(in.size());
    for (int n = 0; n < length; ++n) {
        const int centre = n * kOversample;
        double acc = 0.0;
        for (int k = -half; k <= half; ++k) {
            const int j = centre + k;
            if (j >= 0 && j < inLength) acc += h[k + half] * in[j];
        }
        out[n] = acc;
    }
    return out;
}

// DC blocker, end fade and scaling to 16 bits. The fade reaches exactly 0 at the last sample
// so that playback stops without a click.
std::vector<int16_t> finish(std::vector<double> x, double fadeSeconds) {
    Svf dcBlock;
    dcBlock.set(25.0, 0.7071, kRate);
    for (double& v : x) {
        dcBlock.tick(v);
        v = dcBlock.high();
    }
    const int n = static_cast<int>(x.size());
    const int fade = std::min(n, static_cast<int>(fadeSeconds * kRate));
    for (int i = 0; i < fade; ++i) {
        const double t = static_cast<double>(i + 1) / fade;  // 1 at the last sample
        x[n - fade + i] *= 0.5 + 0.5 * cosDet(kPi * t);
    }
    double peak = 0.0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0.0 ? dbToGain(kPeakDb) * 32767.0 / peak : 0.0;
    std::vector<int16_t> out(n);
    for (int i = 0; i < n; ++i) {
        const double v = std::nearbyint(x[i] * scale);
        out[i] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
    }
    return out;
}

// Raised-cosine rise over `attack` seconds: fast, but no step at the first sample.
double rise(double t, double attack) {
    return t < attack ? 0.5 - 0.5 * cosDet(kPi * t / attack) : 1.0;
}

// The rise, then a sum of a fast and a slow exponential.
double strikeEnvelope(double t, double attack, double fastTau, double slowTau, double fastShare) {
    const double u = std::max(0.0, t - attack);
    return rise(t, attack) *
           (fastShare * expDet(-u / fastTau) + (1.0 - fastShare) * expDet(-u / slowTau));
}

// ---- hihats ---------------------------------------------------------------------------------

// Six oscillators at mutually inharmonic frequencies (no small-integer ratios), each as two
// copies a few cents apart so that the partials beat like a real pair of plates.
constexpr int kMetalVoices = 6;
constexpr double kMetalHz[kMetalVoices] = {287.3, 419.6, 487.9, 640.4, 703.1, 947.7};
constexpr double kMetalDuty[kMetalVoices] = {0.50, 0.44, 0.38, 0.53, 0.41, 0.47};

struct HatVoicing {
    uint64_t seed;
    double attack;     // s
    double fastTau;    // s, the stick's initial splash
    double slowTau;    // s, the ring of the plates
    double fastShare;  // 0..1
    double noiseLevel;
    double closeFromHz, closeToHz, closeTau;  // low-pass that closes during the tail
    double fade;                              // s
};

class PulseBank {
public:
    explicit PulseBank(Random& random) {
        const double rate = kRate * kOversample;
        for (int v = 0; v < kMetalVoices; ++v) {
            for (int c = 0; c < 2; ++c) {
                const double cents = (c == 0 ? -1.0 : 1.0) * random.range(2.0, 6.0);
                step_[v][c] = kMetalHz[v] * octavesToRatio(cents / 1200.0) / rate;
                phase_[v][c] = random.uniform();
            }
        }
    }
    // Returns the plain pulses and the ring-modulated pairs, mixed.
    double tick() {
        double pulse[kMetalVoices];
        for (int v = 0; v < kMetalVoices; ++v) {
            double sum = 0.0;
            for (int c = 0; c < 2; ++c) {
                sum += phase_[v][c] < kMetalDuty[v] ? 1.0 : -1.0;
                phase_[v][c] += step_[v][c];
                if (phase_[v][c] >= 1.0) phase_[v][c] -= 1.0;
            }
            pulse[v] = 0.5 * sum;
        }
        double plain = 0.0;
        for (double p : pulse) plain += p;
        // The products of two pulse trains carry every sum and difference frequency of their
        // harmonics: this is where the density of the metal comes from.
        const double ring = pulse[0] * pulse[3] + pulse[1] * pulse[4] + pulse[2] * pulse[5];
        return 0.35 * plain / kMetalVoices + ring / 3.0;
    }

private:
    double step_[kMetalVoices][2];
    double phase_[kMetalVoices][2];
};

std::vector<int16_t> renderHat(int length, const HatVoicing& voicing) {
    const double rate = kRate * kOversample;
    Random random(voicing.seed);
    PulseBank bank(random);
    Svf bandLow, bandHigh, cutLow1, cutLow2, noiseCut, click, closing;
    bandLow.set(7400.0, 2.4, rate);
    bandHigh.set(10900.0, 3.0, rate);
    cutLow1.set(5200.0, 0.7071, rate);
    cutLow2.set(5200.0, 0.7071, rate);
    noiseCut.set(7000.0, 0.7071, rate);
    click.set(3000.0, 0.7071, rate);
    const int n = length * kOversample;
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        if (i % 16 == 0) {
            const double cutoff = voicing.closeToHz + (voicing.closeFromHz - voicing.closeToHz) *
                                                          expDet(-t / voicing.closeTau);
            closing.set(cutoff, 0.7071, rate);
        }
        const double metal = bank.tick();
        bandLow.tick(metal);
        bandHigh.tick(metal);
        cutLow1.tick(0.7 * bandLow.band() + 0.9 * bandHigh.band());
        cutLow2.tick(cutLow1.high());
        const double white = random.bipolar();
        noiseCut.tick(white);
        click.tick(white);
        const double env =
            strikeEnvelope(t, voicing.attack, voicing.fastTau, voicing.slowTau, voicing.fastShare);
        const double stick = 0.35 * rise(t, voicing.attack) * click.high() * expDet(-t / 0.0012);
        closing.tick(env * (cutLow2.high() + voicing.noiseLevel * noiseCut.high()) + stick);
        x[i] = closing.low();
    }
    return finish(decimate(x, length), voicing.fade);
}

// ---- crash ----------------------------------------------------------------------------------

// One mode of the plate: a decaying sinusoid, optionally with a share that builds up after the
// strike (energy flowing into the high modes, the cymbal's bloom).
struct Mode {
    double re, im;        // strike part: rotating phasor scaled by its decay
    double bre, bim;      // bloom part, subtracted: amplitude rises as 1 - exp(-t / rise)
    double rotRe, rotIm;  // rotation per sample times the strike decay
    double bRotRe, bRotIm;
    double gain, bloomGain;
};

double crashSpectrum(double hz) {
    // A broad bell over log frequency centred near 4.5 kHz, with a floor so that the lows ring.
    const double octaves = logDet(hz / 4500.0) / kLn2;
    return 0.25 + expDet(-(octaves * octaves) / (2.0 * 1.3 * 1.3));
}

double crashTau(double hz) {
    // Low modes ring for about a second, the top ones for a tenth of that.
    return 1.0 / (1.0 + powDet(hz / 3500.0, 1.2));
}

std::vector<Mode> crashModes(Random& random) {
    constexpr int kClusters = 480;
    std::vector<Mode> modes;
    for (int c = 0; c < kClusters; ++c) {
        // Plates grow denser in linear frequency: part log-uniform, part linear-uniform.
        const double hz = c % 5 < 3 ? 260.0 * octavesToRatio(random.range(0.0, 6.0))
                                    : random.range(1000.0, 19000.0);
        const double base = crashSpectrum(hz) * random.range(0.25, 1.0);
        const double split = random.range(0.4, 3.5);  // Hz: the pair beats, the shimmer
        for (int m = 0; m < 2; ++m) {
            const double f = hz + (m == 0 ? -0.5 : 0.5) * split;
            const double tau = crashTau(f) * random.range(0.75, 1.3);
            const double phase = random.range(0.0, 2.0 * kPi);
            const double a = base * (m == 0 ? 1.0 : random.range(0.5, 1.0));
            const double w = 2.0 * kPi * f / kRate;
            const double d = decayFactor(tau, kRate);
            Mode mode{};
            mode.re = cosDet(phase);
            mode.im = sinDet(phase);
            mode.rotRe = d * cosDet(w);
            mode.rotIm = d * sinDet(w);
            const double bloomShare = std::clamp((f - 2500.0) / 9000.0, 0.0, 0.5);
            const double rise = random.range(0.012, 0.06);
            // (exp(-t/tau) - exp(-t/rise')) has its peak well below 1; scale it up a little.
            const double bloomScale = 1.3;
            mode.gain = a * (1.0 - bloomShare + bloomShare * bloomScale);
            mode.bloomGain = a * bloomShare * bloomScale;
            const double db = decayFactor(1.0 / (1.0 / tau + 1.0 / rise), kRate);
            mode.bre = mode.re;
            mode.bim = mode.im;
            mode.bRotRe = db * cosDet(w);
            mode.bRotIm = db * sinDet(w);
            modes.push_back(mode);
        }
    }
    return modes;
}

}  // namespace

std::vector<int16_t> renderClosedHihat(int length) {
    HatVoicing v{};
    v.seed = 0x68686331ull;
    v.attack = 0.0003;
    v.fastTau = 0.006;
    v.slowTau = 0.026;
    v.fastShare = 0.55;
    v.noiseLevel = 0.15;
    v.closeFromHz = 20000.0;
    v.closeToHz = 8000.0;
    v.closeTau = 0.04;
    v.fade = 0.003;
    return renderHat(length, v);
}

std::vector<int16_t> renderOpenHihat(int length) {
    HatVoicing v{};
    v.seed = 0x68686f70ull;
    v.attack = 0.0004;
    v.fastTau = 0.010;
    v.slowTau = 0.068;
    v.fastShare = 0.4;
    v.noiseLevel = 0.15;
    v.closeFromHz = 20000.0;
    v.closeToHz = 15000.0;
    v.closeTau = 0.2;
    v.fade = 0.006;
    return renderHat(length, v);
}

std::vector<int16_t> renderCrash(int length) {
    Random random(0x63726173ull);
    std::vector<Mode> modes = crashModes(random);
    std::vector<double> x(length, 0.0);
    for (Mode& m : modes) {
        double re = m.re, im = m.im, bre = m.bre, bim = m.bim;
        for (int i = 0; i < length; ++i) {
            x[i] += m.gain * im - m.bloomGain * bim;
            const double nre = re * m.rotRe - im * m.rotIm;
            im = re * m.rotIm + im * m.rotRe;
            re = nre;
            const double nbre = bre * m.bRotRe - bim * m.bRotIm;
            bim = bre * m.bRotIm + bim * m.bRotRe;
            bre = nbre;
        }
    }
    // The stick's impact and a noisy wash that fills the gaps between the modes.
    Svf impact, wash;
    impact.set(900.0, 0.7071, kRate);
    wash.set(6000.0, 0.6, kRate);
    double modePeak = 0.0;
    for (int i = 0; i < 2000; ++i) modePeak = std::max(modePeak, std::fabs(x[i]));
    for (int i = 0; i < length; ++i) {
        const double t = i / kRate;
        const double white = random.bipolar();
        impact.tick(white);
        wash.tick(white);
        const double splash = 1.0 + 1.5 * expDet(-t / 0.02);
        x[i] = rise(t, 0.0004) *
               (splash * x[i] + modePeak * (0.9 * impact.high() * expDet(-t / 0.007) +
                                            0.25 * wash.band() * expDet(-t / 0.35)));
    }
    return finish(x, 0.04);
}

}  // namespace drubel::recordings
