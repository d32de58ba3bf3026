// A fixed-size list of MIDI events in the VST 2 layout, filled without allocating, for tests that
// send events from the audio path or from several threads.
#pragma once

#include "vst2/aeffectx.h"

namespace drubel::test {

template <int Capacity>
class MidiList {
public:
    // Adds a MIDI event and returns it for changes (another type, say); a full list keeps its last.
    vst2::VstMidiEvent& add(unsigned char status, unsigned char data1, unsigned char data2,
                            vst2::VstInt32 delta) {
        vst2::VstMidiEvent& e = events_[n_ < Capacity ? n_++ : Capacity - 1];
        e = {};
        e.type = vst2::kVstMidiType;
        e.byteSize = sizeof(e);
        e.deltaFrames = delta;
        e.midiData[0] = static_cast<char>(status);
        e.midiData[1] = static_cast<char>(data1);
        e.midiData[2] = static_cast<char>(data2);
        return e;
    }
    void clear() { n_ = 0; }

    // The list as processEvents takes it.
    vst2::VstEvents* list() {
        auto* l = reinterpret_cast<vst2::VstEvents*>(block_);
        l->numEvents = n_;
        vst2::VstEvent** slots = l->events;  // the list runs past its two declared entries
        for (int i = 0; i < n_; ++i) slots[i] = reinterpret_cast<vst2::VstEvent*>(&events_[i]);
        return l;
    }

private:
    vst2::VstMidiEvent events_[Capacity];
    alignas(vst2::VstEvents) char block_[sizeof(vst2::VstEvents) + Capacity * sizeof(void*)];
    int n_ = 0;
};

}  // namespace drubel::test
