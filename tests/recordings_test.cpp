// Measurements of the three built-in recordings: length, level, envelope and spectrum, so that
// a change of the generator cannot quietly turn the metal into clicks, tones or plain noise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "golden.h"
#include "shared/Crash16.h"
#include "shared/hhcl.h"
#include "shared/hhop.h"
#include "shared/sample.h"

namespace drubel {

namespace {

constexpr double kRate = 44100.0;
constexpr double kFullScale = 32768.0;
constexpr int kFrame = 1024;  // analysis frame: 43 Hz bins

std::vector<double> samplesOf(RecordingId id) {
    const Recording& r = recording(id);
    return std::vector<double>(r.samples, r.samples + r.length);
}

double rms(const std::vector<double>& x, size_t begin, size_t end) {
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

double db(double ratio) {
    return 20.0 * std::log10(ratio);
}

// RMS of successive 5 ms windows.
std::vector<double> envelope(const std::vector<double>& x) {
    const size_t w = 220;
    std::vector<double> e;
    for (size_t i = 0; i + w <= x.size(); i += w) e.push_back(rms(x, i, i + w));
    return e;
}

// Milliseconds until the 5 ms envelope stays below its maximum by `dropDb`.
double timeBelow(const std::vector<double>& x, double dropDb) {
    const std::vector<double> e = envelope(x);
    const double limit = *std::max_element(e.begin(), e.end()) * std::pow(10.0, -dropDb / 20.0);
    size_t last = e.size();
    while (last > 0 && e[last - 1] < limit) --last;
    return last * 5.0;
}

// Power spectrum averaged over Hann-windowed frames (half overlap) of [begin, end); a plain DFT.
std::vector<double> powerSpectrum(const std::vector<double>& x, size_t begin, size_t end) {
    std::vector<double> c(kFrame), s(kFrame), hann(kFrame);
    for (int i = 0; i < kFrame; ++i) {
        c[i] = std::cos(2.0 * M_PI * i / kFrame);
        s[i] = std::sin(2.0 * M_PI * i / kFrame);
        hann[i] = 0.5 - 0.5 * c[i];
    }
    std::vector<double> power(kFrame / 2 + 1, 0.0);
    std::vector<double> frame(kFrame);
    for (size_t start = begin; start + kFrame <= end; start += kFrame / 2) {
        for (int i = 0; i < kFrame; ++i) frame[i] = x[start + i] * hann[i];
        for (int k = 0; k <= kFrame / 2; ++k) {
            double re = 0.0, im = 0.0;
            for (int i = 0; i < kFrame; ++i) {
                const int j = (k * i) & (kFrame - 1);
                re += frame[i] * c[j];
                im -= frame[i] * s[j];
            }
            power[k] += re * re + im * im;
        }
    }
    return power;
}

double binHz(int k) {
    return k * kRate / kFrame;
}

double centroidHz(const std::vector<double>& p) {
    double sum = 0.0, weighted = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        sum += p[k];
        weighted += p[k] * binHz(static_cast<int>(k));
    }
    return weighted / sum;
}

double shareBetween(const std::vector<double>& p, double loHz, double hiHz) {
    double sum = 0.0, inside = 0.0;
    for (size_t k = 0; k < p.size(); ++k) {
        sum += p[k];
        const double f = binHz(static_cast<int>(k));
        if (f >= loHz && f < hiHz) inside += p[k];
    }
    return inside / sum;
}

struct Case {
    RecordingId id;
    const char* name;
    int32_t length;
    const int16_t* data;
    std::vector<float> checksum;  // FNV-1a of the samples, as its two 16-bit halves
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    {kRecordingClosedHihat, "closed hihat", 7260, kClosedHihatSamples, {44465.0f, 33040.0f}},
    {kRecordingOpenHihat, "open hihat", 13504, kOpenHihatSamples, {19510.0f, 23918.0f}},
    {kRecordingCrash, "crash cymbal", 136800, kCrashSamples, {49447.0f, 58341.0f}},
};

class RecordingsTest : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { x = samplesOf(GetParam().id); }
    std::vector<double> x;
};

TEST_P(RecordingsTest, HasItsLengthAndData) {
    const Recording& r = recording(GetParam().id);
    EXPECT_EQ(r.length, GetParam().length);
    EXPECT_EQ(r.samples, GetParam().data);
}

TEST_P(RecordingsTest, PeaksNearFullScaleWithoutClippingOrOffset) {
    double peak = 0.0, mean = 0.0;
    for (double v : x) {
        peak = std::max(peak, std::fabs(v));
        mean += v;
    }
    mean /= static_cast<double>(x.size());
    EXPECT_GT(db(peak / kFullScale), -1.5);
    EXPECT_LT(db(peak / kFullScale), -0.1);
    EXPECT_LT(std::fabs(mean), 1e-4 * kFullScale);
    // A clipped or limited waveform shows flat tops: equal neighbours near full scale.
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_LT(std::fabs(x[i]), 32767.0) << i;
        if (i > 0 && std::fabs(x[i]) > 0.8 * kFullScale) {
            ASSERT_NE(x[i], x[i - 1]) << i;
        }
    }
}

TEST_P(RecordingsTest, AttacksAtOnceAndEndsInSilence) {
    size_t peakAt = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > std::fabs(x[peakAt])) peakAt = i;
    EXPECT_LT(peakAt / kRate, 0.005);
    const std::vector<double> e = envelope(x);
    EXPECT_EQ(std::max_element(e.begin(), e.end()) - e.begin(), 0);
    // No step at either end: the first sample starts low, the last 16 have faded out.
    EXPECT_LT(std::fabs(x.front()), 0.05 * kFullScale);
    EXPECT_EQ(x.back(), 0.0);
    for (size_t i = x.size() - 16; i < x.size(); ++i)
        EXPECT_LT(std::fabs(x[i]), 0.001 * kFullScale);
}

TEST_P(RecordingsTest, DecaysSteadily) {
    constexpr int kWindows = 8;
    const size_t w = x.size() / kWindows;
    double previous = rms(x, 0, w);
    const double first = previous;
    for (int i = 1; i < kWindows; ++i) {
        const double level = rms(x, i * w, (i + 1) * w);
        EXPECT_LT(level, previous) << "window " << i;
        previous = level;
    }
    EXPECT_LT(db(previous / first), -30.0);
}

TEST_P(RecordingsTest, SpectrumIsDenseAndInharmonic) {
    const std::vector<double> p = powerSpectrum(x, 0, x.size());
    // Not a tone: no single bin dominates; not flat noise: the partials stand out as peaks.
    const double total = std::accumulate(p.begin(), p.end(), 0.0);
    EXPECT_LT(*std::max_element(p.begin(), p.end()) / total, 0.05);
    // Geometric over arithmetic mean of each bin against its +-8 bin neighbourhood: near 1
    // for noise of any colour, low where lines stand out of the spectrum.
    double logSum = 0.0;
    int bins = 0;
    for (int k = 8; k + 8 < static_cast<int>(p.size()); ++k) {
        if (binHz(k) < 2000.0 || binHz(k) >= 16000.0) continue;
        double local = 0.0;
        for (int j = k - 8; j <= k + 8; ++j) local += p[j] / 17.0;
        logSum += std::log(p[k] / local);
        ++bins;
    }
    const double flatness = std::exp(logSum / bins);
    // Decaying white noise measures 0.87 over the closed hihat's length and 0.99 over the
    // crash's; a few bare pulse waves measure below 0.4.
    EXPECT_LT(flatness, 0.8);
    EXPECT_GT(flatness, 0.5);
}

TEST_P(RecordingsTest, IsDeterministic) {
    uint32_t hash = 2166136261u;
    for (double v : x) {
        const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
        for (int byte = 0; byte < 2; ++byte) {
            hash ^= (u >> (8 * byte)) & 0xffu;
            hash *= 16777619u;
        }
    }
    const float halves[2] = {static_cast<float>(hash >> 16), static_cast<float>(hash & 0xffffu)};
    test::expectGolden(GetParam().name, halves, 2, GetParam().checksum, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(All, RecordingsTest, testing::ValuesIn(kCases));

TEST(Recordings, HihatsAreBright) {
    for (RecordingId id : {kRecordingClosedHihat, kRecordingOpenHihat}) {
        const std::vector<double> x = samplesOf(id);
        const std::vector<double> p = powerSpectrum(x, 0, x.size());
        EXPECT_GT(centroidHz(p), 5000.0) << id;
        EXPECT_GT(shareBetween(p, 5000.0, kRate), 0.75) << id;
    }
}

// A choked hihat dies sooner and loses its top end as it does; the open one keeps ringing.
TEST(Recordings, ClosedHihatHasTheShorterDarkerTail) {
    const std::vector<double> closed = samplesOf(kRecordingClosedHihat);
    const std::vector<double> open = samplesOf(kRecordingOpenHihat);
    EXPECT_LT(timeBelow(closed, 30.0) * 2.0, timeBelow(open, 30.0));
    const size_t from = static_cast<size_t>(0.04 * kRate), to = static_cast<size_t>(0.12 * kRate);
    EXPECT_LT(centroidHz(powerSpectrum(closed, from, to)) + 500.0,
              centroidHz(powerSpectrum(open, from, to)));
}

TEST(Recordings, CrashIsBroadWithALongTail) {
    const std::vector<double> x = samplesOf(kRecordingCrash);
    const std::vector<double> p = powerSpectrum(x, 0, x.size());
    const double centroid = centroidHz(p);
    EXPECT_GT(centroid, 3000.0);
    EXPECT_LT(centroid, 8000.0);
    EXPECT_GT(shareBetween(p, 0.0, 2500.0), 0.1);
    EXPECT_GT(shareBetween(p, 6000.0, kRate), 0.15);
    EXPECT_GT(timeBelow(x, 40.0), 2000.0);
    // The top end dies first, so the tail is darker than the strike.
    EXPECT_LT(centroidHz(powerSpectrum(x, x.size() / 2, x.size())) * 2.0,
              centroidHz(powerSpectrum(x, 0, 8192)));
}

}  // namespace

}  // namespace drubel
