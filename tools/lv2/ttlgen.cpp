// Writes the LV2 bundle's description from the parameter table and the factory kits:
//
//   drubel_ttlgen BUNDLE_DIR BINARY_FILE_NAME UI_BINARY_FILE_NAME
//
// manifest.ttl (the plug-in, its panel and its presets), drubel.ttl (the ports and the panel's
// needs) and presets.ttl (the eight factory kits, as port values and as the state that loads the
// kit with its name).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "kits/presets.h"
#include "lv2/lv2ports.h"
#include "params/paramtext.h"
#include "params/utilities.h"
#include "shared/tables.h"

using namespace drubel;
using namespace drubel::lv2;

namespace {

const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";

// A decimal literal that reads back as the same float.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(v));
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string presetUri(int k) {
    return std::string("<") + DRUBEL_LV2_PREFIX + "preset" + std::to_string(k + 1) + ">";
}

// The selectors' step names as the panel and the host show them.
std::string stepText(int index, float v) {
    const ParamAddress& a = paramAddress(index);
    char text[kParamTextSize] = {};
    if (a.group == kGroupSound) {
        soundValueText(a.parameter, v, sampleRateTables(44100.0f), text);
    } else if (a.group == kGroupDelay) {
        delayValueText(a.parameter, v, v, text);
    } else {
        globalValueText(a.parameter, v, text);
    }
    return text;
}

bool isSelector(const ParamDescriptor& r) {
    switch (r.controlKind) {
        case 3:   // oscillator shape
        case 4:   // envelope select
        case 5:   // filter type
        case 6:   // output
        case 7:   // XOR group
        case 10:  // filter modulation sync
        case 11:  // delay sync
            return true;
        default:
            return false;
    }
}

std::string groupUri(int index) {
    const ParamAddress& a = paramAddress(index);
    if (a.group == kGroupSound) return "<#sound" + std::to_string(a.slot + 1) + ">";
    if (a.group == kGroupDelay) return "<#delay" + std::to_string(a.slot + 1) + ">";
    return "<#global>";
}

void writeParameterPort(std::ostream& out, int index) {
    const ParamDescriptor& r = parameterRecord(index);
    out << "    [\n        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << kFirstParameterPort + index << " ;\n"
        << "        lv2:symbol " << quoted(parameterSymbol(index)) << " ;\n"
        << "        lv2:name " << quoted(parameterName(index)) << " ;\n"
        << "        pg:group " << groupUri(index) << " ;\n"
        << "        lv2:default " << number(r.defaultValue) << " ;\n"
        << "        lv2:minimum " << number(r.minimum) << " ;\n"
        << "        lv2:maximum " << number(r.maximum);
    std::string properties;
    auto add = [&properties](const char* p) {
        properties += properties.empty() ? "" : ", ";
        properties += p;
    };
    const bool stepped = r.steps > 0.0f;
    if (stepped) add("lv2:integer");
    if (stepped && isSelector(r)) add("lv2:enumeration");
    if (isHiddenParameter(index)) {
        add("pprops:notAutomatic");
        add("pprops:notOnGUI");
    }
    if (!properties.empty()) out << " ;\n        lv2:portProperty " << properties;
    if (stepped && isSelector(r)) {
        const int steps = static_cast<int>(r.steps);
        for (int step = 0; step <= steps; ++step) {
            const float v = r.minimum + (r.maximum - r.minimum) * step / steps;
            out << " ;\n        lv2:scalePoint [ rdfs:label " << quoted(stepText(index, v))
                << " ; rdf:value " << number(v) << " ]";
        }
    }
    out << " ;\n    ]";
}

void writeOutputs(std::ostream& out) {
    const char* const groups[kNumAudioPorts] = {"out12", "out12", "out34", "out34",
                                                "out5",  "out6",  "out7",  "out8"};
    const char* const roles[kNumAudioPorts] = {"pg:left",   "pg:right",  "pg:left",   "pg:right",
                                               "pg:center", "pg:center", "pg:center", "pg:center"};
    for (int o = 0; o < kNumAudioPorts; ++o) {
        out << "    [\n        a lv2:OutputPort, lv2:AudioPort ;\n"
            << "        lv2:index " << o << " ;\n"
            << "        lv2:symbol \"drb" << o + 1 << "\" ;\n"
            << "        lv2:name \"Drb " << o + 1 << "\" ;\n"
            << "        pg:group <#" << groups[o] << "> ;\n"
            << "        lv2:designation " << roles[o] << " ;\n    ] ,\n";
    }
}

// The plug-in's own state properties and messages.
void writeVocabulary(std::ostream& out) {
    struct Term {
        const char* uri;
        const char* kind;
        const char* label;
        const char* range;
    };
    const Term terms[] = {
        {kBankKey, "rdf:Property, owl:ObjectProperty", "bank", "atom:Chunk"},
        {kFactoryKitKey, "rdf:Property, owl:DatatypeProperty", "factory kit", "xsd:int"},
        {kParameterChange, "rdfs:Class", "parameter change", nullptr},
        {kParameterIndex, "rdf:Property, owl:DatatypeProperty", "parameter", "xsd:int"},
        {kParameterValue, "rdf:Property, owl:DatatypeProperty", "value", "xsd:float"},
        {kProgramChange, "rdfs:Class", "program change", nullptr},
        {kProgram, "rdf:Property, owl:DatatypeProperty", "program", "xsd:int"},
        {kKitName, "rdf:Property, owl:DatatypeProperty", "kit name", "xsd:string"},
        {kCommandMessage, "rdfs:Class", "command", nullptr},
        {kCommand, "rdf:Property, owl:DatatypeProperty", "command", "xsd:int"},
        {kKit, "rdf:Property, owl:DatatypeProperty", "kit", "xsd:int"},
        {kSound, "rdf:Property, owl:DatatypeProperty", "sound", "xsd:int"},
        {kSolo, "rdf:Property, owl:DatatypeProperty", "solo", "xsd:boolean"},
        {kStatus, "rdfs:Class", "status", nullptr},
        {kSoundCompare, "rdf:Property, owl:DatatypeProperty", "sound compare", "xsd:boolean"},
        {kKitCompare, "rdf:Property, owl:DatatypeProperty", "kit compare", "xsd:boolean"},
        {kSampleRate, "rdf:Property, owl:DatatypeProperty", "sample rate", "xsd:float"},
        {kKitNames, "rdfs:Class", "kit names", nullptr},
        {kSoundNames, "rdf:Property, owl:ObjectProperty", "sound names", "atom:Chunk"},
        {kVoices, "rdfs:Class", "voices", nullptr},
        {kVoiceList, "rdf:Property, owl:ObjectProperty", "voices", "atom:Vector"},
    };
    for (const Term& t : terms) {
        out << "<" << t.uri << "> a " << t.kind << " ;\n    rdfs:label \"" << t.label << "\"";
        if (t.range != nullptr) out << " ;\n    rdfs:range " << t.range;
        out << " .\n";
    }
    out << "\n";
}

void writePlugin(std::ostream& out) {
    out << "# Generated by drubel_ttlgen from the parameter table: do not edit.\n"
        << kPrefixes << "\n";
    out << "<#out12> a pg:OutputGroup, pg:StereoGroup ; lv2:symbol \"out12\" ; "
           "lv2:name \"Drb 1-2\" .\n"
        << "<#out34> a pg:OutputGroup, pg:StereoGroup ; lv2:symbol \"out34\" ; "
           "lv2:name \"Drb 3-4\" .\n";
    for (int o = 5; o <= 8; ++o) {
        out << "<#out" << o << "> a pg:OutputGroup, pg:MonoGroup ; lv2:symbol \"out" << o
            << "\" ; lv2:name \"Drb " << o << "\" .\n";
    }
    for (int s = 1; s <= kNumSounds; ++s) {
        out << "<#sound" << s << "> a pg:Group ; lv2:symbol \"sound" << s
            << "\" ; lv2:name \"Sound " << s << "\" .\n";
    }
    for (int d = 1; d <= kNumDelays; ++d) {
        out << "<#delay" << d << "> a pg:Group ; lv2:symbol \"delay" << d
            << "\" ; lv2:name \"Delay " << d << "\" .\n";
    }
    out << "<#global> a pg:Group ; lv2:symbol \"global\" ; lv2:name \"Global\" .\n\n";
    writeVocabulary(out);

    out << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin, lv2:InstrumentPlugin, doap:Project ;\n"
        << "    doap:name \"Drubel\" ;\n"
        << "    doap:maintainer [ foaf:name \"Morvane\" ] ;\n"
        << "    lv2:minorVersion 2 ;\n    lv2:microVersion 0 ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable, opts:options, bufsz:boundedBlockLength ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength, bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui <" << kUiUri << "> ;\n"
        << "    pg:mainOutput <#out12> ;\n"
        << "    lv2:port\n";
    writeOutputs(out);
    out << "    [\n        a lv2:InputPort, atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent, time:Position, patch:Message ;\n"
        << "        lv2:designation lv2:control ;\n"
        << "        lv2:index " << kControlPort << " ;\n"
        << "        lv2:symbol \"control\" ;\n        lv2:name \"Control\" ;\n    ] ,\n"
        << "    [\n        a lv2:OutputPort, atom:AtomPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        rsz:minimumSize 65536 ;\n"
        << "        lv2:index " << kNotifyPort << " ;\n"
        << "        lv2:symbol \"notify\" ;\n        lv2:name \"Notify\" ;\n    ]";
    for (int i = 0; i < kNumParameters; ++i) {
        out << " ,\n";
        writeParameterPort(out, i);
    }
    out << " .\n\n";
    // The panel: embedded in the host's window, driven by its idle calls, told of the notify
    // port's messages; the control ports' values reach it as every host sends them.
    out << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature urid:map, ui:parent, ui:idleInterface ;\n"
        << "    lv2:optionalFeature ui:resize, ui:touch, ui:noUserResize ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    ui:portNotification [\n"
        << "        ui:plugin <" << kPluginUri << "> ;\n"
        << "        lv2:symbol \"notify\" ;\n"
        << "        ui:notifyType atom:Object ;\n"
        << "    ] .\n";
}

void writeManifest(std::ostream& out, const std::string& binary, const std::string& uiBinary) {
    out << "# Generated by drubel_ttlgen: do not edit.\n" << kPrefixes << "\n";
    out << "<" << kPluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << binary
        << "> ;\n    rdfs:seeAlso <drubel.ttl> .\n";
    out << "\n<" << kUiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary
        << "> ;\n    rdfs:seeAlso <drubel.ttl> .\n";
    for (int k = 0; k < kNumFactoryKits; ++k) {
        out << "\n"
            << presetUri(k) << "\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
            << "> ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
}

void writePresets(std::ostream& out) {
    out << "# Generated by drubel_ttlgen from the factory kits: do not edit.\n" << kPrefixes;
    for (int k = 0; k < kNumFactoryKits; ++k) {
        const FactoryKit& kit = factoryKit(k);
        out << "\n"
            << presetUri(k) << "\n    a pset:Preset ;\n    lv2:appliesTo <" << kPluginUri
            << "> ;\n    rdfs:label " << quoted(kit.name) << " ;\n"
            << "    state:state [ <" << kFactoryKitKey << "> \"" << k << "\"^^xsd:int ] ;\n"
            << "    lv2:port";
        for (int i = 0; i < kNumKitParameters; ++i) {
            out << (i == 0 ? "" : " ,") << "\n        [ lv2:symbol " << quoted(parameterSymbol(i))
                << " ; pset:value " << number(denormalizeParam(kit.values[i], parameterRecord(i)))
                << " ]";
        }
        out << " .\n";
    }
}

bool writeFile(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::ostringstream text;
    write(text);
    std::ofstream file(path, std::ios::binary);
    file << text.str();
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: drubel_ttlgen BUNDLE_DIR BINARY_FILE_NAME UI_BINARY_FILE_NAME\n";
        return 2;
    }
    const std::string dir = argv[1], binary = argv[2], uiBinary = argv[3];
    const bool ok = writeFile(dir + "/manifest.ttl",
                              [&](std::ostream& o) { writeManifest(o, binary, uiBinary); }) &&
                    writeFile(dir + "/drubel.ttl", writePlugin) &&
                    writeFile(dir + "/presets.ttl", writePresets);
    if (!ok) {
        std::cerr << "drubel_ttlgen: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
