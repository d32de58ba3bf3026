#include "presetfile.h"

#include <cmath>
#include <cstring>

#include "filebytes.h"

namespace drubel::render {

namespace {

constexpr uint32_t fourCc(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

constexpr uint32_t kChunkMagic = fourCc("CcnK");
constexpr uint32_t kProgramMagic = fourCc("FxCk");
constexpr uint32_t kBankMagic = fourCc("FxBk");
constexpr uint32_t kProgramChunkMagic = fourCc("FPCh");
constexpr uint32_t kBankChunkMagic = fourCc("FBCh");
constexpr size_t kNameBytes = 28;
constexpr size_t kProgramHeader = 56;  // through the name
constexpr size_t kBankHeader = 156;    // through the 128 reserved bytes

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void appendProgram(std::vector<uint8_t>& out, const PresetProgram& program, int32_t id,
                   int32_t version) {
    put32(out, kChunkMagic);
    put32(out, uint32_t(kProgramHeader - 8 + 4 * program.values.size()));
    put32(out, kProgramMagic);
    put32(out, 1);
    put32(out, uint32_t(id));
    put32(out, uint32_t(version));
    put32(out, uint32_t(program.values.size()));
    char name[kNameBytes] = {};
    std::strncpy(name, program.name.c_str(), kNameBytes - 1);
    out.insert(out.end(), name, name + kNameBytes);
    for (float v : program.values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(out, bits);
    }
}

std::string fourCcText(uint32_t v) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(v >> shift);
        text += c >= 32 && c < 127 ? c : '?';
    }
    return text;
}

bool checkPlugin(uint32_t id, const PresetTarget& target, std::string& error) {
    if (int32_t(id) == target.pluginId) return true;
    error = "preset is for another plug-in (ID '" + fourCcText(id) + "', expected '" +
            fourCcText(uint32_t(target.pluginId)) + "')";
    return false;
}

// One program record at `p` with `size` bytes available; `used` gets its length.
bool parseProgram(const uint8_t* p, size_t size, const PresetTarget& target, PresetProgram& out,
                  size_t& used, std::string& error) {
    if (size < kProgramHeader) {
        error = "truncated program header";
        return false;
    }
    if (get32(p) != kChunkMagic) {
        error = "not a VST preset (no 'CcnK' magic)";
        return false;
    }
    const uint32_t magic = get32(p + 8);
    if (magic == kProgramChunkMagic) {
        error = "program stores opaque chunk data ('FPCh'); this plug-in uses parameter form";
        return false;
    }
    if (magic != kProgramMagic) {
        error = "unknown program kind '" + fourCcText(magic) + "'";
        return false;
    }
    if (get32(p + 12) != 1) {
        error = "unsupported program format version " + std::to_string(get32(p + 12));
        return false;
    }
    if (!checkPlugin(get32(p + 16), target, error)) return false;
    const uint32_t count = get32(p + 24);
    if (int64_t(count) != target.numParams) {
        error = "program has " + std::to_string(count) + " parameters, expected " +
                std::to_string(target.numParams);
        return false;
    }
    if (size - kProgramHeader < size_t(count) * 4) {
        error = "truncated parameter values";
        return false;
    }
    char name[kNameBytes + 1] = {};
    std::memcpy(name, p + 28, kNameBytes);
    out.name = name;
    out.values.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t bits = get32(p + kProgramHeader + 4 * i);
        float v;
        std::memcpy(&v, &bits, 4);
        if (!std::isfinite(v)) {
            error = "parameter " + std::to_string(i) + " is not a number";
            return false;
        }
        out.values[i] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
    used = kProgramHeader + size_t(count) * 4;
    return true;
}

bool parseBank(const uint8_t* p, size_t size, const PresetTarget& target, PresetFile& out,
               std::string& error) {
    if (size < kBankHeader) {
        error = "truncated bank header";
        return false;
    }
    const uint32_t version = get32(p + 12);
    if (version != 1 && version != 2) {
        error = "unsupported bank format version " + std::to_string(version);
        return false;
    }
    if (!checkPlugin(get32(p + 16), target, error)) return false;
    const uint32_t count = get32(p + 24);
    if (count == 0 || int64_t(count) > target.numPrograms) {
        error = "bank has " + std::to_string(count) + " programs, expected 1 to " +
                std::to_string(target.numPrograms);
        return false;
    }
    out.bank = true;
    out.pluginId = int32_t(get32(p + 16));
    out.pluginVersion = int32_t(get32(p + 20));
    out.currentProgram = version == 2 ? int32_t(get32(p + 28)) : 0;
    if (out.currentProgram < 0 || out.currentProgram >= int32_t(count)) out.currentProgram = 0;
    size_t offset = kBankHeader;
    out.programs.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        size_t used = 0;
        if (!parseProgram(p + offset, size - offset, target, out.programs[i], used, error)) {
            error = "program " + std::to_string(i + 1) + ": " + error;
            return false;
        }
        offset += used;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> encodeProgram(const PresetProgram& program, int32_t pluginId,
                                   int32_t pluginVersion) {
    std::vector<uint8_t> out;
    appendProgram(out, program, pluginId, pluginVersion);
    return out;
}

std::vector<uint8_t> encodeBank(const std::vector<PresetProgram>& programs, int32_t pluginId,
                                int32_t pluginVersion, int32_t currentProgram) {
    std::vector<uint8_t> body;
    for (const PresetProgram& program : programs) {
        appendProgram(body, program, pluginId, pluginVersion);
    }
    std::vector<uint8_t> out;
    put32(out, kChunkMagic);
    put32(out, uint32_t(kBankHeader - 8 + body.size()));
    put32(out, kBankMagic);
    put32(out, 2);
    put32(out, uint32_t(pluginId));
    put32(out, uint32_t(pluginVersion));
    put32(out, uint32_t(programs.size()));
    put32(out, uint32_t(currentProgram));
    out.resize(kBankHeader, 0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool parsePreset(const uint8_t* data, size_t size, const PresetTarget& target, PresetFile& out,
                 std::string& error) {
    out = PresetFile{};
    if (size < 12) {
        error = "truncated preset (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (get32(data) != kChunkMagic) {
        error = "not a VST preset (no 'CcnK' magic)";
        return false;
    }
    const uint32_t magic = get32(data + 8);
    if (magic == kBankMagic) return parseBank(data, size, target, out, error);
    if (magic == kBankChunkMagic) {
        error = "bank stores opaque chunk data ('FBCh'); this plug-in uses parameter form";
        return false;
    }
    out.programs.resize(1);
    size_t used = 0;
    if (!parseProgram(data, size, target, out.programs[0], used, error)) return false;
    out.pluginId = int32_t(get32(data + 16));
    out.pluginVersion = int32_t(get32(data + 20));
    return true;
}

bool readPresetFile(const std::string& path, const PresetTarget& target, PresetFile& out,
                    std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    if (!parsePreset(bytes.data(), bytes.size(), target, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace drubel::render
