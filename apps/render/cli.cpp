#include "cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "audiowriter.h"
#include "gmdrums.h"
#include "kits/presets.h"
#include "midifile.h"
#include "params/utilities.h"
#include "performance.h"
#include "picture.h"
#include "plugin/drumsynth.h"
#include "pluginhost.h"
#include "presetfile.h"
#include "renderer.h"
#include "songfilter.h"
#include "soundexport.h"

namespace drubel::render {

namespace {

const char kUsage[] =
    "Usage: drubel-render [OPTION]... [SONG.mid]\n"
    "Plays a standard MIDI file (or, without one, a demo through the eight factory kits)\n"
    "through the Drubel percussion synthesizer and writes an audio file.\n"
    "\n"
    "Songs play the first factory kit (the 808 Kit) unless --kit or --preset says otherwise;\n"
    "program changes in the song select the other factory kits (programs 1 to 8).\n"
    "\n"
    "Output:\n"
    "  -o, --output FILE     audio file, .wav or .flac (default: SONG.wav or drubel-demo.wav)\n"
    "      --stems           write the eight outputs as eight channels (default: stereo mix)\n"
    "      --format F        WAV samples: float (32-bit, default) or 24\n"
    "  -r, --rate HZ         sample rate, 8000 to 384000 (default 48000)\n"
    "  -b, --block N         block size in samples, 1 to 8192 (default 512)\n"
    "      --gain DB         gain of the output, -60 to 60 dB (default 0)\n"
    "      --normalize[=DBFS]\n"
    "                        scale the output so that its peak is DBFS (-60 to 0, default -1)\n"
    "      --tail SEC        longest tail after the song while delays and voices ring out\n"
    "                        (default 10)\n"
    "      --picture FILE.png\n"
    "                        also draw the waveform above a spectrogram, with a title\n"
    "  -q, --quiet           no progress bar and no summary\n"
    "\n"
    "Kit and MIDI:\n"
    "  -k, --kit K           factory kit by number 1-8 or name (808, 909, SDS-5, CR-78, 9000,\n"
    "                        Fat, Hard, Ambient)\n"
    "  -p, --preset FILE     VST 2 preset: .fxp program or .fxb bank\n"
    "      --program N       program 1 to 16 to play (the one a bank names by default)\n"
    "      --voices N        number of voices, 1 to 64 (default: the plug-in's, 24)\n"
    "      --gm              play a General MIDI drum part: only channel 10 sounds, GM notes\n"
    "                        35 to 81 on the kit's sounds of their roles (kick, snare, hats...),\n"
    "                        program changes and controllers ignored\n"
    "      --channel N       only MIDI channel N (1 to 16) plays (with --gm: the drum channel)\n"
    "      --ignore-program-changes\n"
    "                        the song's program changes keep the kit\n"
    "\n"
    "Audition of one sound (kit 1 unless --kit, --preset or --program says otherwise):\n"
    "      --sound S         sound 1 to 24\n"
    "      --note N          MIDI note (default: the sound's own key, 35 + S)\n"
    "      --velocity V      1 to 127 (default 100)\n"
    "      --length SEC      how long the note is held (default 1)\n"
    "\n"
    "Files for other programs:\n"
    "      --export-factory DIR\n"
    "                        write the factory kits as .fxp files and one .fxb bank into DIR\n"
    "      --export-sounds DIR\n"
    "                        render every sound of the kit into DIR as a WAV file (velocity\n"
    "                        127, up to 10 s) with an SFZ instrument (kit.sfz) and a Hydrogen\n"
    "                        drumkit (drumkit.xml); with --gm the SFZ keys are GM notes\n"
    "\n"
    "  -h, --help            this text\n"
    "      --version         the program's version\n"
    "\n"
    "Examples:\n"
    "  drubel-render song.mid -o song.wav          the song with the 808 Kit\n"
    "  drubel-render --gm -k 909 song.mid          the drums of a General MIDI song\n"
    "  drubel-render -k 909 --sound 3 --picture snare.png -o snare.wav\n"
    "  drubel-render -k Fat --export-sounds fat/   samples, SFZ and Hydrogen kit\n"
    "\n"
    "The manual: docs/manual.md in the source; issues: the Drubel issue tracker.\n";

const char kVersion[] = "drubel-render " DRUBEL_VERSION
                        "\n"
                        "Offline renderer of the Drubel percussion synthesizer.\n";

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
    bool gm = false;
    std::optional<int> channel;  // 0..15
    bool ignoreProgramChanges = false;
    double gainDb = 0.0;
    std::optional<double> normalizeDbfs;
    std::string exportSoundsDir;
    bool help = false;
    bool version = false;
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
    errno = 0;
    const std::string range = " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    if (!parseInteger(text, v)) {
        // strtoll saturates: digits that overflow are still a number, only too large.
        if (errno != ERANGE) throw UsageError(name + " " + text + " is not a number" + range);
        v = high + 1LL;
    }
    if (v < low || v > high) throw UsageError(name + " " + text + " is out of range" + range);
    return int(v);
}

// A decimal number within [low, high]; `unit` follows the range in the message.
double realOption(const std::string& name, const std::string& text, double low, double high,
                  const char* unit) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    const std::string range =
        " (" + std::to_string(int(low)) + " to " + std::to_string(int(high)) + " " + unit + ")";
    if (text.empty() || *end != '\0' || std::isnan(v)) {
        throw UsageError(name + " " + text + " is not a number" + range);
    }
    if (errno != 0 || !std::isfinite(v) || v < low || v > high) {
        throw UsageError(name + " " + text + " is out of range" + range);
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
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--gm") {
            o.gm = true;
        } else if (arg == "--channel") {
            o.channel = integerOption("channel", value(), 1, 16) - 1;
        } else if (arg == "--ignore-program-changes") {
            o.ignoreProgramChanges = true;
        } else if (arg == "--gain") {
            o.gainDb = realOption("gain", value(), -60.0, 60.0, "dB");
        } else if (arg == "--normalize") {
            o.normalizeDbfs = -1.0;
        } else if (arg.rfind("--normalize=", 0) == 0) {
            o.normalizeDbfs = realOption("normalize level", arg.substr(12), -60.0, 0.0, "dBFS");
        } else if (arg == "--export-sounds") {
            o.exportSoundsDir = value();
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
            o.tail = realOption("tail", value(), 0.0, 600.0, "seconds");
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
            o.length = realOption("length", value(), 0.0, 600.0, "seconds");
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
    if (!o.sound && o.note) throw UsageError("--note belongs to an audition: add --sound S");
    if (o.normalizeDbfs && o.gainDb != 0.0) {
        throw UsageError("--gain and --normalize both set the level: give one");
    }
    if (!o.exportSoundsDir.empty() && (!o.song.empty() || o.sound)) {
        throw UsageError("--export-sounds renders the whole kit: give no MIDI file or --sound");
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

// Fills programs 1 to 8 with the factory kits, as the bank a user starts from.
void loadFactoryBank(PluginHost& host) {
    for (int k = 0; k < kNumFactoryKits; ++k) {
        selectProgram(host, k);
        host.loadFactoryKit(k);
    }
}

// What plays: the kit of the current program and where it came from.
struct KitChoice {
    int program = 0;
    int factoryKit = -1;  // 0..7 when the program holds an unchanged factory kit
    std::string description;
};

std::vector<std::string> soundNames(PluginHost& host) {
    std::vector<std::string> names;
    for (int s = 0; s < kNumSounds; ++s) {
        std::string name;
        for (int i = 0; i < kNameLength; ++i) {
            const int row = kNameFirst + i;
            const int c =
                int(denormalizeParam(host.getParameter(soundParamIndex(s, row)), soundRecord(row)));
            if (c == 0) break;
            name += char(c);
        }
        names.push_back(name);
    }
    return names;
}

// Preset or factory bank, program, kit and voices, in that order, as a user would set them up.
bool setUp(PluginHost& host, const Options& o, KitChoice& choice, std::string& error) {
    int program = o.program.value_or(o.kit.value_or(0));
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
    } else {
        loadFactoryBank(host);
        selectProgram(host, program);
        if (program < kNumFactoryKits) choice.factoryKit = program;
    }
    if (o.voices) {
        host.setParameter(kFirstGlobalIndex + kNumberOfVoices,
                          normalizeParam(float(*o.voices), globalRecord(kNumberOfVoices)));
    }
    choice.program = program;
    const std::string name = "\"" + host.programName() + "\"";
    const std::string number = std::to_string(program + 1);
    if (!o.preset.empty()) {
        choice.description = name + " (program " + number + " of " + o.preset + ")";
    } else if (choice.factoryKit >= 0) {
        choice.description = name + " (factory kit " + number + ")";
    } else {
        choice.description = name + " (program " + number + ", a default kit)";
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

// Song facts for the summary.
struct SongReport {
    SongCounts counts;
    bool song = false;
};

bool makePerformance(const Options& o, double rate, const GmDrumMap* gm, Performance& performance,
                     SongReport& report, std::string& error) {
    if (o.sound) {
        const int note = o.note.value_or(36 + *o.sound);
        return auditionPerformance(*o.sound, note, o.velocity, o.length, rate, performance, error);
    }
    if (o.song.empty()) {
        const bool ownKit = o.kit || !o.preset.empty() || o.program;
        performance = demoPerformance(rate, !ownKit, o.preset.empty() ? o.kit.value_or(-1) : -1);
        return true;
    }
    MidiSong song;
    if (!readMidiFile(o.song, song, error)) return false;
    SongFilter filter;
    filter.channel = o.channel.value_or(-1);
    filter.ignoreProgramChanges = o.ignoreProgramChanges;
    filter.gm = gm;
    report.counts = filterSong(song, filter);
    report.song = true;
    performance = songPerformance(song, rate);
    return true;
}

std::string dbText(double linear) {
    char text[32];
    if (linear <= 0) return "-inf dBFS";
    std::snprintf(text, sizeof text, "%+.1f dBFS", 20.0 * std::log10(linear));
    return text;
}

// Passes frames on with a gain and counts what lies beyond full scale.
class LevelSink : public FrameSink {
public:
    LevelSink(FrameSink& target, float gain) : target_(target), gain_(gain) {}
    // The peak in eight running maxima, NaN left out as std::max(peak, |x|) leaves it, so that
    // the loop is not one long chain; the maximum of a set is the same in any order.
    bool write(const float* frames, int64_t count, std::string& error) override {
        const size_t n = size_t(count) * size_t(channels);
        if (scaled_.size() < n) scaled_.resize(n);
        float* const out = scaled_.data();
        float m[8] = {};
        int64_t over[8] = {};
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            for (size_t k = 0; k < 8; ++k) {
                const float x = frames[i + k] * gain_;
                out[i + k] = x;
                const float magnitude = std::fabs(x);
                m[k] = m[k] < magnitude ? magnitude : m[k];
                over[k] += magnitude > 1.0f ? 1 : 0;
            }
        }
        for (; i < n; ++i) {
            const float x = frames[i] * gain_;
            out[i] = x;
            const float magnitude = std::fabs(x);
            m[0] = std::max(m[0], magnitude);
            if (magnitude > 1.0f) ++overs;
        }
        for (size_t k = 0; k < 8; ++k) {
            peak = std::max(peak, m[k]);
            overs += over[k];
        }
        return target_.write(out, count, error);
    }
    int channels = 2;
    float peak = 0.0f;
    int64_t overs = 0;

private:
    FrameSink& target_;
    float gain_;
    std::vector<float> scaled_;
};

class WriterSink : public FrameSink {
public:
    explicit WriterSink(AudioWriter& w) : writer(w) {}
    bool write(const float* frames, int64_t count, std::string& e) override {
        return writer.write(frames, count, e);
    }
    AudioWriter& writer;
};

std::string baseName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

void printSummary(const Options& o, const std::string& output, const KitChoice& kit,
                  const SongReport& song, const RenderResult& result, const LevelSink& levels,
                  int channels, std::ostream& out) {
    char line[200];
    std::snprintf(line, sizeof line, "%.2f s, %d channels, %d Hz, peak %s",
                  double(result.frames) / o.rate, channels, o.rate, dbText(levels.peak).c_str());
    out << "wrote " << output << " (" << line << ")\n";
    if (!o.picture.empty()) out << "wrote " << o.picture << "\n";
    const bool demoThroughAll =
        !o.sound && o.song.empty() && !o.kit && o.preset.empty() && !o.program;
    out << "kit: " << (demoThroughAll ? "the eight factory kits in turn" : kit.description) << "\n";
    const SongCounts& c = song.counts;
    if (song.song && o.gm) {
        out << "General MIDI drum part: " << c.playedNotes << " notes on channel "
            << o.channel.value_or(kGmDrumChannel) + 1 << " play, "
            << c.drumChannelNotes + c.otherNotes - c.playedNotes
            << " notes of other channels are left out\n";
        if (c.unmappedNotes > 0) {
            out << "note: " << c.unmappedNotes << " notes have no sound of their role in this kit"
                << " and are silent:";
            const char* separator = " ";
            for (const auto& [note, count] : c.unmappedByNote) {
                out << separator << note << " " << gmNoteName(note) << " (" << count << ")";
                separator = ", ";
            }
            out << "\n";
        }
    } else if (song.song && c.looksGeneralMidi() && !o.channel) {
        out << "note: the song looks like General MIDI (" << c.drumChannelNotes
            << " notes on channel 10, " << c.otherNotes
            << " on others, all played as drums): --gm plays only its drum part\n";
    }
    if (song.song && c.programChanges > 0) {
        out << "note: the song changes programs " << c.programChanges
            << " times, each selecting a kit (--ignore-program-changes keeps one kit)\n";
    }
    if (levels.peak > 1.0f) {
        if (AudioWriter::clips(output, o.format)) {
            out << "note: " << levels.overs << " samples were clipped at full scale (peak "
                << dbText(levels.peak) << "); --normalize or --gain lowers the level\n";
        } else {
            out << "note: the peak " << dbText(levels.peak)
                << " is above full scale; float WAV keeps it, other formats and many players"
                << " would clip (--normalize)\n";
        }
    }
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

    PluginHost host;
    if (!host.open(float(o.rate), o.block, error)) return fail(error);
    KitChoice kit;
    if (!setUp(host, o, kit, error)) return fail(error);
    GmDrumMap gm{};
    if (o.gm) {
        gm = gmDrumMap(kit.factoryKit >= 0 ? factoryRoleTable(kit.factoryKit)
                                           : roleTableByNames(soundNames(host)));
    }
    Performance performance;
    SongReport song;
    if (!makePerformance(o, o.rate, o.gm ? &gm : nullptr, performance, song, error)) {
        return fail(error);
    }

    RenderSettings settings;
    settings.stems = o.stems;
    settings.tailSeconds = o.tail;
    settings.progress = !o.quiet && ::isatty(STDERR_FILENO);
    const int channels = o.stems ? PluginHost::kOutputs : 2;
    AudioWriter writer;
    if (!writer.open(output, channels, o.rate, o.format, error)) return fail(error);
    WriterSink fileSink(writer);
    RenderResult result;
    MemorySink memory;
    memory.channels = channels;
    const float gain = float(std::pow(10.0, o.gainDb / 20.0));
    LevelSink direct(fileSink, gain);
    direct.channels = channels;
    FrameSink& first = o.normalizeDbfs ? static_cast<FrameSink&>(memory) : direct;
    if (!renderPerformance(host, performance, settings, first, result, error)) {
        writer.discard();
        return fail(error == "interrupted" ? output + ": interrupted, not written" : error);
    }
    float normalizeGain = 1.0f;
    if (o.normalizeDbfs && result.peak > 0.0f) {
        normalizeGain = float(std::pow(10.0, *o.normalizeDbfs / 20.0) / double(result.peak));
    }
    LevelSink normalized(fileSink, normalizeGain);
    normalized.channels = channels;
    if (o.normalizeDbfs && !normalized.write(memory.samples.data(),
                                             int64_t(memory.samples.size()) / channels, error)) {
        return fail(error);
    }
    if (!writer.finish(error)) return fail(error);
    const std::string title =
        o.sound ? kit.description + ", sound " + std::to_string(*o.sound + 1) + " \"" +
                      soundNames(host)[size_t(*o.sound)] + "\""
                : (o.song.empty() ? "Drubel demo" : baseName(o.song)) + " - " + kit.description;
    if (!o.picture.empty() && !writePicture(output, o.picture, title, error)) return fail(error);
    if (!o.quiet) {
        printSummary(o, output, kit, song, result, o.normalizeDbfs ? normalized : direct, channels,
                     out);
    }
    return kExitOk;
}

// Every sound of the kit as a WAV file, velocity 127 on its own key, held until it is silent or
// 10 seconds have passed; then the SFZ instrument and the Hydrogen drumkit over them.
int exportSoundsJob(const Options& o, std::ostream& out, std::ostream& err) {
    const std::string& dir = o.exportSoundsDir;
    auto fail = [&](const std::string& message) {
        err << "drubel-render: " << message << "\n";
        return kExitFailure;
    };
    struct stat info {};
    if (::stat(dir.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return fail(dir + ": not a directory");
    }
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
        return fail(dir + ": cannot create directory: " + std::strerror(errno));
    }
    std::string error;
    PluginHost host;
    KitChoice kit;
    if (!host.open(float(o.rate), o.block, error) || !setUp(host, o, kit, error)) {
        return fail(error);
    }
    const std::vector<std::string> names = soundNames(host);
    const std::string kitName = host.programName();
    GmDrumMap gm{};
    if (o.gm) {
        gm = gmDrumMap(kit.factoryKit >= 0 ? factoryRoleTable(kit.factoryKit)
                                           : roleTableByNames(names));
    }
    constexpr double kLongest = 10.0;
    std::vector<ExportedSound> sounds;
    for (int s = 0; s < kNumSounds; ++s) {
        PluginHost player;
        KitChoice same;
        if (!player.open(float(o.rate), o.block, error) || !setUp(player, o, same, error)) {
            return fail(error);
        }
        Performance note;
        const auto key = static_cast<unsigned char>(36 + s);
        note.messages.push_back({0, {0x90, key, 127}});
        note.messages.push_back({int64_t(kLongest * o.rate), {0x80, key, 0}});
        RenderSettings settings;
        settings.tailSeconds = kLongest;
        MemorySink memory;
        RenderResult result;
        if (!renderPerformance(player, note, settings, memory, result, error)) return fail(error);
        if (memory.samples.empty()) memory.samples.assign(2, 0.0f);  // a silent sound
        ExportedSound sound;
        sound.exclusiveGroup = int(denormalizeParam(
            host.getParameter(soundParamIndex(s, kXorGroup)), soundRecord(kXorGroup)));
        sound.name = names[size_t(s)].empty() ? "Sound " + std::to_string(s + 1) : names[size_t(s)];
        sound.file = fileNameOf(s + 1, sound.name, ".wav");
        if (o.gm) {
            for (int n = kGmFirstNote; n <= kGmLastNote; ++n) {
                if (gm[size_t(n)] == s) sound.keys.push_back(n);
            }
        } else {
            sound.keys.push_back(36 + s);
        }
        AudioWriter writer;
        const std::string path = dir + "/" + sound.file;
        if (!writer.open(path, 2, o.rate, o.format, error) ||
            !writer.write(memory.samples.data(), int64_t(memory.samples.size() / 2), error) ||
            !writer.finish(error)) {
            return fail(error);
        }
        sounds.push_back(sound);
    }
    std::vector<ExportedSound> playable;
    for (const ExportedSound& s : sounds) {
        if (!s.keys.empty()) playable.push_back(s);
    }
    const std::string sfzPath = dir + "/" + fileNameOf(kit.program + 1, kitName, ".sfz");
    const std::string sfz = sfzInstrument(kitName, playable);
    const std::string xml = hydrogenDrumkit(kitName, sounds);
    if (!writeFileBytes(sfzPath, std::vector<uint8_t>(sfz.begin(), sfz.end()), error) ||
        !writeFileBytes(dir + "/drumkit.xml", std::vector<uint8_t>(xml.begin(), xml.end()),
                        error)) {
        return fail(error);
    }
    if (!o.quiet) {
        out << "wrote " << sounds.size() << " sounds of " << kit.description << " into " << dir
            << "/, " << baseName(sfzPath) << " (SFZ) and drumkit.xml (Hydrogen)\n";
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
    if (options.version) {
        out << kVersion;
        return kExitOk;
    }
    try {
        if (!options.exportDir.empty()) return exportFactory(options, out, err);
        if (!options.exportSoundsDir.empty()) return exportSoundsJob(options, out, err);
        return renderJob(options, out, err);
    } catch (const std::exception& e) {
        err << "drubel-render: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace drubel::render
