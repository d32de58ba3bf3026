#include "songfilter.h"

#include <vector>

namespace drubel::render {

namespace {

bool isNoteOn(const MidiMessage& m) {
    return (m.data[0] & 0xF0) == 0x90 && (m.data[2] & 0x7F) != 0;
}

}  // namespace

SongCounts filterSong(MidiSong& song, const SongFilter& filter) {
    SongCounts counts;
    const int playing =
        filter.gm != nullptr && filter.channel < 0 ? kGmDrumChannel : filter.channel;
    std::vector<MidiMessage> kept;
    kept.reserve(song.messages.size());
    for (MidiMessage m : song.messages) {
        const int kind = m.data[0] & 0xF0;
        const int channel = m.data[0] & 0x0F;
        if (isNoteOn(m)) {
            (channel == kGmDrumChannel ? counts.drumChannelNotes : counts.otherNotes) += 1;
        }
        if (playing >= 0 && channel != playing) continue;
        if (isNoteOn(m)) ++counts.playedNotes;
        if (kind == 0xC0) {
            if (filter.ignoreProgramChanges || filter.gm != nullptr) continue;
            ++counts.programChanges;
        }
        if (filter.gm != nullptr) {
            if (kind != 0x80 && kind != 0x90) continue;
            const int sound = (*filter.gm)[m.data[1] & 0x7F];
            if (sound < 0) {
                if (isNoteOn(m)) {
                    ++counts.unmappedNotes;
                    ++counts.unmappedByNote[m.data[1] & 0x7F];
                }
                continue;
            }
            m.data[1] = static_cast<uint8_t>(36 + sound);  // the sound's own key
        }
        kept.push_back(m);
    }
    song.messages = std::move(kept);
    return counts;
}

}  // namespace drubel::render
