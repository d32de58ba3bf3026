// VST 2 preset files in parameter form: programs (.fxp, "FxCk") and banks (.fxb, "FxBk"). All
// numbers are big-endian; chunk forms ("FPCh", "FBCh") are recognised and refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drubel::render {

struct PresetProgram {
    std::string name;  // at most 27 characters are stored
    std::vector<float> values;
};

struct PresetFile {
    bool bank = false;
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t currentProgram = 0;           // banks of version 2; 0 otherwise
    std::vector<PresetProgram> programs;  // one for a program file
};

// What the loading plug-in expects; files for another plug-in are refused.
struct PresetTarget {
    int32_t pluginId;
    int32_t numParams;
    int32_t numPrograms;
};

std::vector<uint8_t> encodeProgram(const PresetProgram& program, int32_t pluginId,
                                   int32_t pluginVersion);
std::vector<uint8_t> encodeBank(const std::vector<PresetProgram>& programs, int32_t pluginId,
                                int32_t pluginVersion, int32_t currentProgram);

// Parses either kind. On failure returns false with the reason in `error` (no file name).
bool parsePreset(const uint8_t* data, size_t size, const PresetTarget& target, PresetFile& out,
                 std::string& error);
bool readPresetFile(const std::string& path, const PresetTarget& target, PresetFile& out,
                    std::string& error);

}  // namespace drubel::render
