#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "audiowriter.h"
#include "kits/presets.h"
#include "midifile.h"
#include "params/utilities.h"
#include "performance.h"
#include "picture.h"
#include "plugin/drumsynth.h"
#include "pluginhost.h"
#include "presetfile.h"
#include "renderer.h"

namespace drubel::render {

namespace {

const char kUsage[] =
    "usage: drubel-render [options] [SONG.mid]\n"
    "Plays a standard MIDI file (or, without one, a demo through the eight factory kits)\n"
    "through the Drubel instrument and writes an audio file.\n"
    "\n"
    "  -o, --output FILE     audio file, .wav or .flac (default: SONG.wav or drubel-demo.wav)\n"
    "      --stems           write the eight outputs as eight channels (default: stereo mix)\n"
    "      --format F        WAV samples: float (32-bit, default) or 24\n"
    "  -r, --rate HZ         sample rate, 8000 to 384000 (default 48000)\n"
    "  -b, --block N         block size in samples, 1 to 8192 (default 512)\n"
    "      --voices N        number of voices, 1 to 64 (default: the plug-in's, 24)\n"
    "  -k, --kit K           factory kit by number 1-8 or name (808, 909, SDS-5, CR-78, 9000,\n"
    "                        Fat, Hard, Ambient)\n"
    "  -p, --preset FILE     VST 2 preset: .fxp program or .fxb bank\n"
    "      --program N       program 1 to 16 to play (the one a bank names by default)\n"
    "      --tail SEC        longest tail after the song while delays and voices ring out\n"
    "                        (default 10)\n"
    "  -q, --quiet           no progress bar and no summary\n"
    "      --export-factory DIR\n"
    "                        write the factory kits as .fxp files and one .fxb bank into DIR\n"
    "\n"
    "Audition of one sound (kit 1 unless --kit, --preset or --program says otherwise):\n"
    "      --sound S         sound 1 to 24\n"
    "      --note N          MIDI note (default: the sound's own key, 35 + S)\n"
    "      --velocity V      1 to 127 (default 100)\n"
    "      --length SEC      how long the note is held (default 1)\n"
    "      --picture FILE.png\n"
    "                        also write a waveform and spectrogram picture (needs sox)\n"
    "  -h, --help            this text\n";

struct Options {
    std::string song;
    std::string output;
    bool stems = false;
    SampleFormat format = SampleFormat::kFloat32;
    int rate = 48000;
    int block = 512;
    std::optional<int> voices;
    std::optional<int> kit;  // 0..7
    std::string preset;
    std::optional<int> program;  // 0..15
    double tail = 10.0;
    bool quiet = false;
    std::string exportDir;
    std::optional<int> sound;  // 0..23
    std::optional<int> note;
    int velocity = 100;
    double length = 1.0;
    std::string picture;
    bool help = false;
};

class UsageError {
public:
    explicit UsageError(std::string text) : message(std::move(text)) {}
    std::string message;
};

bool parseInteger(const std::string& text, long long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

int integerOption(const std::string& name, const std::string& text, int low, int high) {
    long long v;
    if (!parseInteger(text, v) || v < low || v > high) {
        throw UsageError(name + " " + text + " is out of range (" + std::to_string(low) + " to " +
                         std::to_string(high) + ")");
    }
    return int(v);
}

double secondsOption(const std::string& name, const std::string& text, double low, double high) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || errno != 0 || *end != '\0' || !std::isfinite(v) || v < low || v > high) {
        throw UsageError(name + " " + text + " is out of range (" + std::to_string(int(low)) +
                         " to " + std::to_string(int(high)) + " seconds)");
    }
    return v;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

int kitOption(const std::string& text) {
    long long number;
    if (parseInteger(text, number) && number >= 1 && number <= kNumFactoryKits) {
        return int(number - 1);
    }
    const std::string wanted = lower(text);
    for (int k = 0; k < kNumFactoryKits; ++k) {
        const std::string name = lower(factoryKit(k).name);
        if (wanted == name || wanted + " kit" == name) return k;
    }
    throw UsageError("unknown factory kit \"" + text +
                     "\" (808, 909, SDS-5, CR-78, 9000, Fat, Hard, Ambient or 1 to 8)");
}

Options parseOptions(int argc, const char* const* argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "-o" || arg == "--output") {
            o.output = value();
        } else if (arg == "--stems") {
            o.stems = true;
        } else if (arg == "--format") {
            const std::string f = value();
            if (f == "float" || f == "32") {
                o.format = SampleFormat::kFloat32;
            } else if (f == "24") {
                o.format = SampleFormat::kPcm24;
            } else {
                throw UsageError("unknown sample format \"" + f + "\" (float or 24)");
            }
        } else if (arg == "-r" || arg == "--rate") {
            o.rate = integerOption("sample rate", value(), 8000, 384000);
        } else if (arg == "-b" || arg == "--block") {
            o.block = integerOption("block size", value(), 1, 8192);
        } else if (arg == "--voices") {
            o.voices = integerOption("number of voices", value(), 1, 64);
        } else if (arg == "-k" || arg == "--kit") {
            o.kit = kitOption(value());
        } else if (arg == "-p" || arg == "--preset") {
            o.preset = value();
        } else if (arg == "--program") {
            o.program = integerOption("program", value(), 1, kNumPrograms) - 1;
        } else if (arg == "--tail") {
            o.tail = secondsOption("tail", value(), 0.0, 600.0);
        } else if (arg == "-q" || arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--export-factory") {
            o.exportDir = value();
        } else if (arg == "--sound") {
            o.sound = integerOption("sound", value(), 1, kNumSounds) - 1;
        } else if (arg == "--note") {
            o.note = integerOption("note", value(), 0, 127);
        } else if (arg == "--velocity") {
            o.velocity = integerOption("velocity", value(), 1, 127);
        } else if (arg == "--length") {
            o.length = secondsOption("length", value(), 0.0, 600.0);
        } else if (arg == "--picture") {
            o.picture = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg + " (see --help)");
        } else if (o.song.empty()) {
            o.song = arg;
        } else {
            throw UsageError("more than one MIDI file given: " + o.song + ", " + arg);
        }
    }
    if (o.sound && !o.song.empty()) throw UsageError("--sound plays one sound: give no MIDI file");
    if (o.kit && !o.preset.empty()) throw UsageError("--kit and --preset both choose the kit");
    if (!o.sound && (o.note || !o.picture.empty())) {
        throw UsageError("--note and --picture belong to an audition: add --sound S");
    }
    return o;
}

std::string defaultOutput(const Options& o) {
    if (o.sound) return "drubel-sound-" + std::to_string(*o.sound + 1) + ".wav";
    if (o.song.empty()) return "drubel-demo.wav";
    std::string base = o.song.substr(o.song.find_last_of('/') + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base + ".wav";
}

PresetTarget targetOf(PluginHost& host) {
    return {host.effect()->uniqueID, host.effect()->numParams, host.effect()->numPrograms};
}

void loadProgram(PluginHost& host, int program, const PresetProgram& values) {
    host.dispatch(vst2::effBeginSetProgram);
    host.dispatch(vst2::effSetProgram, 0, program);
    host.dispatch(vst2::effEndSetProgram);
    std::vector<char> name(values.name.begin(), values.name.end());
    name.resize(vst2::kVstMaxProgNameLen, '\0');
    name.back() = '\0';
    host.dispatch(vst2::effSetProgramName, 0, 0, name.data());
    for (size_t i = 0; i < values.values.size(); ++i) host.setParameter(int(i), values.values[i]);
}

void selectProgram(PluginHost& host, int program) {
    host.dispatch(vst2::effBeginSetProgram);
    host.dispatch(vst2::effSetProgram, 0, program);
    host.dispatch(vst2::effEndSetProgram);
}

// Preset, program, factory kit and voices, in that order, as a user would set them up.
bool setUp(PluginHost& host, const Options& o, std::string& error) {
    int program = o.program.value_or(0);
    if (!o.preset.empty()) {
        PresetFile preset;
        if (!readPresetFile(o.preset, targetOf(host), preset, error)) return false;
        if (preset.bank) {
            for (size_t p = 0; p < preset.programs.size(); ++p) {
                loadProgram(host, int(p), preset.programs[p]);
            }
            if (!o.program) program = preset.currentProgram;
            selectProgram(host, program);
        } else {
            loadProgram(host, program, preset.programs[0]);
        }
    } else if (program != 0) {
        selectProgram(host, program);
    }
    const bool auditionDefault = o.sound && o.preset.empty() && !o.program;
    if (o.kit || auditionDefault) host.loadFactoryKit(o.kit.value_or(0));
    if (o.voices) {
        host.setParameter(kFirstGlobalIndex + kNumberOfVoices,
                          normalizeParam(float(*o.voices), globalRecord(kNumberOfVoices)));
    }
    return true;
}

std::string fileNameOf(int number, const std::string& name, const char* extension) {
    std::string text = (number < 10 ? "0" : "") + std::to_string(number) + "-";
    for (char c : name) text += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return text + extension;
}

int exportFactory(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& dir = o.exportDir;
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        err << "drubel-render: " << dir << ": cannot create directory: " << std::strerror(errno)
            << "\n";
        return kExitFailure;
    }
    PluginHost host;
    std::string error;
    if (!host.open(float(o.rate), o.block, error)) {
        err << "drubel-render: " << error << "\n";
        return kExitFailure;
    }
    const int32_t id = host.effect()->uniqueID;
    const int32_t version = host.effect()->version;
    std::vector<PresetProgram> bank(size_t(host.effect()->numPrograms));
    for (int p = 0; p < int(bank.size()); ++p) {
        selectProgram(host, p);
        if (p < kNumFactoryKits) host.loadFactoryKit(p);
        bank[p].name = host.programName();
        bank[p].values.resize(size_t(host.effect()->numParams));
        for (int i = 0; i < int(bank[p].values.size()); ++i) {
            bank[p].values[i] = host.getParameter(i);
        }
    }
    std::vector<std::string> written;
    for (int k = 0; k < kNumFactoryKits; ++k) {
        const std::string path = dir + "/" + fileNameOf(k + 1, bank[k].name, ".fxp");
        if (!writeFileBytes(path, encodeProgram(bank[k], id, version), error)) {
            err << "drubel-render: " << error << "\n";
            return kExitFailure;
        }
        written.push_back(path);
    }
    const std::string bankPath = dir + "/Drubel-Factory.fxb";
    if (!writeFileBytes(bankPath, encodeBank(bank, id, version, 0), error)) {
        err << "drubel-render: " << error << "\n";
        return kExitFailure;
    }
    if (!o.quiet) {
        for (const std::string& path : written) out << "wrote " << path << "\n";
        out << "wrote " << bankPath << " (" << bank.size() << " programs)\n";
    }
    return kExitOk;
}

bool makePerformance(const Options& o, double rate, Performance& performance, std::string& error) {
    if (o.sound) {
        const int note = o.note.value_or(36 + *o.sound);
        return auditionPerformance(*o.sound, note, o.velocity, o.length, rate, performance, error);
    }
    if (o.song.empty()) {
        const bool ownKit = o.kit || !o.preset.empty() || o.program;
        performance = demoPerformance(rate, !ownKit);
        return true;
    }
    MidiSong song;
    if (!readMidiFile(o.song, song, error)) return false;
    performance = songPerformance(song, rate);
    return true;
}

int renderJob(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string output = o.output.empty() ? defaultOutput(o) : o.output;
    std::string error;
    auto fail = [&](const std::string& message) {
        err << "drubel-render: " << message << "\n";
        return kExitFailure;
    };
    if (!AudioWriter::checkPath(output, error)) return fail(error);
    if (!o.picture.empty() && !checkPicturePath(o.picture, error)) return fail(error);

    Performance performance;
    if (!makePerformance(o, o.rate, performance, error)) return fail(error);
    PluginHost host;
    if (!host.open(float(o.rate), o.block, error)) return fail(error);
    if (!setUp(host, o, error)) return fail(error);

    RenderSettings settings;
    settings.stems = o.stems;
    settings.tailSeconds = o.tail;
    settings.progress = !o.quiet && ::isatty(STDERR_FILENO);
    const int channels = o.stems ? PluginHost::kOutputs : 2;
    AudioWriter writer;
    if (!writer.open(output, channels, o.rate, o.format, error)) return fail(error);
    class WriterSink : public FrameSink {
    public:
        explicit WriterSink(AudioWriter& w) : writer(w) {}
        bool write(const float* frames, int64_t count, std::string& e) override {
            return writer.write(frames, count, e);
        }
        AudioWriter& writer;
    } sink(writer);
    RenderResult result;
    if (!renderPerformance(host, performance, settings, sink, result, error)) {
        writer.discard();
        return fail(error == "interrupted" ? output + ": interrupted, not written" : error);
    }
    if (!writer.finish(error)) return fail(error);
    if (!o.picture.empty() && !writePicture(output, o.picture, error)) return fail(error);
    if (!o.quiet) {
        const double peakDb = result.peak > 0 ? 20.0 * std::log10(result.peak) : -999.0;
        char line[160];
        std::snprintf(line, sizeof line, "%.2f s, %d channels, %d Hz, peak %.1f dBFS",
                      double(result.frames) / o.rate, channels, o.rate, peakDb);
        out << "wrote " << output << " (" << line << ")\n";
        if (!o.picture.empty()) out << "wrote " << o.picture << "\n";
        if (result.peak > 1.0f && o.format == SampleFormat::kPcm24) {
            out << "note: the peak is above full scale; 24-bit samples were clipped\n";
        }
    }
    return kExitOk;
}

}  // namespace

int runRender(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError& e) {
        err << "drubel-render: " << e.message << "\n";
        return kExitUsage;
    }
    if (options.help) {
        out << kUsage;
        return kExitOk;
    }
    try {
        if (!options.exportDir.empty()) return exportFactory(options, out, err);
        return renderJob(options, out, err);
    } catch (const std::exception& e) {
        err << "drubel-render: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace drubel::render
