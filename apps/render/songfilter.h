// What of a song's MIDI reaches the instrument: one channel only, no program changes, or a
// General MIDI drum part (only the drum channel's notes, each moved to the key of the sound that
// plays its role). Also counts what a summary needs to say about the song.
#pragma once

#include <cstdint>
#include <map>

#include "gmdrums.h"
#include "midifile.h"

namespace drubel::render {

struct SongFilter {
    int channel = -1;  // 0..15: only this channel plays; -1: all
    bool ignoreProgramChanges = false;
    // A GM drum part: only the notes of `channel` (the GM drum channel when -1) play, on the
    // sounds this map gives; controllers, pitch bend and program changes, which mean other
    // things in General MIDI than on this instrument, are left out.
    const GmDrumMap* gm = nullptr;
};

struct SongCounts {
    int64_t drumChannelNotes = 0;  // note-ons on MIDI channel 10
    int64_t otherNotes = 0;        // note-ons on the other channels
    int64_t playedNotes = 0;       // note-ons of the channels that play
    int64_t programChanges = 0;    // of the channels that play
    int64_t unmappedNotes = 0;     // GM notes that have no sound of their role
    std::map<int, int64_t> unmappedByNote;

    // Notes on channel 10 and on other channels: most likely a General MIDI song.
    bool looksGeneralMidi() const { return drumChannelNotes > 0 && otherNotes > 0; }
};

// Filters the messages of `song` in place and returns the counts of the original song.
SongCounts filterSong(MidiSong& song, const SongFilter& filter);

}  // namespace drubel::render
