#include "performance.h"

#include <algorithm>
#include <cmath>

namespace drubel::render {

namespace {

int64_t toSample(double seconds, double rate) {
    return std::llround(seconds * rate);
}

void sortBySample(Performance& p) {
    std::stable_sort(
        p.messages.begin(), p.messages.end(),
        [](const TimedMessage& a, const TimedMessage& b) { return a.sample < b.sample; });
}

// Notes of the lower keys: 36 + sound number counted from 0.
enum DemoNote : unsigned char {
    kKick = 36,
    kSnare = 38,
    kClap = 39,
    kLowTom = 41,
    kHatClosed = 42,
    kMidTom = 43,
    kHatMedium = 44,
    kHiTom = 45,
    kHatOpen = 46,
    kCrash = 49,
};

struct DemoHit {
    int step;  // sixteenth within two bars
    unsigned char note;
    unsigned char velocity;
};

// Two bars of sixteenths: a straight groove with a tom fill into the next kit.
const DemoHit kGroove[] = {
    {0, kCrash, 110},     {0, kKick, 127},      {2, kHatClosed, 80},  {4, kSnare, 110},
    {4, kHatClosed, 90},  {6, kHatClosed, 70},  {7, kKick, 90},       {8, kKick, 120},
    {8, kHatMedium, 90},  {10, kHatOpen, 85},   {12, kSnare, 115},    {12, kHatClosed, 90},
    {14, kHatClosed, 70}, {15, kClap, 80},      {16, kKick, 127},     {18, kHatClosed, 80},
    {20, kSnare, 110},    {20, kHatClosed, 90}, {22, kHatClosed, 70}, {23, kKick, 100},
    {24, kKick, 120},     {24, kClap, 100},     {25, kHiTom, 100},    {26, kHiTom, 90},
    {27, kMidTom, 100},   {28, kMidTom, 95},    {29, kLowTom, 105},   {30, kLowTom, 110},
    {31, kSnare, 90},
};

// The kits' levels in the demo, as a share of each groove velocity, so that every kit's section
// is about as loud as the others.
const int kGroovePercent[8] = {96, 80, 62, 90, 79, 70, 51, 84};

// A bass line on the chromatic keys of one melodic sound of each kit (sounds 13 to 24 play
// chromatically on MIDI channels 1 to 12; note 60 is the sound's own pitch). The 909 and SDS-5
// kits hold drums only and play the groove alone.
const int kLineSound[8] = {24, 0, 0, 18, 24, 24, 24, 24};  // by factory kit; 0 for none

struct BassNote {
    int step;
    int length;
    int semitones;
};
const BassNote kBass[] = {{0, 3, 0},   {3, 1, 0},  {6, 2, 7},  {8, 3, 0},  {12, 2, 10},
                          {14, 2, 12}, {16, 3, 0}, {19, 1, 0}, {22, 2, 3}, {24, 4, 5}};

}  // namespace

Performance songPerformance(const MidiSong& song, double sampleRate) {
    Performance p;
    p.tempo = TempoMap(song);
    p.messages.reserve(song.messages.size());
    for (const MidiMessage& m : song.messages) {
        p.messages.push_back(
            {toSample(p.tempo.secondsAt(m.tick), sampleRate), {m.data[0], m.data[1], m.data[2]}});
    }
    sortBySample(p);
    for (double seconds : p.tempo.changeSeconds()) {
        p.tempoChanges.push_back(toSample(seconds, sampleRate));
    }
    p.endSample = toSample(p.tempo.secondsAt(song.endTick), sampleRate);
    return p;
}

Performance demoPerformance(double sampleRate, bool everyFactoryKit, int loadedFactoryKit) {
    Performance p;
    const int kKits = everyFactoryKit ? 8 : 1;
    constexpr int kSteps = 32;
    const double stepSeconds = 60.0 / 120.0 / 4.0;
    for (int kit = 0; kit < kKits; ++kit) {
        const int first = kit * kSteps;
        if (everyFactoryKit)
            p.kitChanges.push_back({toSample(first * stepSeconds, sampleRate), kit});
        auto at = [&](double step) { return toSample((first + step) * stepSeconds, sampleRate); };
        const int factory = everyFactoryKit ? kit : loadedFactoryKit;
        const bool known = factory >= 0 && factory < 8;
        const int percent = known ? kGroovePercent[factory] : 75;
        for (const DemoHit& hit : kGroove) {
            const auto velocity = static_cast<unsigned char>(hit.velocity * percent / 100);
            p.messages.push_back({at(hit.step), {0x99, hit.note, velocity}});
            p.messages.push_back({at(hit.step + 0.5), {0x89, hit.note, 0}});
        }
        const int line = known ? kLineSound[factory] : 0;
        if (line == 0) continue;
        const auto on = static_cast<unsigned char>(0x90 | (line - 13));
        const auto off = static_cast<unsigned char>(0x80 | (line - 13));
        for (const BassNote& b : kBass) {
            const unsigned char note = static_cast<unsigned char>(60 + b.semitones);
            p.messages.push_back({at(b.step), {on, note, 80}});
            p.messages.push_back({at(b.step + b.length - 0.25), {off, note, 0}});
        }
    }
    sortBySample(p);
    p.endSample = toSample(kKits * kSteps * stepSeconds, sampleRate);
    return p;
}

bool auditionPerformance(int sound, int note, int velocity, double seconds, double sampleRate,
                         Performance& out, std::string& error) {
    out = Performance{};
    unsigned char channel = 0;
    if (note >= 60 && sound >= 12) {
        channel = static_cast<unsigned char>(sound - 12);
    } else if (note != 36 + sound) {
        error = "sound " + std::to_string(sound + 1) + " plays on note " +
                std::to_string(36 + sound) +
                (sound >= 12 ? " or chromatically on notes 60 to 127" : " only");
        return false;
    }
    const auto key = static_cast<unsigned char>(note);
    const auto vel = static_cast<unsigned char>(velocity);
    const int64_t length = std::max<int64_t>(1, toSample(seconds, sampleRate));
    out.messages.push_back({0, {static_cast<unsigned char>(0x90 | channel), key, vel}});
    out.messages.push_back({length, {static_cast<unsigned char>(0x80 | channel), key, 0}});
    out.endSample = length;
    return true;
}

}  // namespace drubel::render
