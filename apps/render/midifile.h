// Reads Standard MIDI Files (formats 0 and 1) into one time-ordered list of channel messages and
// a tempo map. Meta events other than tempo, and system exclusive messages, are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace drubel::render {

struct MidiMessage {
    int64_t tick;
    uint8_t data[3];  // status and up to two data bytes; unused bytes are 0
};

struct TempoChange {
    int64_t tick;
    uint32_t microsPerQuarter;
};

struct MidiSong {
    int format = 0;
    int ticksPerQuarter = 96;           // for SMPTE time: ticks per second, see ticksPerSecond
    double ticksPerSecond = 0;          // > 0 only for files in SMPTE time
    std::vector<MidiMessage> messages;  // by tick; equal ticks keep track and file order
    std::vector<TempoChange> tempos;    // by tick
    int64_t endTick = 0;                // the latest event of any track, end of track included
};

// Parses the bytes of a file. On failure returns false and says why in `error` (no file name).
bool parseMidi(const uint8_t* data, size_t size, MidiSong& song, std::string& error);

// Reads and parses a file; `error` names the file.
bool readMidiFile(const std::string& path, MidiSong& song, std::string& error);

}  // namespace drubel::render
