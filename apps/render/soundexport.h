// A kit's sounds as files for other programs: an SFZ instrument and a Hydrogen 1.2 drumkit
// (drumkit.xml) over WAV files of the sounds, one per sound, in the same folder.
#pragma once

#include <string>
#include <vector>

namespace drubel::render {

struct ExportedSound {
    std::string name;        // the sound's name in the kit
    std::string file;        // its WAV file, relative to the folder
    std::vector<int> keys;   // MIDI notes that play it; the first is its key centre
    int exclusiveGroup = 0;  // 1..3: a new note of the group cuts the others (0: none)
};

// SFZ text: one region per key, the sample played at its own pitch on that key, to its end; the
// sounds of an exclusive group cut each other (group and off_by).
std::string sfzInstrument(const std::string& kitName, const std::vector<ExportedSound>& sounds);

// drumkit.xml in Hydrogen 1.2's format: one instrument per sound with one layer, its MIDI note
// the sound's first key, an exclusive group as its mute group.
std::string hydrogenDrumkit(const std::string& kitName, const std::vector<ExportedSound>& sounds);

}  // namespace drubel::render
