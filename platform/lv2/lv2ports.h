// What the LV2 bundle's description and the LV2 adapter agree on: the URIs, the port layout and
// the names of the parameter ports. The .ttl files are generated from this and the parameter
// table, so the two cannot drift apart.
#pragma once

#include <cstdio>
#include <string>

#include "params/parameters.h"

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

// Ports: the eight outputs, the event input, the notify output, then the 2118 parameters in
// host parameter order.
constexpr int kNumAudioPorts = 8;
constexpr int kControlPort = 8;
constexpr int kNotifyPort = 9;
constexpr int kFirstParameterPort = 10;
constexpr int kNumPorts = kFirstParameterPort + kNumParameters;

inline const ParamDescriptor& parameterRecord(int index) {
    return descriptor(paramAddress(index).descriptor);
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
