// Turns the readable factory kit files into the C++ table of the presets module.
//
//   drubel_kitgen OUTPUT.cpp KIT1.kit ... KIT8.kit
//
// A kit file names the kit, then lists for each delay and sound the values that differ from
// the defaults, by parameter name (as the host shows it, without the sound number):
//
//   kit 808 Kit
//   delay 1
//     Delay Time = 0.35
//   sound 1 Kick
//     Osc 1 Shape = Sine          (a name of the shape, filter type, output or sync lists)
//     Osc 1 Pitch = 0.5921        (or a normalised value 0..1)
//
// The sound's name fills its name records; the pitch bend offset is 0.5 and the filter opening 0.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dsp/amp.h"
#include "params/names.h"
#include "params/parameters.h"
#include "params/synctables.h"
#include "params/utilities.h"

using namespace drubel;

constexpr int kKitFiles = 8;

namespace {

struct Kit {
    std::string name;
    std::vector<float> values;
};

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    std::exit(1);
}

// A value of a list-valued parameter given by name, as its normalised step.
bool namedValue(int descriptorNumber, const std::string& text, float& value) {
    struct List {
        int descriptor;
        int count;
        const char* (*name)(int step);
    };
    const List lists[] = {
        {kOsc1Shape, 9, [](int i) { return kShapeNames[i]; }},
        {kOsc2Shape, 9, [](int i) { return kShapeNames[i]; }},
        {kFilterType, 6, [](int i) { return kFilterTypeNames[i]; }},
        {kOutput, kNumRoutes, [](int i) { return kOutputRoutes[i].name; }},
        {kFilterModSync, kFilterModSyncSteps, [](int i) { return kFilterModSyncTable[i].name; }},
        {kFirstDelayDescriptor + kDelaySync, kDelaySyncSteps,
         [](int i) { return kDelaySyncTable[i].name; }},
    };
    for (const List& l : lists) {
        if (l.descriptor != descriptorNumber) continue;
        for (int step = 0; step < l.count; ++step) {
            if (text == l.name(step)) {
                value = static_cast<float>(step) / descriptor(descriptorNumber).steps;
                return true;
            }
        }
    }
    return false;
}

int findDescriptor(const std::string& name, int first, int last) {
    for (int n = first; n <= last; ++n) {
        if (name == descriptor(n).name) return n;
    }
    return -1;
}

Kit readKit(const std::string& file) {
    std::ifstream in(file);
    if (!in) fail(file, 0, "cannot open");
    Kit kit;
    kit.values.resize(kNumParameters);
    for (int i = 0; i < kNumParameters; ++i) {
        const ParamDescriptor& r = descriptor(paramAddress(i).descriptor);
        kit.values[i] = normalizeParam(r.defaultValue, r);
    }
    int sound = -1, delay = -1;
    std::vector<bool> seen(kNumSounds, false);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        line = trim(line);
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "kit") {
            kit.name = trim(line.substr(3));
            if (kit.name.empty() || kit.name.size() > 23) fail(file, number, "kit name of 1 to 23");
        } else if (word == "sound" || word == "delay") {
            int n = 0;
            words >> n;
            const int limit = word == "sound" ? kNumSounds : kNumDelays;
            if (n < 1 || n > limit) fail(file, number, "bad " + word + " number");
            if (word == "delay") {
                delay = n - 1;
                sound = -1;
                continue;
            }
            sound = n - 1;
            delay = -1;
            if (seen[sound]) fail(file, number, "sound given twice");
            seen[sound] = true;
            std::string name;
            std::getline(words, name);
            name = trim(name);
            if (name.empty() || name.size() > kNameLength) fail(file, number, "name of 1 to 16");
            for (int c = 0; c < kNameLength; ++c) {
                const float code =
                    c < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[c]) : 0.0f;
                kit.values[soundParamIndex(sound, kNameFirst + c)] =
                    normalizeParam(code, soundRecord(kNameFirst + c));
            }
        } else {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) fail(file, number, "expected 'name = value'");
            const std::string name = trim(line.substr(0, eq));
            const std::string text = trim(line.substr(eq + 1));
            int n = -1, index = -1;
            if (sound >= 0) {
                n = findDescriptor(name, 1, kNameFirst - 1);
                index = soundParamIndex(sound, n);
            } else if (delay >= 0) {
                n = findDescriptor(name, kFirstDelayDescriptor, kFirstGlobalDescriptor - 1);
                index = delayParamIndex(delay, n - kFirstDelayDescriptor);
            }
            if (n < 0) fail(file, number, "unknown parameter '" + name + "'");
            float value = 0.0f;
            if (!namedValue(n, text, value)) {
                char* end = nullptr;
                value = std::strtof(text.c_str(), &end);
                if (end == text.c_str() || *end != '\0' || !(value >= 0.0f && value <= 1.0f)) {
                    fail(file, number, "value must be 0..1 or a list name: '" + text + "'");
                }
            }
            // Stored values are always quantised real values, normalised again.
            const ParamDescriptor& r = descriptor(n);
            kit.values[index] = normalizeParam(denormalizeParam(value, r), r);
        }
    }
    if (kit.name.empty()) fail(file, 0, "no kit name");
    for (int s = 0; s < kNumSounds; ++s) {
        if (!seen[s]) fail(file, 0, "sound " + std::to_string(s + 1) + " missing");
    }
    return kit;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 + kKitFiles) {
        std::cerr << "usage: drubel_kitgen OUTPUT.cpp KIT.kit x " << kKitFiles << "\n";
        return 2;
    }
    std::vector<Kit> kits;
    for (int k = 0; k < kKitFiles; ++k) kits.push_back(readKit(argv[2 + k]));
    std::ofstream out(argv[1]);
    out << "// Generated by tools/kits/kitgen.cpp from tools/kits/*.kit. Do not edit.\n"
        << "#include \"kits/presets.h\"\n\nnamespace drubel {\n\nnamespace {\n\n"
        << "const FactoryKit kFactoryKits[kNumFactoryKits] = {\n";
    for (const Kit& kit : kits) {
        out << "    {\"" << kit.name << "\",\n     {";
        for (int i = 0; i < kNumParameters; ++i) {
            char number[32];
            std::snprintf(number, sizeof(number), "%.9g", kit.values[i]);
            // A float literal needs a point or an exponent before its suffix.
            if (std::strpbrk(number, ".e") == nullptr) std::strcat(number, ".0");
            std::strcat(number, "f");
            out << (i ? (i % 8 ? ", " : ",\n      ") : "") << number;
        }
        out << "}},\n";
    }
    out << "};\n\n}  // namespace\n\n"
        << "const FactoryKit& factoryKit(int k) { return kFactoryKits[k]; }\n\n"
        << "}  // namespace drubel\n";
    return out ? 0 : 1;
}
