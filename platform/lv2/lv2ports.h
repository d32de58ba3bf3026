// What the LV2 bundle's description and the LV2 adapter agree on: the URIs, the port layout and
// the names of the parameter ports. The .ttl files are generated from this and the parameter
// table, so the two cannot drift apart.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "params/parameters.h"
#include "plugin/panelmodel.h"

#define DRUBEL_LV2_URI "urn:morvane:drubel"
#define DRUBEL_LV2_PREFIX DRUBEL_LV2_URI "#"

namespace drubel::lv2 {

constexpr const char* kPluginUri = DRUBEL_LV2_URI;
// State: the whole bank, the current program, the globals and the port values last taken.
constexpr const char* kBankKey = DRUBEL_LV2_PREFIX "bank";
// A factory preset's state: the factory kit to load into the current program.
constexpr const char* kFactoryKitKey = DRUBEL_LV2_PREFIX "factoryKit";
// Messages on the notify port, and the kit rename accepted on the control port.
constexpr const char* kParameterChange = DRUBEL_LV2_PREFIX "ParameterChange";
constexpr const char* kParameterIndex = DRUBEL_LV2_PREFIX "parameter";
constexpr const char* kParameterValue = DRUBEL_LV2_PREFIX "value";
constexpr const char* kProgramChange = DRUBEL_LV2_PREFIX "ProgramChange";
constexpr const char* kProgram = DRUBEL_LV2_PREFIX "program";
constexpr const char* kKitName = DRUBEL_LV2_PREFIX "kitName";

// The panel (a library of its own) and its messages. To the plug-in: a ParameterChange sets a
// parameter that the host's port already holds at that value; a Command runs a kit command
// (kCommand: a PanelCommand or one of the Lv2Command below, with kKit and kSound); a patch:Set
// of kSolo (a Bool) sets the solo mark; a patch:Get asks for every report afresh. From it: the
// ParameterChange and ProgramChange above; a Status (the compare and solo marks and the sample
// rate) when one changes; a KitNames (kKit, kKitName and kSoundNames, 24 names of 16 bytes each
// in a Chunk) for each kit whose names changed; Voices (kVoiceList, a Vector of Int, one for
// each voice the panel lights: sound << 16 | key, or -1 for a silent voice) when the lights
// change, at most kVoiceReportsPerSecond times a second.
constexpr const char* kUiUri = DRUBEL_LV2_PREFIX "ui";
constexpr const char* kCommandMessage = DRUBEL_LV2_PREFIX "Command";
constexpr const char* kCommand = DRUBEL_LV2_PREFIX "command";
constexpr const char* kKit = DRUBEL_LV2_PREFIX "kit";
constexpr const char* kSound = DRUBEL_LV2_PREFIX "sound";
constexpr const char* kSolo = DRUBEL_LV2_PREFIX "solo";
constexpr const char* kStatus = DRUBEL_LV2_PREFIX "Status";
constexpr const char* kSoundCompare = DRUBEL_LV2_PREFIX "soundCompare";
constexpr const char* kKitCompare = DRUBEL_LV2_PREFIX "kitCompare";
constexpr const char* kSampleRate = DRUBEL_LV2_PREFIX "sampleRate";
constexpr const char* kKitNames = DRUBEL_LV2_PREFIX "KitNames";
constexpr const char* kSoundNames = DRUBEL_LV2_PREFIX "soundNames";
constexpr const char* kVoices = DRUBEL_LV2_PREFIX "Voices";
constexpr const char* kVoiceList = DRUBEL_LV2_PREFIX "voices";
constexpr int kVoiceReportsPerSecond = 30;

// Commands beyond the PanelCommand values (0 to kNumPanelCommands - 1).
enum Lv2Command : int {
    kLoadFactorySound = kNumPanelCommands,  // kKit: the factory kit, kSound: its sound
    kLoadSoundFromKit,                      // kKit: one of the 16 kits, kSound: its sound
    kLoadFactoryKit,                        // kKit: the factory kit
};
// The sound names of one kit in a KitNames message.
constexpr int kSoundNameBytes = kNameLength;
constexpr int kKitSoundNamesBytes = kNumSounds * kSoundNameBytes;

// Ports: the eight outputs, the event input, the notify output, then the 2118 parameters in
// host parameter order.
constexpr int kNumAudioPorts = 8;
constexpr int kControlPort = 8;
constexpr int kNotifyPort = 9;
constexpr int kFirstParameterPort = 10;
constexpr int kNumPorts = kFirstParameterPort + kNumParameters;
// Port moves smaller than this share of the range are the rounding of a host's stored value.
constexpr float kPortTolerance = 1e-6f;

inline const ParamDescriptor& parameterRecord(int index) {
    return descriptor(paramAddress(index).descriptor);
}

// A port value that moved from `from` by more than the rounding of a stored value; false when
// either is NaN.
inline bool portMoved(const ParamDescriptor& record, float from, float to) {
    return std::fabs(to - from) > kPortTolerance * (record.maximum - record.minimum);
}

// The parameter's name as the VST 2 host shows it, the sound's number after a sound parameter's
// name and the delay's after a delay parameter's; unnamed records get a name of what they are.
inline std::string parameterName(int index) {
    const ParamAddress& a = paramAddress(index);
    const ParamDescriptor& r = parameterRecord(index);
    std::string name = r.name;
    if (a.group == kGroupSound && a.parameter == kBendOffset) name = "Bend Offset";
    if (a.group == kGroupSound && a.parameter == kFilterOpening) name = "Filter Opening";
    if (name.empty()) name = "Reserved " + std::to_string(a.parameter);
    if (a.group != kGroupGlobal) name += " " + std::to_string(a.slot + 1);
    return name;
}

// A port symbol: s01_p031 for sound 1's row 31, d1_p00 for delay 1's row 0, g_p0 for global 0.
inline std::string parameterSymbol(int index) {
    const ParamAddress& a = paramAddress(index);
    char text[16];
    if (a.group == kGroupSound) {
        std::snprintf(text, sizeof(text), "s%02d_p%03d", a.slot + 1, a.parameter);
    } else if (a.group == kGroupDelay) {
        std::snprintf(text, sizeof(text), "d%d_p%02d", a.slot + 1, a.parameter);
    } else {
        std::snprintf(text, sizeof(text), "g_p%d", a.parameter);
    }
    return text;
}

// Ports that hold a sound's name, one character each, or a reserved value: hosts keep them with
// the kit, but they are no controls to automate.
inline bool isHiddenParameter(int index) {
    const ParamAddress& a = paramAddress(index);
    if (a.group == kGroupSound && (a.parameter == kBendOffset || a.parameter == kFilterOpening)) {
        return false;
    }
    if (a.group == kGroupSound && a.parameter >= kNameFirst &&
        a.parameter < kNameFirst + kNameLength) {
        return true;
    }
    return parameterRecord(index).name[0] == '\0';
}

}  // namespace drubel::lv2
