// What the renderer plays: MIDI messages at sample positions, factory kit changes between
// blocks, the tempo map for the host time info, and the end of the written part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "midifile.h"
#include "tempomap.h"

namespace drubel::render {

struct TimedMessage {
    int64_t sample;
    unsigned char data[3];
};

struct KitChange {
    int64_t sample;
    int factoryKit;  // 0..7
};

struct Performance {
    std::vector<TimedMessage> messages;  // by sample
    std::vector<KitChange> kitChanges;   // by sample
    TempoMap tempo;
    std::vector<int64_t> tempoChanges;  // samples where a block must start, by sample
    int64_t endSample = 0;              // rendered at least this far; the tail follows
};

Performance songPerformance(const MidiSong& song, double sampleRate);

// A short groove, two bars at 120 beats per minute, through each factory kit in turn, or once
// through the kit already loaded. The bass line plays on the melodic sound of a factory kit
// (`loadedFactoryKit`, 0..7, when that is the kit loaded) and is left out for other kits.
Performance demoPerformance(double sampleRate, bool everyFactoryKit, int loadedFactoryKit = -1);

// One note of sound `sound` (0..23) held for `seconds`. `note` is the MIDI note: the sound's
// own key (36 + sound), or for sounds 12..23 a note of 60 or more, played chromatically on the
// sound's channel. Returns false with a message for a note that cannot play the sound.
bool auditionPerformance(int sound, int note, int velocity, double seconds, double sampleRate,
                         Performance& out, std::string& error);

}  // namespace drubel::render
