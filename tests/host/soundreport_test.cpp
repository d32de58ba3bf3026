// The sound report: every factory sound is rendered through the plug-in's binary interface at
// 44.1 and 48 kHz and measured (level, loudness, length, brightness, pitch, attack, decay); the
// thresholds hold each kit to the character its sound names promise and to the balance of a
// mixed kit. The same rules run on General MIDI drums recorded by fluidsynth, so that none of
// them asks for what real drums do not do. The tables are printed on every run.
//
//   DRUBEL_SOUND_WAVS=DIR  also writes each render at velocity 100 as DIR/KIT-SOUND.wav
//                          (the sum of the eight outputs, mono, 16 bits at half scale).
//   DRUBEL_SOUND_KIT=N     measures only factory kit N (1 to 8), for quick rounds of editing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kits/presets.h"
#include "soundmeasures.h"
#include "testhost.h"

namespace drubel::test {

namespace {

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
constexpr double kBrightHz = 5000.0;     // centroid of hats and cymbals, first 0.1 s
constexpr double kDrumEndS = 2.0;        // from the note start
constexpr double kLongEndS = 6.0;        // cymbals and effects, from the note start
constexpr double kMelodicEndS = 3.0;     // from the note-off
constexpr double kMaxCents = 10.0;       // melodic, note 60 from the nearest C
constexpr double kDrumSpreadDb = 18.0;   // loudest to quietest drum peak of a kit
constexpr double kDrumGateS = 0.1;       // note length of drums and effects
constexpr double kMelodicGateS = 1.0;    // note length of melodic sounds
constexpr double kEndThresholdDb = -60;  // below the peak

// The balance of a mixed kit.
constexpr double kVelocitySpanLu = 8.0;  // median of a kit's drums, velocity 40 to 127
constexpr double kDistinctDb = 3.0;      // third-octave distance of any two sounds of a kit
constexpr int kFineFactor = 4;           // hats and cymbals are also rendered at 4 × the rate

// What one sound measures; `rel` is the loudness against the kit's first kick.
struct Measure {
    std::string name;
    Slot slot;
    bool published = false;           // its values are fixed: no rule on its design
    double peak100 = 0, peak127 = 0;  // dBFS
    double end = 0;                   // s, from the start (drums) or the note-off (melodic)
    double centroid = 0, partial = 0, lowShare = 0;
    double cents = 0;                                      // melodic only
    double loud40 = 0, loud100 = 0, loud127 = 0, rel = 0;  // LUFS, LU
    double click = 0, drop = 0, first = 0;
    double at50 = 0, at200 = 0, at300 = 0;  // dB under the loudest moment
    double wash = 0, wholeCentroid = 0, t60 = 0, aliased = -240;
    std::vector<double> bands;
    int note = -1;  // recordings: takes of one note are one sound, not two alike
};

bool contains(const std::string& name, const char* word) {
    std::string a = name, b = word;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// A medium hat is held to the bounds of a closed one.
bool openHat(const Measure& m) {
    return m.slot.role == Role::Hat && contains(m.name, "open");
}
bool closedHat(const Measure& m) {
    return m.slot.role == Role::Hat && !openHat(m);
}
bool designedKick(const Measure& m) {
    return m.slot.role == Role::Kick && !m.published;
}
bool clickKick(const Measure& m) {
    return contains(m.name, "klick") || contains(m.name, "click") || contains(m.name, "metal");
}
bool reverbName(const Measure& m) {
    for (const char* w : {"rvb", "reverb", "room", "hall"}) {
        if (contains(m.name, w)) return true;
    }
    return false;
}

// One rule on one measure of the sounds it applies to: the value must lie in [low, high].
struct Rule {
    const char* name;
    bool (*applies)(const Measure&);
    double Measure::*value;
    double low, high;
};

constexpr double kNone = 1e30;

const Rule kRules[] = {
    {"snare LU", [](const Measure& m) { return m.slot.role == Role::Snare; }, &Measure::rel, -4, 5},
    {"tom LU", [](const Measure& m) { return m.slot.role == Role::Tom; }, &Measure::rel, -kNone, 6},
    {"closed hat LU", closedHat, &Measure::rel, -kNone, -4},
    {"open hat LU", openHat, &Measure::rel, -kNone, -3},
    {"kick click", [](const Measure& m) { return designedKick(m) && !clickKick(m); },
     &Measure::click, 0.02, kNone},
    {"click kick click", [](const Measure& m) { return designedKick(m) && clickKick(m); },
     &Measure::click, 0.04, kNone},
    {"kick drop st", designedKick, &Measure::drop, 3, kNone},
    {"closed hat 50ms dB", closedHat, &Measure::at50, -40, kNone},
    {"open hat 200ms dB", openHat, &Measure::at200, -25, kNone},
    {"cymbal 1-5k share", [](const Measure& m) { return m.slot.role == Role::Cymbal; },
     &Measure::wash, 0.15, kNone},
    {"cymbal centroid Hz", [](const Measure& m) { return m.slot.role == Role::Cymbal; },
     &Measure::wholeCentroid, 4000, kNone},
    {"crash t60 s",
     [](const Measure& m) { return m.slot.role == Role::Cymbal && contains(m.name, "crash"); },
     &Measure::t60, 2.5, kNone},
    {"first sample", [](const Measure& m) { return isDrum(m.slot.role) && !m.published; },
     &Measure::first, -kNone, 0.5},
    {"reverb 0.3s dB", reverbName, &Measure::at300, -30, kNone},
    {"aliasing dB",
     [](const Measure& m) { return m.slot.role == Role::Hat || m.slot.role == Role::Cymbal; },
     &Measure::aliased, -kNone, -10},
};

// Fills the measures that the rules read, from renders or recordings at velocity 100, 40 and
// 127.
void measureSound(Measure& m, const Audio& soft, const Audio& quiet, const Audio& loud) {
    const double rate = soft.rate;
    const std::vector<float>& x = soft.mix;
    m.loud100 = loudness400(soft);
    m.loud40 = loudness400(quiet);
    m.loud127 = loudness400(loud);
    m.first = firstSampleShare(x);
    m.bands = bandLevels(x, rate);
    const Role role = m.slot.role;
    if (role == Role::Kick) {
        m.click = clickShare(x, rate);
        m.drop = pitchDrop(x, rate);
    }
    if (role == Role::Hat || reverbName(m)) {
        const std::vector<double> levels = levelsAt(x, rate, {0.05, 0.2, 0.3});
        m.at50 = levels[0];
        m.at200 = levels[1];
        m.at300 = levels[2];
    }
    if (role == Role::Cymbal) {
        const std::vector<double> spectrum = powerSpectrum(x, 0, x.size());
        m.wash = washShare(spectrum, rate);
        m.wholeCentroid = centroid(spectrum, rate);
        m.t60 = t60(x, rate);
    }
}

// Relative loudness, the rules on each sound and on the kit as a whole. Prints the kit's rule
// table.
void checkRules(const std::string& title, std::vector<Measure>& ms) {
    const Measure* kick = nullptr;
    for (const Measure& m : ms) {
        if (m.slot.role == Role::Kick && kick == nullptr) kick = &m;
    }
    for (Measure& m : ms) m.rel = kick != nullptr ? m.loud100 - kick->loud100 : 0;
    std::printf("\n%s: rules\n%-20s %5s %10s %10s  %s\n", title.c_str(), "rule", "count", "worst",
                "bound", "worst sound");
    auto report = [&](const char* rule, int count, double worst, double bound, bool ok,
                      const std::string& who) {
        std::printf("%-20s %5d %10.3g %10.3g  %s%s\n", rule, count, worst, bound, who.c_str(),
                    ok ? "" : "  FAILS");
        EXPECT_TRUE(ok) << title << ": " << rule << " " << who << " = " << worst;
    };
    for (const Rule& r : kRules) {
        int count = 0;
        double worstMargin = kNone, worst = 0, bound = 0;
        std::string who;
        for (const Measure& m : ms) {
            if (!r.applies(m)) continue;
            ++count;
            const double v = m.*(r.value);
            const double marginLow = v - r.low, marginHigh = r.high - v;
            const double margin = std::min(marginLow, marginHigh);
            if (margin < worstMargin) {
                worstMargin = margin;
                worst = v;
                bound = marginLow < marginHigh ? r.low : r.high;
                who = m.name;
            }
        }
        if (count > 0) report(r.name, count, worst, bound, worstMargin >= 0, who);
    }
    std::vector<double> spans;
    for (const Measure& m : ms) {
        if (isDrum(m.slot.role)) spans.push_back(m.loud127 - m.loud40);
    }
    if (!spans.empty()) {
        std::sort(spans.begin(), spans.end());
        const double median = spans.size() % 2
                                  ? spans[spans.size() / 2]
                                  : 0.5 * (spans[spans.size() / 2 - 1] + spans[spans.size() / 2]);
        report("velocity span LU", static_cast<int>(spans.size()), median, kVelocitySpanLu,
               median >= kVelocitySpanLu, "median of the drums");
    }
    double closest = kNone;
    std::string pair;
    for (size_t a = 0; a < ms.size(); ++a) {
        for (size_t b = a + 1; b < ms.size(); ++b) {
            if (ms[a].note >= 0 && ms[a].note == ms[b].note) continue;
            const double d = bandDistance(ms[a].bands, ms[b].bands);
            if (d < closest) {
                closest = d;
                pair = ms[a].name + " / " + ms[b].name;
            }
        }
    }
    if (ms.size() > 1) {
        report("distinct dB", static_cast<int>(ms.size()), closest, kDistinctDb,
               closest >= kDistinctDb, pair);
    }
    std::fflush(stdout);
}

// ---- Factory kits through the plug-in ----

struct Render {
    Audio audio;          // the outputs that carry the sound, and the sum of all eight
    double peak = 0;      // largest magnitude on any one output
    double peakTime = 0;  // s
};

// Loads factory kit k into program k as a host restores a saved program, plays one note and
// renders `seconds` of audio in blocks.
Render play(int k, int sound, int velocity, double gateSeconds, double seconds, double rate) {
    TestHost host;
    host.load();
    host.start(static_cast<float>(rate), kBlock);
    host.dispatch(vst2::effSetProgram, 0, k);
    const FactoryKit& kit = factoryKit(k);
    for (int i = 0; i < kNumKitParameters; ++i) host.setParameter(i, kit.values[i]);

    const bool chromatic = kKits[k].slots[sound].role == Role::Melodic;
    const unsigned char channel = chromatic ? static_cast<unsigned char>(sound - 12) : 0;
    const unsigned char note = chromatic ? 60 : static_cast<unsigned char>(36 + sound);
    const int total = static_cast<int>(seconds * rate);
    const int gate = static_cast<int>(gateSeconds * rate);
    Render r;
    r.audio.rate = rate;
    std::vector<std::vector<float>> outs(TestHost::kOutputs);
    r.audio.mix.reserve(total + kBlock);
    for (int at = 0; at < total; at += kBlock) {
        if (at == 0) {
            host.sendMidi({{static_cast<unsigned char>(0x90 | channel), note,
                            static_cast<unsigned char>(velocity), 0}});
        }
        if (gate >= at && gate < at + kBlock) {
            host.sendMidi({{static_cast<unsigned char>(0x80 | channel), note, 0, gate - at}});
        }
        host.render(kBlock);
        for (int o = 0; o < TestHost::kOutputs; ++o) {
            outs[o].insert(outs[o].end(), host.outputs[o].begin(), host.outputs[o].end());
        }
        for (int n = 0; n < kBlock; ++n) {
            float sum = 0.0f;
            for (const auto& out : host.outputs) {
                sum += out[n];
                if (std::fabs(out[n]) > r.peak) {
                    r.peak = std::fabs(out[n]);
                    r.peakTime = (at + n) / rate;
                }
            }
            r.audio.mix.push_back(sum);
        }
    }
    for (std::vector<float>& o : outs) {
        if (peakOf(o) > 1e-6) r.audio.channels.push_back(std::move(o));
    }
    return r;
}

double lowShareOf(const std::vector<float>& x, double rate) {
    const std::vector<double> p = powerSpectrum(x, 0, static_cast<size_t>(0.75 * rate));
    const double all = bandPower(p, rate, 0, rate);
    return all > 0 ? bandPower(p, rate, 0, 150) / all : 0;
}

// Centroid of the first 0.1 s (magnitude-weighted).
double earlyCentroid(const std::vector<float>& x, double rate) {
    return centroid(powerSpectrum(x, 0, static_cast<size_t>(0.1 * rate)), rate);
}

// Frequency of the lowest spectral peak within 15 dB of the strongest, refined by a parabola
// through the log magnitudes around it.
double lowestPartial(const std::vector<float>& x, size_t from, size_t length, double rate) {
    const size_t n = 32768;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < length && from + i < x.size(); ++i) {
        a[i] = x[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / length));
    }
    fft(a);
    std::vector<double> m(n / 2);
    for (size_t i = 0; i < n / 2; ++i) m[i] = std::abs(a[i]);
    const double bin = rate / n;
    const size_t first = static_cast<size_t>(20.0 / bin) + 1;
    const double top = *std::max_element(m.begin() + first, m.end());
    if (top <= 0) return 0;
    const double strong = top * std::pow(10.0, -15.0 / 20.0);
    for (size_t i = first; i + 1 < m.size(); ++i) {
        if (m[i] < strong || m[i] < m[i - 1] || m[i] < m[i + 1]) continue;
        const double p = std::log(m[i - 1] + 1e-30), q = std::log(m[i]),
                     r = std::log(m[i + 1] + 1e-30);
        const double d = p - 2 * q + r;
        const double offset = d < 0 ? 0.5 * (p - r) / d : 0.0;
        return (static_cast<double>(i) + offset) * bin;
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
void writeWav(const std::string& path, const std::vector<float>& x, double rate) {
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
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2);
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

Measure measure(int k, int s, double rate) {
    Measure m;
    m.name = soundName(k, s);
    m.slot = kKits[k].slots[s];
    m.published = k == 0 && s == 0;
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
    const Render soft = play(k, s, 100, gate, seconds, rate);
    // Loud and quiet notes peak where the soft one does; their renders stop a second later.
    const double shorter = std::min(seconds, soft.peakTime + 1.0);
    const Render loud = play(k, s, 127, gate, shorter, rate);
    const Render quiet = play(k, s, 40, gate, shorter, rate);
    const std::vector<float>& x = soft.audio.mix;
    m.peak100 = db(soft.peak);
    m.peak127 = db(loud.peak);
    m.end = endTime(x, rate, kEndThresholdDb) - (melodic ? kMelodicGateS : 0.0);
    m.centroid = earlyCentroid(x, rate);
    m.lowShare = lowShareOf(x, rate);
    m.partial = melodic ? lowestPartial(x, static_cast<size_t>(0.05 * rate), 32768, rate)
                        : lowestPartial(x, 0, 8192, rate);
    m.cents = melodic ? centsFromC(m.partial) : 0;
    measureSound(m, soft.audio, quiet.audio, loud.audio);
    if (role == Role::Hat || role == Role::Cymbal) {
        const Render fine = play(k, s, 100, gate, 0.5, rate * kFineFactor);
        m.aliased = aliasedDb(x, fine.audio.mix, rate, kFineFactor);
    }
    if (const char* dir = std::getenv("DRUBEL_SOUND_WAVS")) {
        char file[64];
        std::snprintf(file, sizeof(file), "/%d-%02d-%d.wav", k + 1, s + 1, int(rate));
        writeWav(dir + std::string(file), x, rate);
    }
    return m;
}

void printTable(const std::string& title, const std::vector<Measure>& ms) {
    std::printf("\n%s\n%2s %-16s %-7s %6s %6s %5s %6s %7s %5s %5s %5s %5s %5s %5s %5s %5s %5s\n",
                title.c_str(), "#", "sound", "role", "pk100", "pk127", "end s", "cent", "low Hz",
                "<150", "LU", "span", "click", "drop", "first", "@50ms", "@.2s", "alias");
    for (size_t s = 0; s < ms.size(); ++s) {
        const Measure& m = ms[s];
        std::printf(
            "%2zu %-16s %-7s %6.1f %6.1f %5.2f %6.0f %7.1f %4.0f%% %5.1f %5.1f %4.1f%% %5.1f "
            "%4.0f%% %5.0f %5.0f %5.0f",
            s + 1, m.name.c_str(), roleName(m.slot.role), m.peak100, m.peak127, m.end, m.centroid,
            m.partial, 100.0 * m.lowShare, m.rel, m.loud127 - m.loud40, 100.0 * m.click, m.drop,
            100.0 * m.first, m.at50, m.at200, m.aliased);
        if (m.slot.role == Role::Cymbal) {
            std::printf("  wash %2.0f%% centroid %5.0f t60 %4.2f", 100.0 * m.wash, m.wholeCentroid,
                        m.t60);
        }
        if (reverbName(m)) std::printf("  @0.3s %5.1f", m.at300);
        if (m.slot.role == Role::Melodic) std::printf("  cents %6.1f", m.cents);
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

struct KitAtRate {
    int kit;
    double rate;
};

void PrintTo(const KitAtRate& p, std::ostream* os) {
    *os << kKits[p.kit].name << " at " << p.rate << " Hz";
}

class SoundReport : public ::testing::TestWithParam<KitAtRate> {};

TEST_P(SoundReport, KitKeepsItsCharacter) {
    const int k = GetParam().kit;
    const double rate = GetParam().rate;
    if (const char* only = std::getenv("DRUBEL_SOUND_KIT")) {
        if (std::atoi(only) != k + 1) GTEST_SKIP() << "DRUBEL_SOUND_KIT=" << only;
    }
    ASSERT_STREQ(factoryKit(k).name, kKits[k].name);
    std::vector<Measure> ms;
    for (int s = 0; s < 24; ++s) ms.push_back(measure(k, s, rate));
    const std::string title = std::string(kKits[k].name) + " at " + std::to_string(int(rate));
    checkRules(title, ms);
    printTable(title, ms);

    double loudest = -1e9, quietest = 1e9;
    for (const Measure& m : ms) {
        SCOPED_TRACE(title + " / " + m.name);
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
    EXPECT_LE(loudest - quietest, kDrumSpreadDb) << title << ": drum levels";
    expectRising(ms, Role::Hat, &Measure::end, "hat lengths");
    expectRising(ms, Role::Tom, &Measure::partial, "tom pitches");
}

std::vector<KitAtRate> kitsAtRates() {
    std::vector<KitAtRate> all;
    for (double rate : {44100.0, 48000.0}) {
        for (int k = 0; k < kNumFactoryKits; ++k) all.push_back({k, rate});
    }
    return all;
}

std::string kitId(const ::testing::TestParamInfo<KitAtRate>& info) {
    static const char* const ids[] = {"k808",  "k909", "Sds5", "Cr78",
                                      "k9000", "Fat",  "Hard", "Ambient"};
    return std::string(ids[info.param.kit]) + "_" + std::to_string(int(info.param.rate));
}

INSTANTIATE_TEST_SUITE_P(FactoryKits, SoundReport, ::testing::ValuesIn(kitsAtRates()), kitId);

// ---- The rules on recorded drums ----

// General MIDI drums (channel 10) from Debian's fluid-soundfont-gm, played by fluidsynth, with
// the name and role that the rules know them by. The kick is heard twice: its click is held
// to the bound of the click kicks too.
struct RecordedDrum {
    unsigned char note;
    Slot slot;
};

const RecordedDrum kRecorded[] = {
    {36, {"Kick", R::Kick}},        {36, {"Klick Kick", R::Kick}},
    {37, {"Side Stick", R::Perc}},  {38, {"Snare", R::Snare}},
    {39, {"Hand Claps", R::Clap}},  {41, {"Low Tom", R::Tom}},
    {42, {"Hihat Closed", R::Hat}}, {45, {"Mid Tom", R::Tom}},
    {46, {"Hihat Open", R::Hat}},   {48, {"Hi Tom", R::Tom}},
    {49, {"Crash", R::Cymbal}},     {51, {"Ride", R::Cymbal}},
    {75, {"Claves", R::Perc}},      {39, {"Hand Claps Rvb", R::Clap}},
};

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr double kSlotS = 8.0;  // room for each recorded note
constexpr double kFluidRate = 48000;
constexpr int kFluidFine = 2;  // fluidsynth renders at most 96 kHz: the reference is 88.2 kHz

// A format 0 MIDI file at 120 beats per minute (960 ticks a second) that plays each
// (note, velocity) in a slot of its own on channel 10, with the reverb send at `reverb`.
void writeMidi(const std::string& path, const std::vector<std::pair<int, int>>& notes, int reverb) {
    std::vector<unsigned char> track;
    auto vlq = [&](uint32_t v) {
        unsigned char bytes[5];
        int n = 0;
        do {
            bytes[n++] = static_cast<unsigned char>(v & 0x7f);
            v >>= 7;
        } while (v);
        while (n > 1) track.push_back(bytes[--n] | 0x80);
        track.push_back(bytes[0]);
    };
    auto event = [&](uint32_t delta, std::initializer_list<unsigned char> bytes) {
        vlq(delta);
        track.insert(track.end(), bytes);
    };
    const uint32_t slot = static_cast<uint32_t>(kSlotS * 960);
    event(0, {0xff, 0x51, 3, 0x07, 0xa1, 0x20});
    event(0, {0xb9, 91, static_cast<unsigned char>(reverb)});
    event(0, {0xb9, 93, 0});
    for (const auto& [note, velocity] : notes) {
        event(0, {0x99, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)});
        event(96, {0x89, static_cast<unsigned char>(note), 0});
        event(slot - 96, {0xb0, 7, 100});  // marks the end of the slot
    }
    event(0, {0xff, 0x2f, 0});
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) f.put(static_cast<char>(v >> s));
    };
    f.write("MThd", 4);
    u32(6);
    f.write("\0\0\0\1\1\xe0", 6);  // format 0, one track, 480 ticks a quarter note
    f.write("MTrk", 4);
    u32(static_cast<uint32_t>(track.size()));
    f.write(reinterpret_cast<const char*>(track.data()),
            static_cast<std::streamsize>(track.size()));
}

// Renders the notes with fluidsynth at `rate` and cuts the stereo result into one Audio a slot.
std::vector<Audio> recordDrums(const std::vector<std::pair<int, int>>& notes, double rate,
                               bool reverb) {
    const std::string base = ::testing::TempDir() + "drubel-gm-" + std::to_string(getpid()) + "-" +
                             std::to_string(int(rate)) + (reverb ? "-reverb" : "");
    writeMidi(base + ".mid", notes, reverb ? 127 : 0);
    const std::string command = "fluidsynth -n -i -q -C 0 -R " + std::string(reverb ? "1" : "0") +
                                " -o synth.reverb.room-size=0.8 -r " + std::to_string(int(rate)) +
                                " -T raw -O float -F " + base + ".raw " + kSoundFont + " " + base +
                                ".mid > /dev/null 2>&1";
    std::vector<Audio> slots;
    if (std::system(command.c_str()) != 0) return slots;
    std::vector<float> frames;
    {
        std::ifstream f(base + ".raw", std::ios::binary);
        float pair[2];
        while (f.read(reinterpret_cast<char*>(pair), sizeof(pair))) {
            frames.push_back(pair[0]);
            frames.push_back(pair[1]);
        }
    }
    std::remove((base + ".raw").c_str());
    std::remove((base + ".mid").c_str());
    const size_t slot = static_cast<size_t>(kSlotS * rate);
    for (size_t n = 0; n < notes.size(); ++n) {
        Audio a;
        a.rate = rate;
        a.channels.assign(2, {});
        for (size_t i = n * slot; i < (n + 1) * slot && 2 * i + 1 < frames.size(); ++i) {
            a.channels[0].push_back(frames[2 * i]);
            a.channels[1].push_back(frames[2 * i + 1]);
            a.mix.push_back(0.5f * (frames[2 * i] + frames[2 * i + 1]));
        }
        slots.push_back(std::move(a));
    }
    return slots;
}

TEST(SoundReportCalibration, EveryRuleHoldsOnRecordedDrums) {
    std::vector<std::pair<int, int>> notes;
    for (int velocity : {100, 40, 127}) {
        for (const RecordedDrum& d : kRecorded) notes.push_back({d.note, velocity});
    }
    const std::vector<Audio> dry = recordDrums(notes, kFluidRate, false);
    const std::vector<Audio> wet = recordDrums(notes, kFluidRate, true);
    const size_t n = std::size(kRecorded);
    ASSERT_EQ(dry.size(), 3 * n) << "fluidsynth with " << kSoundFont << " (scripts/deps.sh)";
    ASSERT_EQ(wet.size(), 3 * n);
    // Hats and cymbals at 44.1 kHz and at twice that, for the aliasing measure.
    std::vector<std::pair<int, int>> bright;
    for (const RecordedDrum& d : kRecorded) {
        if (d.slot.role == Role::Hat || d.slot.role == Role::Cymbal)
            bright.push_back({d.note, 100});
    }
    const std::vector<Audio> plain = recordDrums(bright, 44100, false);
    const std::vector<Audio> fine = recordDrums(bright, 44100.0 * kFluidFine, false);
    ASSERT_EQ(plain.size(), bright.size());
    ASSERT_EQ(fine.size(), bright.size());

    std::vector<Measure> ms;
    size_t b = 0;
    for (size_t i = 0; i < n; ++i) {
        Measure m;
        m.slot = kRecorded[i].slot;
        m.name = m.slot.name;
        m.note = kRecorded[i].note;
        const std::vector<Audio>& take = reverbName(m) ? wet : dry;
        measureSound(m, take[i], take[n + i], take[2 * n + i]);
        if (m.slot.role == Role::Hat || m.slot.role == Role::Cymbal) {
            m.aliased = aliasedDb(plain[b].mix, fine[b].mix, 44100, kFluidFine);
            ++b;
        }
        ms.push_back(m);
    }
    const std::string title = "Recorded General MIDI drums at " + std::to_string(int(kFluidRate));
    checkRules(title, ms);
    printTable(title, ms);
}

}  // namespace

}  // namespace drubel::test
