// The URIDs of the messages between the LV2 plug-in and its panel (lv2ports.h says what each
// one carries), mapped once by each side.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include "lv2/lv2ports.h"

namespace drubel::lv2 {

struct MessageUrids {
    LV2_URID atomBlank, atomObject, atomBool, atomInt, atomLong, atomFloat, atomDouble, atomString,
        atomChunk, atomSequence, atomVector, atomEventTransfer, midiEvent, patchGet, patchSet,
        patchProperty, patchValue, parameterChange, parameterIndex, parameterValue, programChange,
        program, kitName, commandMessage, command, kit, sound, solo, status, soundCompare,
        kitCompare, sampleRate, kitNames, soundNames, voices, voiceList;

    explicit MessageUrids(LV2_URID_Map* m) {
        auto map = [m](const char* uri) { return m->map(m->handle, uri); };
        atomBlank = map(LV2_ATOM__Blank);
        atomObject = map(LV2_ATOM__Object);
        atomBool = map(LV2_ATOM__Bool);
        atomInt = map(LV2_ATOM__Int);
        atomLong = map(LV2_ATOM__Long);
        atomFloat = map(LV2_ATOM__Float);
        atomDouble = map(LV2_ATOM__Double);
        atomString = map(LV2_ATOM__String);
        atomChunk = map(LV2_ATOM__Chunk);
        atomSequence = map(LV2_ATOM__Sequence);
        atomVector = map(LV2_ATOM__Vector);
        atomEventTransfer = map(LV2_ATOM__eventTransfer);
        midiEvent = map(LV2_MIDI__MidiEvent);
        patchGet = map(LV2_PATCH__Get);
        patchSet = map(LV2_PATCH__Set);
        patchProperty = map(LV2_PATCH__property);
        patchValue = map(LV2_PATCH__value);
        parameterChange = map(kParameterChange);
        parameterIndex = map(kParameterIndex);
        parameterValue = map(kParameterValue);
        programChange = map(kProgramChange);
        program = map(kProgram);
        kitName = map(kKitName);
        commandMessage = map(kCommandMessage);
        command = map(kCommand);
        kit = map(kKit);
        sound = map(kSound);
        solo = map(kSolo);
        status = map(kStatus);
        soundCompare = map(kSoundCompare);
        kitCompare = map(kKitCompare);
        sampleRate = map(kSampleRate);
        kitNames = map(kKitNames);
        soundNames = map(kSoundNames);
        voices = map(kVoices);
        voiceList = map(kVoiceList);
    }

    // An object message (either object type), or null.
    const LV2_Atom_Object* object(const LV2_Atom* atom) const {
        if ((atom->type != atomObject && atom->type != atomBlank) ||
            atom->size < sizeof(LV2_Atom_Object_Body)) {
            return nullptr;
        }
        return reinterpret_cast<const LV2_Atom_Object*>(atom);
    }
};

}  // namespace drubel::lv2
