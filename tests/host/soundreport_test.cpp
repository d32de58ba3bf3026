// The sound report: every factory sound is rendered through the plug-in's binary interface and
// measured (level, length, brightness, pitch); the thresholds hold each kit to the character its
// sound names promise. The table is printed on every run.
//
//   DRUBEL_SOUND_WAVS=DIR  also writes each render at velocity 100 as DIR/KIT-SOUND.wav
//                          (the sum of the eight outputs, mono, 16 bits at half scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kits/presets.h"
#include "testhost.h"

namespace drubel::test {

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 512;

enum class Role { Kick, Snare, Clap, Hat, Tom, Cymbal, Perc, Melodic, Effect };

const char* roleName(Role r) {
    static const char* const names[] = {"kick",   "snare", "clap",    "hat",   "tom",
                                        "cymbal", "perc",  "melodic", "effect"};
    return names[static_cast<int>(r)];
}

bool isDrum(Role r) {
    return r != Role::Melodic && r != Role::Effect;
}

// A sound's name and role, and for hats, toms and congas its series and rank: within a series
// the length (hats) or the pitch (toms, congas) rises with the rank.
struct Slot {
    const char* name;
    Role role;
    char series = 0;
    int rank = 0;
};

using R = Role;

struct KitRoles {
    const char* name;
    Slot slots[24];
};

// Sounds 1 to 24 of each factory kit, in kit order.
const KitRoles kKits[] = {
    {"808 Kit",
     {{"Kick", R::Kick},
      {"Rimshot", R::Perc},
      {"Snare", R::Snare},
      {"Hand Claps", R::Clap},
      {"Low Tom", R::Tom, 't', 1},
      {"Mid Tom", R::Tom, 't', 2},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Hi Tom", R::Tom, 't', 3},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Low Conga", R::Tom, 'c', 1},
      {"Hihat Open", R::Hat, 'h', 3},
      {"Mid Conga", R::Tom, 'c', 2},
      {"Hi Conga", R::Tom, 'c', 3},
      {"Cymbal", R::Cymbal},
      {"Cowbell", R::Perc},
      {"Maracas", R::Perc},
      {"Claves", R::Perc},
      {"Kick Long", R::Kick},
      {"Snare Gate", R::Snare},
      {"Hand Claps Rvb", R::Clap},
      {"Hand Claps Rvs", R::Effect},
      {"FM Bass", R::Melodic},
      {"Reso Bass", R::Melodic},
      {"Sine Bass", R::Melodic}}},
    {"909 Kit", {{"Bass Drum", R::Kick},           {"Side Stick (RS)", R::Perc},
                 {"Snare Drum", R::Snare},         {"Hand Claps", R::Clap},
                 {"Snare Drum 2", R::Snare},       {"Low Tom", R::Tom, 't', 1},
                 {"Hihat Closed", R::Hat, 'h', 1}, {"Mid Tom", R::Tom, 't', 2},
                 {"Hihat Medium", R::Hat, 'h', 2}, {"Hi Tom", R::Tom, 't', 3},
                 {"Hihat Open", R::Hat, 'h', 3},   {"XHi Tom", R::Tom, 't', 4},
                 {"Bass Drum 2", R::Kick},         {"Crash", R::Cymbal},
                 {"Snare Drum 3", R::Snare},       {"Crash", R::Cymbal},
                 {"Bass Drum 3", R::Kick},         {"Snare Drum 4", R::Snare},
                 {"Hand Claps", R::Clap},          {"Snare Drum 5", R::Snare},
                 {"Hand Claps HPF", R::Clap},      {"Bass Drum 4", R::Kick},
                 {"Hand Claps Gate", R::Clap},     {"Hand Claps Rev", R::Effect}}},
    {"SDS-5 Kit",
     {{"Kick", R::Kick},
      {"Side Stick", R::Perc},
      {"Snare", R::Snare},
      {"Clap Traps", R::Clap},
      {"Low Tom 1", R::Tom, 'a', 1},
      {"Mid Tom 1", R::Tom, 'a', 2},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Hi Tom 1", R::Tom, 'a', 3},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Low Tom 2", R::Tom, 'b', 1},
      {"Hihat Open", R::Hat, 'h', 3},
      {"Mid Tom 2", R::Tom, 'b', 2},
      {"Hi Tom 2", R::Tom, 'b', 3},
      {"Crash", R::Cymbal},
      {"XHi Tom 2", R::Tom, 'b', 4},
      {"Splash", R::Cymbal},
      {"Ultra Kick", R::Kick},
      {"Ultra Snare", R::Snare},
      {"Ultra Snare 2", R::Snare},
      {"Ultra Low Tom", R::Tom, 'u', 1},
      {"Clap Traps Rvb", R::Clap},
      {"Ultra Mid Tom", R::Tom, 'u', 2},
      {"Clap Traps Gate", R::Clap},
      {"Ultra Hi Tom", R::Tom, 'u', 3}}},
    {"CR-78 Kit",
     {{"Kick", R::Kick},
      {"Side Stick", R::Perc},
      {"Snare", R::Snare},
      {"Claves", R::Perc},
      {"Tambourine", R::Perc},
      {"Low Tom", R::Tom, 't', 1},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Mid Tom", R::Tom, 't', 2},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Hi Tom", R::Tom, 't', 3},
      {"Hihat Open", R::Hat, 'h', 3},
      {"Low Conga", R::Tom, 'c', 1},
      {"Mid Conga", R::Tom, 'c', 2},
      {"Crash Cymbal", R::Cymbal},
      {"Hi Conga", R::Tom, 'c', 3},
      {"Cowbell", R::Perc},
      {"Agogo", R::Perc},
      {"Fat PWM Bass", R::Melodic},
      {"No M Bass", R::Melodic},
      {"Reso Square Bass", R::Melodic},
      {"Cheapo Bass", R::Melodic},
      {"Poly 800", R::Melodic},
      {"M&M's", R::Melodic},
      {"200$ Clavinet", R::Melodic}}},
    {"9000 Kit",
     {{"Kick", R::Kick},
      {"Side Stick", R::Perc},
      {"Wood Snare", R::Snare},
      {"Claps", R::Clap},
      {"Snappy Snare", R::Snare},
      {"Low Tom", R::Tom, 't', 1},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Mid Tom", R::Tom, 't', 2},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Hi Tom", R::Tom, 't', 3},
      {"Hihat Open", R::Hat, 'h', 3},
      {"UHi Tom", R::Tom, 't', 4},
      {"Shaker", R::Perc},
      {"Crash", R::Cymbal},
      {"Slap Conga", R::Perc},
      {"Hi Conga", R::Tom, 'c', 2},
      {"Low Conga", R::Tom, 'c', 1},
      {"Splash", R::Cymbal},
      {"FM Chords", R::Melodic},
      {"Calli Blowquist", R::Melodic},
      {"Warm Strings", R::Melodic},
      {"FM Melody", R::Melodic},
      {"Poly Brass", R::Melodic},
      {"Analog Bass", R::Melodic}}},
    {"Fat Kit",
     {{"Klick Kick", R::Kick},
      {"Side Stick", R::Perc},
      {"Comb Snare", R::Snare},
      {"Claps", R::Clap},
      {"Gated Snare", R::Snare},
      {"Low Tom", R::Tom, 't', 1},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Mid Tom", R::Tom, 't', 2},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Hi Tom", R::Tom, 't', 3},
      {"Hihat Open", R::Hat, 'h', 3},
      {"UHi Tom", R::Tom, 't', 4},
      {"Comb Filter", R::Effect},
      {"Crash", R::Cymbal},
      {"Comb Claves", R::Perc},
      {"Splash", R::Cymbal},
      {"Filter", R::Effect},
      {"Phaser Swish", R::Effect},
      {"House Organ", R::Melodic},
      {"Saw Chords", R::Melodic},
      {"PWM Chords", R::Melodic},
      {"Soft E-Piano", R::Melodic},
      {"Soft Bass", R::Melodic},
      {"Bass", R::Melodic}}},
    {"Hard Kit",
     {{"Metal Kick", R::Kick},
      {"Side Stick", R::Perc},
      {"Rim Snare", R::Snare},
      {"Claps 2", R::Clap},
      {"Hat Snare", R::Snare},
      {"Low Tom", R::Tom, 't', 1},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Mid Tom", R::Tom, 't', 2},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Hi Tom", R::Tom, 't', 3},
      {"Hihat Open", R::Hat, 'h', 3},
      {"UHi Tom", R::Tom, 't', 4},
      {"Soft Metal Kick", R::Kick},
      {"Crash", R::Cymbal},
      {"FX Crash", R::Cymbal},
      {"Splash", R::Cymbal},
      {"Cave Monster", R::Effect},
      {"Make Bubbles", R::Effect},
      {"Strings", R::Melodic},
      {"Feedback", R::Effect},
      {"Durty Saw", R::Melodic},
      {"Nasalle", R::Melodic},
      {"FM", R::Melodic},
      {"Grum Bass", R::Melodic}}},
    {"Ambient Kit",
     {{"Kick", R::Kick},
      {"Side Stick", R::Perc},
      {"Snare", R::Snare},
      {"Claps", R::Clap},
      {"zzzish", R::Effect},
      {"Low Tom", R::Tom, 't', 1},
      {"Hihat Closed", R::Hat, 'h', 1},
      {"Mid Tom", R::Tom, 't', 2},
      {"Hihat Medium", R::Hat, 'h', 2},
      {"Hi Tom", R::Tom, 't', 3},
      {"Hihat Open", R::Hat, 'h', 3},
      {"UHi Tom", R::Tom, 't', 4},
      {"Conga Slap", R::Perc},
      {"Crash", R::Cymbal},
      {"Conga Mid", R::Tom, 'c', 2},
      {"Ride", R::Cymbal},
      {"Conga Low", R::Tom, 'c', 1},
      {"Claves Reverb", R::Perc},
      {"Chromatic Noise", R::Effect},
      {"Swoosh Crash", R::Effect},
      {"Jardin", R::Melodic},
      {"Melody", R::Melodic},
      {"Traxs", R::Melodic},
      {"Bass", R::Melodic}}},

};

// The character rules.
constexpr double kAudibleDb = -24.0;     // peak at velocity 100
constexpr double kClipDb = 0.0;          // peak at velocity 127, every output
constexpr double kKickLowShare = 0.5;    // share of energy below 150 Hz
constexpr double kBrightHz = 5000.0;     // centroid of hats and cymbals
constexpr double kDrumEndS = 2.0;        // from the note start
constexpr double kLongEndS = 6.0;        // cymbals and effects, from the note start
constexpr double kMelodicEndS = 3.0;     // from the note-off
constexpr double kMaxCents = 10.0;       // melodic, note 60 from the nearest C
constexpr double kDrumSpreadDb = 18.0;   // loudest to quietest drum of a kit
constexpr double kDrumGateS = 0.1;       // note length of drums and effects
constexpr double kMelodicGateS = 1.0;    // note length of melodic sounds
constexpr double kEndThresholdDb = -60;  // below the peak

struct Render {
    std::vector<float> mix;  // sum of the eight outputs
    double peak = 0;         // largest magnitude on any one output
    double peakTime = 0;     // s
};

// Loads factory kit k into program k as a host restores a saved program, plays one note and
// renders `seconds` of audio in blocks.
Render play(int k, int sound, int velocity, double gateSeconds, double seconds) {
    TestHost host;
    host.load();
    host.start(kRate, kBlock);
    host.dispatch(vst2::effSetProgram, 0, k);
    const FactoryKit& kit = factoryKit(k);
    for (int i = 0; i < kNumKitParameters; ++i) host.setParameter(i, kit.values[i]);

    const bool chromatic = kKits[k].slots[sound].role == Role::Melodic;
    const unsigned char channel = chromatic ? static_cast<unsigned char>(sound - 12) : 0;
    const unsigned char note = chromatic ? 60 : static_cast<unsigned char>(36 + sound);
    const int total = static_cast<int>(seconds * kRate);
    const int gate = static_cast<int>(gateSeconds * kRate);
    Render r;
    r.mix.reserve(total + kBlock);
    for (int at = 0; at < total; at += kBlock) {
        if (at == 0) {
            host.sendMidi({{static_cast<unsigned char>(0x90 | channel), note,
                            static_cast<unsigned char>(velocity), 0}});
        }
        if (gate >= at && gate < at + kBlock) {
            host.sendMidi({{static_cast<unsigned char>(0x80 | channel), note, 0, gate - at}});
        }
        host.render(kBlock);
        for (int n = 0; n < kBlock; ++n) {
            float sum = 0.0f;
            for (const auto& out : host.outputs) {
                sum += out[n];
                if (std::fabs(out[n]) > r.peak) {
                    r.peak = std::fabs(out[n]);
                    r.peakTime = (at + n) / kRate;
                }
            }
            r.mix.push_back(sum);
        }
    }
    return r;
}

double db(double x) {
    return 20.0 * std::log10(std::max(x, 1e-12));
}

// Seconds from the render's start to the end of the last block above the end threshold.
double endTime(const std::vector<float>& x) {
    double peak = 0;
    for (float v : x) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    const double threshold = peak * std::pow(10.0, kEndThresholdDb / 20.0);
    size_t last = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) last = i;
    }
    return static_cast<double>(last + 1) / kRate;
}

// Magnitude spectrum of a Hann-windowed stretch of n samples (a power of two) from `from`.
std::vector<double> spectrum(const std::vector<float>& x, size_t from, size_t length, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < length && from + i < x.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / length);
        a[i] = x[from + i] * w;
    }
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
    std::vector<double> m(n / 2);
    for (size_t i = 0; i < n / 2; ++i) m[i] = std::abs(a[i]);
    return m;
}

double binHz(size_t n) {
    return kRate / static_cast<double>(n);
}

double centroid(const std::vector<float>& x) {
    const size_t n = 8192;
    const std::vector<double> m = spectrum(x, 0, static_cast<size_t>(0.1 * kRate), n);
    double sum = 0, weighted = 0;
    for (size_t i = 1; i < m.size(); ++i) {
        sum += m[i];
        weighted += m[i] * i * binHz(n);
    }
    return sum > 0 ? weighted / sum : 0;
}

double lowShare(const std::vector<float>& x) {
    const size_t n = 32768;
    const std::vector<double> m = spectrum(x, 0, n, n);
    double low = 0, all = 0;
    for (size_t i = 1; i < m.size(); ++i) {
        all += m[i] * m[i];
        if (i * binHz(n) < 150.0) low += m[i] * m[i];
    }
    return all > 0 ? low / all : 0;
}

// Frequency of the lowest spectral peak within 15 dB of the strongest, refined by a parabola
// through the log magnitudes around it.
double lowestPartial(const std::vector<float>& x, size_t from, size_t length) {
    const size_t n = 32768;
    const std::vector<double> m = spectrum(x, from, length, n);
    const size_t first = static_cast<size_t>(20.0 / binHz(n)) + 1;
    double top = 0;
    for (size_t i = first; i < m.size(); ++i) top = std::max(top, m[i]);
    if (top <= 0) return 0;
    const double strong = top * std::pow(10.0, -15.0 / 20.0);
    for (size_t i = first; i + 1 < m.size(); ++i) {
        if (m[i] < strong || m[i] < m[i - 1] || m[i] < m[i + 1]) continue;
        const double a = std::log(m[i - 1] + 1e-30), b = std::log(m[i]),
                     c = std::log(m[i + 1] + 1e-30);
        const double d = a - 2 * b + c;
        const double offset = d < 0 ? 0.5 * (a - c) / d : 0.0;
        return (static_cast<double>(i) + offset) * binHz(n);
    }
    return 0;
}

double centsFromC(double hz) {
    if (hz <= 0) return 1e9;
    const double semitones = 12.0 * std::log2(hz / 261.6255653);
    const double fromC = semitones - 12.0 * std::round(semitones / 12.0);
    return 100.0 * fromC;
}

// 16-bit mono at half scale, so that the sum of a centred stereo pair does not clip.
void writeWav(const std::string& path, const std::vector<float>& x) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = static_cast<uint32_t>(x.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);  // PCM
    u16(1);
    u32(static_cast<uint32_t>(kRate));
    u32(static_cast<uint32_t>(kRate) * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (float v : x) {
        const double scaled = std::clamp(0.5 * v, -1.0, 1.0) * 32767.0;
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(scaled))));
    }
    std::fclose(f);
}

struct Measure {
    std::string name;
    Slot slot;
    double peak100 = 0, peak127 = 0;  // dBFS
    double end = 0;                   // s, from the start (drums) or the note-off (melodic)
    double centroid = 0, partial = 0, lowShare = 0;
    double cents = 0;  // melodic only
};

std::string soundName(int k, int s) {
    std::string name;
    for (int c = 0; c < kNameLength; ++c) {
        const float v = factoryKit(k).values[soundParamIndex(s, kNameFirst + c)];
        const int code = static_cast<int>(std::lround(v * 255.0f));
        if (code == 0) break;
        name += static_cast<char>(code);
    }
    return name;
}

Measure measure(int k, int s) {
    Measure m;
    m.name = soundName(k, s);
    m.slot = kKits[k].slots[s];
    EXPECT_EQ(m.name, m.slot.name);
    // Only sounds 13 to 24 have a channel of their own to be played chromatically on.
    if (m.slot.role == Role::Melodic) {
        EXPECT_GE(s, 12) << m.name;
    }
    const Role role = m.slot.role;
    const bool melodic = role == Role::Melodic;
    const bool longer = role == Role::Cymbal || role == Role::Effect;
    const double gate = melodic ? kMelodicGateS : kDrumGateS;
    const double seconds =
        melodic ? kMelodicGateS + kMelodicEndS + 1.0 : (longer ? kLongEndS : kDrumEndS) + 1.0;
    const Render soft = play(k, s, 100, gate, seconds);
    // The loud note peaks where the soft one does; its render stops a second later.
    const Render loud = play(k, s, 127, gate, std::min(seconds, soft.peakTime + 1.0));
    m.peak100 = db(soft.peak);
    m.peak127 = db(loud.peak);
    m.end = endTime(soft.mix) - (melodic ? kMelodicGateS : 0.0);
    m.centroid = centroid(soft.mix);
    m.lowShare = lowShare(soft.mix);
    m.partial = melodic ? lowestPartial(soft.mix, static_cast<size_t>(0.05 * kRate), 32768)
                        : lowestPartial(soft.mix, 0, 8192);
    m.cents = melodic ? centsFromC(m.partial) : 0;
    if (const char* dir = std::getenv("DRUBEL_SOUND_WAVS")) {
        char file[64];
        std::snprintf(file, sizeof(file), "/%d-%02d.wav", k + 1, s + 1);
        writeWav(dir + std::string(file), soft.mix);
    }
    return m;
}

void printTable(int k, const std::vector<Measure>& ms) {
    std::printf("\n%s\n%2s %-16s %-7s %7s %7s %6s %8s %8s %5s %6s\n", kKits[k].name, "#", "sound",
                "role", "pk100", "pk127", "end s", "cent Hz", "low Hz", "<150", "cents");
    for (size_t s = 0; s < ms.size(); ++s) {
        const Measure& m = ms[s];
        std::printf("%2zu %-16s %-7s %7.1f %7.1f %6.2f %8.0f %8.1f %4.0f%%", s + 1, m.name.c_str(),
                    roleName(m.slot.role), m.peak100, m.peak127, m.end, m.centroid, m.partial,
                    100.0 * m.lowShare);
        if (m.slot.role == Role::Melodic) std::printf(" %6.1f", m.cents);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Within each series (hats, toms, congas) the value rises with the rank.
void expectRising(const std::vector<Measure>& ms, Role role, double Measure::*value,
                  const char* what) {
    for (const Measure& a : ms) {
        for (const Measure& b : ms) {
            if (a.slot.role != role || b.slot.role != role || a.slot.series != b.slot.series ||
                a.slot.rank >= b.slot.rank) {
                continue;
            }
            EXPECT_LT(a.*value, b.*value) << what << ": " << a.name << " vs " << b.name;
        }
    }
}

class SoundReport : public ::testing::TestWithParam<int> {};

TEST_P(SoundReport, KitKeepsItsCharacter) {
    const int k = GetParam();
    ASSERT_STREQ(factoryKit(k).name, kKits[k].name);
    std::vector<Measure> ms;
    for (int s = 0; s < 24; ++s) ms.push_back(measure(k, s));
    printTable(k, ms);

    double loudest = -1e9, quietest = 1e9;
    for (const Measure& m : ms) {
        SCOPED_TRACE(std::string(kKits[k].name) + " / " + m.name);
        const Role role = m.slot.role;
        EXPECT_GE(m.peak100, kAudibleDb);
        EXPECT_LT(m.peak127, kClipDb);
        if (role == Role::Kick) {
            EXPECT_GT(m.lowShare, kKickLowShare);
        }
        if (role == Role::Hat || role == Role::Cymbal) {
            EXPECT_GT(m.centroid, kBrightHz);
        }
        if (role == Role::Melodic) {
            EXPECT_LE(std::fabs(m.cents), kMaxCents);
            EXPECT_LE(m.end, kMelodicEndS);
        } else {
            const bool longer = role == Role::Cymbal || role == Role::Effect;
            EXPECT_LE(m.end, longer ? kLongEndS : kDrumEndS);
        }
        if (isDrum(role)) {
            loudest = std::max(loudest, m.peak100);
            quietest = std::min(quietest, m.peak100);
        }
    }
    EXPECT_LE(loudest - quietest, kDrumSpreadDb) << kKits[k].name << ": drum levels";
    expectRising(ms, Role::Hat, &Measure::end, "hat lengths");
    expectRising(ms, Role::Tom, &Measure::partial, "tom pitches");
}

std::string kitId(const ::testing::TestParamInfo<int>& info) {
    static const char* const ids[] = {"k808",  "k909", "Sds5", "Cr78",
                                      "k9000", "Fat",  "Hard", "Ambient"};
    return ids[info.param];
}

INSTANTIATE_TEST_SUITE_P(FactoryKits, SoundReport, ::testing::Range(0, kNumFactoryKits), kitId);

}  // namespace

}  // namespace drubel::test
