// MIDI input: notes to voices (round robin with quietest-voice preference, or the fixed voice of
// an exclusive group), the fixed controller map, the modulation wheel and pitch bend; program
// changes go to the programs (drumsynthkits.cpp). Starts and releases are only scheduled here;
// voices execute them when they render.
#include <algorithm>

#include "params/utilities.h"
#include "plugin/drumsynth.h"

namespace drubel {

using vst2::VstInt32;

namespace {

struct ControllerEntry {
    int32_t index = -1;  // host parameter, -1 for none
    float scale = 127.0f;
};

// Channel n (0..11) carries sound n on controllers 12.. and sound n + 12 on 72..; channel 16
// carries the delays. Built once; the same for every instance.
struct ControllerMap {
    ControllerEntry entries[16][128];
    ControllerMap() {
        for (int s = 0; s < kNumSounds; ++s) {
            for (int p = 0; p < kSoundParams; ++p) {
                const ParamDescriptor& r = soundRecord(p);
                if (r.controllerOffset < 0) continue;
                const int channel = s < 12 ? s : s - 12;
                const int number = (s < 12 ? 12 : 72) + r.controllerOffset;
                entries[channel][number] = {soundParamIndex(s, p), scaleOf(r)};
            }
        }
        for (int d = 0; d < kNumDelays; ++d) {
            for (int q = 0; q < kDelayParams; ++q) {
                const ParamDescriptor& r = delayRecord(q);
                if (r.controllerOffset < 0) continue;
                entries[15][(d == 0 ? 12 : 72) + r.controllerOffset] = {delayParamIndex(d, q),
                                                                        scaleOf(r)};
            }
        }
    }
    static float scaleOf(const ParamDescriptor& r) { return r.steps > 0.0f ? r.steps : 126.0f; }
};

// Built when the library loads, so that the audio thread never runs (or waits on) its
// construction.
const ControllerMap kControllerMap;

const ControllerMap& controllerMap() {
    return kControllerMap;
}

struct NoteTarget {
    int sound = -1;  // -1: the note plays nothing
    int key = 0;     // semitones above the sound's own pitch
};

// Notes 36 to 59 play the 24 sounds on any channel; from note 60 on, channels 1 to 12 play
// sounds 13 to 24 chromatically.
NoteTarget mapNote(int note, int channel) {
    if (note >= 36 && note <= 59) return {note - 36, 0};
    if (note >= 60 && channel < 12) return {12 + channel, note - 60};
    return {};
}

}  // namespace

VstInt32 PercussionPlugin::processEvents(vst2::VstEvents* events) {
    if (events == nullptr || events->numEvents <= 0) return 1;
    // Events from a thread other than the audio thread are played at its next block.
    const EventRoute route = routeEvents(events);
    if (route == EventRoute::queued) return 1;
    // The list runs past its declared two entries, so it is read through a pointer.
    const vst2::VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const vst2::VstEvent* e = list[i];
        if (e == nullptr || e->type != vst2::kVstMidiType) continue;
        handleMidi(*reinterpret_cast<const vst2::VstMidiEvent*>(e));
    }
    endDirectEvents(route);
    return 1;
}

void PercussionPlugin::handleMidi(const vst2::VstMidiEvent& event) {
    vst2::VstMidiEvent midi = event;
    // Offsets before the block count as its start; those past it are clamped when it renders.
    if (midi.deltaFrames < 0) midi.deltaFrames = 0;
    const unsigned char* data = reinterpret_cast<const unsigned char*>(midi.midiData);
    int status = data[0] & 0xF0;
    if (status == 0x90 && (data[2] & 0x7F) == 0) status = 0x80;
    switch (status) {
        case 0x90:
            noteOn(midi);
            break;
        case 0x80:
            noteOff(midi);
            break;
        case 0xB0:
            controlChange(data);
            break;
        case 0xE0:
            pitchBend(data);
            break;
        case 0xC0:
            programChange(data);
            break;
        default:
            break;
    }
}

void PercussionPlugin::noteOn(const vst2::VstMidiEvent& event) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(event.midiData);
    const float velocity = static_cast<float>((data[2] & 0x7F) / 127.0);
    const NoteTarget target = mapNote(data[1] & 0x7F, data[0] & 0x0F);
    if (target.sound < 0) return;
    if (soloSelectedSound.load() && target.sound != selectedSound()) return;
    Sound& s = sounds[target.sound];
    const int group = static_cast<int>(s.getValue(kXorGroup));
    int v = group == 0 ? allocateVoice() : static_cast<int>(globalValue(kNumberOfVoices) - group);
    // With fewer voices than the group number the group falls back to voice 0, where every
    // ungrouped note of so small a pool plays as well.
    v = std::clamp(v, 0, kNumVoices - 1);
    voices[v].start(event.deltaFrames, &s, target.key, velocity);
    voiceActivity[v] = voices[v].activity();
}

void PercussionPlugin::noteOff(const vst2::VstMidiEvent& event) {
    const unsigned char* data = reinterpret_cast<const unsigned char*>(event.midiData);
    const NoteTarget target = mapNote(data[1] & 0x7F, data[0] & 0x0F);
    if (target.sound < 0) return;
    const Sound* s = &sounds[target.sound];
    for (int i = 0; i < kNumVoices && i < globalValue(kNumberOfVoices); ++i) {
        if (voices[i].pendingSound == s && voices[i].pendingKey == target.key) {
            voices[i].release(event.deltaFrames);
        }
    }
}

void PercussionPlugin::controlChange(const unsigned char* data) {
    const int number = data[1] & 0x7F;
    const int channel = data[0] & 0x0F;
    double v = data[2] & 0x7F;
    if (number == 1 && channel < 12) {
        if (v > 0) v -= 1;
        v /= 126.0;
        setParameter(soundParamIndex(12 + channel, kFilterOpening), static_cast<float>(v));
    }
    const ControllerEntry& entry = controllerMap().entries[channel][number];
    if (entry.index >= 0) {
        if (entry.scale == 126.0f) {
            if (v > 0) v -= 1;
        } else {
            v = std::min(v, static_cast<double>(entry.scale));
        }
        setParameter(entry.index, static_cast<float>(v / entry.scale));
    }
    if (number >= 120 && channel < 12) {
        const Sound* low = &sounds[channel];
        const Sound* high = &sounds[channel + 12];
        for (int i = 0; i < kNumVoices && i < globalValue(kNumberOfVoices); ++i) {
            if (voices[i].pendingSound == low || voices[i].pendingSound == high) {
                voices[i].release(0);
            }
        }
    }
}

void PercussionPlugin::pitchBend(const unsigned char* data) {
    const int bend = (data[2] & 0x7F) * 128 + (data[1] & 0x7F);
    const float value = bend >= 16256 ? 1.0f : bend / 16384.0f;
    const int channel = data[0] & 0x0F;
    if (channel < 12) setParameter(soundParamIndex(12 + channel, kBendOffset), value);
}

int PercussionPlugin::allocateVoice() {
    const int limit = static_cast<int>(globalValue(kNumberOfVoices)) - 3;
    if (++voiceCursor >= limit) voiceCursor = 0;
    int result = voiceCursor;
    if (limit <= 0) return result;
    // From the cursor round to it again, the first of the quietest below 1, or at once a silent
    // one met while nothing quieter was (which then keeps the cursor). The pick is written as
    // selects: with every voice sounding, its branch was mispredicted on most voices.
    const int start = voiceCursor;
    float best = 1.0f;
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start : 0;
        const int to = pass == 0 ? limit : start;
        for (int v = from; v < to; ++v) {
            const float a = voiceActivity[v];
            if (a == 0.0f && 0.0f < best) {
                voiceCursor = v;
                return v;
            }
            const int pick = -static_cast<int>(a < best);
            result = (v & pick) | (result & ~pick);
            best = a < best ? a : best;
        }
    }
    return result;
}

}  // namespace drubel
