// The LV2 plug-in: the same instrument object as the VST 2 plug-in, driven through its public
// operations. Control ports stand in for the host's parameters, the event port for its MIDI and
// time information, the State extension for its programs.
//
// Parameter ports: the adapter remembers the host's value of each port that it last took and
// hands a port to setParameter only when the host moves it. A kit loaded inside the plug-in (a
// MIDI program change, a controller, a restored state) therefore never meets stale port values:
// the remembered values are those of the host's ports, and the state keeps them with the bank.
// What changes inside the plug-in is reported on the notify port, for the panel.
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "kits/presets.h"
#include "lv2/lv2messages.h"
#include "lv2/lv2ports.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"
#include "shared/outofmemory.h"

namespace drubel::lv2 {
namespace {

using vst2::VstInt32;
using vst2::VstIntPtr;

// Work buffers for a host that names no block length; longer blocks render in pieces anyway.
constexpr int32_t kDefaultBlockLength = 4096;
// MIDI messages handed over in one piece of a block; more are dropped.
constexpr int kMaxEvents = 512;
// Room that one notify message needs, with its event header.
constexpr uint32_t kMessageRoom = 128;

struct Urids : MessageUrids {
    LV2_URID timePosition, timeBar, timeBarBeat, timeBeat, timeBeatUnit, timeBeatsPerBar,
        timeBeatsPerMinute, timeFrame, timeSpeed, maxBlockLength, nominalBlockLength, bank,
        factoryKit;

    explicit Urids(LV2_URID_Map* m) : MessageUrids(m) {
        auto map = [m](const char* uri) { return m->map(m->handle, uri); };
        timePosition = map(LV2_TIME__Position);
        timeBar = map(LV2_TIME__bar);
        timeBarBeat = map(LV2_TIME__barBeat);
        timeBeat = map(LV2_TIME__beat);
        timeBeatUnit = map(LV2_TIME__beatUnit);
        timeBeatsPerBar = map(LV2_TIME__beatsPerBar);
        timeBeatsPerMinute = map(LV2_TIME__beatsPerMinute);
        timeFrame = map(LV2_TIME__frame);
        timeSpeed = map(LV2_TIME__speed);
        maxBlockLength = map(LV2_BUF_SIZE__maxBlockLength);
        nominalBlockLength = map(LV2_BUF_SIZE__nominalBlockLength);
        bank = map(kBankKey);
        factoryKit = map(kFactoryKitKey);
    }
};

// The bank as the state stores it: little-endian words, floats by their bits.
class BankWriter {
public:
    void word(uint32_t v) {
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    void number(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        word(bits);
    }
    void text(const char* t, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(t[i]));
    }
    std::vector<uint8_t> bytes;
};

class BankReader {
public:
    BankReader(const void* data, size_t size)
        : p(static_cast<const uint8_t*>(data)), end(p + size) {}
    bool word(uint32_t& v) {
        if (end - p < 4) return false;
        v = 0;
        for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(p[b]) << (8 * b);
        p += 4;
        return true;
    }
    bool number(float& v) {
        uint32_t bits;
        if (!word(bits)) return false;
        std::memcpy(&v, &bits, sizeof(v));
        return true;
    }
    bool text(char* t, int size) {
        if (end - p < size) return false;
        std::memcpy(t, p, size);
        t[size - 1] = '\0';
        p += size;
        return true;
    }

private:
    const uint8_t* p;
    const uint8_t* end;
};

constexpr uint32_t kBankMagic = 0x31425244;  // "DRB1"
constexpr uint32_t kBankVersion = 1;

bool numberOf(const LV2_Atom* atom, const Urids& u, double& out) {
    if (atom == nullptr) return false;
    const void* body = LV2_ATOM_BODY_CONST(atom);
    if (atom->type == u.atomFloat && atom->size >= sizeof(float)) {
        out = *static_cast<const float*>(body);
    } else if (atom->type == u.atomDouble && atom->size >= sizeof(double)) {
        out = *static_cast<const double*>(body);
    } else if (atom->type == u.atomInt && atom->size >= sizeof(int32_t)) {
        out = *static_cast<const int32_t*>(body);
    } else if (atom->type == u.atomLong && atom->size >= sizeof(int64_t)) {
        out = static_cast<double>(*static_cast<const int64_t*>(body));
    } else {
        return false;
    }
    return std::isfinite(out);  // a position of no number leaves the last one standing
}

class Instrument {
public:
    static Instrument* create(double rate, const LV2_Feature* const* features) {
        LV2_URID_Map* map = nullptr;
        const LV2_Options_Option* options = nullptr;
        for (int i = 0; features != nullptr && features[i] != nullptr; ++i) {
            if (std::strcmp(features[i]->URI, LV2_URID__map) == 0) {
                map = static_cast<LV2_URID_Map*>(features[i]->data);
            } else if (std::strcmp(features[i]->URI, LV2_OPTIONS__options) == 0) {
                options = static_cast<const LV2_Options_Option*>(features[i]->data);
            }
        }
        if (map == nullptr) return nullptr;
        try {
            std::unique_ptr<Instrument> self(new Instrument(map));
            if (!self->start(rate, options)) return nullptr;
            return self.release();
        } catch (...) {
            return nullptr;
        }
    }

    void connect(uint32_t port, void* data) {
        if (port < kNumAudioPorts) {
            outputs[port] = static_cast<float*>(data);
        } else if (port == kControlPort) {
            control = static_cast<const LV2_Atom_Sequence*>(data);
        } else if (port == kNotifyPort) {
            notify = static_cast<LV2_Atom_Sequence*>(data);
        } else if (port < kNumPorts) {
            parameterPorts[port - kFirstParameterPort] = static_cast<const float*>(data);
        }
    }

    void activate() { plugin->resume(); }

    void run(uint32_t frames);

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

private:
    explicit Instrument(LV2_URID_Map* map) : urids(map) {
        lv2_atom_forge_init(&forge, map);
        for (int i = 0; i < kNumParameters; ++i) {
            taken[i].store(parameterRecord(i).defaultValue, std::memory_order_relaxed);
        }
        time.flags = 0;
        midiList.numEvents = 0;
    }

    bool start(double rate, const LV2_Options_Option* options) {
        plugin.reset(new (std::nothrow) PercussionPlugin(&Instrument::hostCallback));
        if (!plugin || outOfMemory()) return false;
        plugin->getAeffect()->user = this;
        sampleRate = rate;
        int32_t block = kDefaultBlockLength;
        for (int i = 0; options != nullptr && options[i].key != 0; ++i) {
            const LV2_Options_Option& o = options[i];
            if (o.type != urids.atomInt || o.value == nullptr) continue;
            const int32_t v = *static_cast<const int32_t*>(o.value);
            if (v <= 0) continue;
            if (o.key == urids.maxBlockLength) block = v;
            if (o.key == urids.nominalBlockLength && block == kDefaultBlockLength) block = v;
        }
        plugin->setSampleRate(static_cast<float>(rate));
        plugin->setBlockSize(block);  // sizes the work buffers; activate silences the voices
        for (int i = 0; i < kNumParameters; ++i) reported[i] = plugin->getParameter(i);
        return !outOfMemory();
    }

    static VstIntPtr hostCallback(vst2::AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr,
                                  void*, float) {
        Instrument* self = effect != nullptr ? static_cast<Instrument*>(effect->user) : nullptr;
        switch (opcode) {
            case vst2::audioMasterVersion:
                return 2400;
            case vst2::audioMasterGetTime:
                return self != nullptr && self->time.flags != 0
                           ? reinterpret_cast<VstIntPtr>(&self->time)
                           : 0;
            case vst2::audioMasterGetCurrentProcessLevel:
                return vst2::kVstProcessLevelRealtime;
            default:
                return 0;
        }
    }

    void takePortValues();
    void took(int index, float portValue);
    void readParameterChange(const LV2_Atom_Object* object);
    void readCommand(const LV2_Atom_Object* object);
    void changedInside() {
        reportPending = true;
        namesPending = true;
    }
    void readPosition(const LV2_Atom_Object* object);
    void readPatchSet(const LV2_Atom_Object* object);
    void addMidi(const LV2_Atom_Event* event, int64_t offset);
    void sendMidi();
    void render(uint32_t from, uint32_t to);
    void report(uint32_t frames);
    bool reportParameters();
    bool reportProgram();
    bool reportStatus();
    bool openReport(LV2_Atom_Forge_Frame& frame, LV2_URID type, uint32_t room);
    bool reportNames();
    bool reportVoices();

    Urids urids;
    LV2_Atom_Forge forge;
    std::unique_ptr<PercussionPlugin> plugin;
    double sampleRate = 44100.0;

    float* outputs[kNumAudioPorts] = {};
    const LV2_Atom_Sequence* control = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    const float* parameterPorts[kNumParameters] = {};

    // The host's port values last taken; the state saves them from another thread.
    std::atomic<float> taken[kNumParameters];
    // Counts the renames on the audio thread twice each, so that a save can tell a name that was
    // being written while it copied it.
    std::atomic<uint32_t> renames{0};
    // Set by a restore that leaves the ports' values to the host: take them as they are.
    std::atomic<bool> rebasePending{false};
    // Set by a restore: every parameter and the program are reported afresh.
    std::atomic<bool> reportAll{false};
    // Audio thread only: the values last reported on the notify port (normalised).
    float reported[kNumParameters];
    bool reportPending = false;
    int reportedProgram = -1;
    char reportedName[kKitNameSize] = {};
    // The panel's other reports as last sent: the marks, each kit's names, the voices' lights.
    int reportedStatus = -1;
    bool namesPending = true;
    struct KitNameReport {
        char kit[kKitNameSize];
        char sounds[kKitSoundNamesBytes];
        bool sent;
    } reportedNames[kNumPrograms] = {};
    int32_t reportedVoices[kNumVoices] = {};
    int reportedVoiceCount = -1;
    uint32_t framesSinceVoices = 0;

    vst2::VstTimeInfo time{};  // flags 0 until the host sends a position
    double speed = 0.0;        // the transport's, from the latest position

    struct EventList {
        VstInt32 numEvents;
        VstIntPtr reserved;
        vst2::VstEvent* events[kMaxEvents];
    } midiList;
    vst2::VstMidiEvent midiEvents[kMaxEvents];
};

void Instrument::run(uint32_t frames) {
    takePortValues();
    uint32_t pieceStart = 0;
    if (control != nullptr) {
        LV2_ATOM_SEQUENCE_FOREACH(control, event) {
            const int64_t at = std::clamp<int64_t>(event->time.frames, 0, frames);
            const LV2_Atom& body = event->body;
            if (body.type == urids.midiEvent) {
                addMidi(event, at - pieceStart);
            } else if (const LV2_Atom_Object* object = urids.object(&body)) {
                if (object->body.otype == urids.timePosition) {
                    // The new position holds from its own frame on.
                    if (at > pieceStart) {
                        render(pieceStart, static_cast<uint32_t>(at));
                        pieceStart = static_cast<uint32_t>(at);
                    }
                    readPosition(object);
                } else if (object->body.otype == urids.patchSet) {
                    readPatchSet(object);
                } else if (object->body.otype == urids.patchGet) {
                    reportAll.store(true);  // a panel that opens asks for everything
                } else if (object->body.otype == urids.parameterChange) {
                    readParameterChange(object);
                } else if (object->body.otype == urids.commandMessage) {
                    readCommand(object);
                }
            }
        }
    }
    render(pieceStart, frames);
    report(frames);
}

void Instrument::takePortValues() {
    if (rebasePending.exchange(false)) {
        for (int i = 0; i < kNumParameters; ++i) {
            if (parameterPorts[i] != nullptr) {
                taken[i].store(*parameterPorts[i], std::memory_order_relaxed);
            }
        }
    }
    for (int i = 0; i < kNumParameters; ++i) {
        if (parameterPorts[i] == nullptr) continue;
        const float v = *parameterPorts[i];
        const ParamDescriptor& record = parameterRecord(i);
        // Hosts store port values with fewer digits than a float holds; a value read back from a
        // project or preset is the one taken before, not a move of the host's.
        if (!portMoved(record, taken[i].load(std::memory_order_relaxed), v)) continue;
        taken[i].store(v, std::memory_order_relaxed);
        took(i, v);
    }
}

// A value of the host's (or its panel's) applied. The host knows its own change, unless the
// plug-in holds another value than the one it was given (a compare mode drops edits, a stepped
// value is rounded): then the plug-in's value is reported.
void Instrument::took(int i, float portValue) {
    const ParamDescriptor& record = parameterRecord(i);
    const float x = normalizeParam(portValue, record);
    plugin->setParameter(i, x);
    const float now = plugin->getParameter(i);
    if (std::fabs(now - x) > kPortTolerance) {
        reported[i] = -1.0f;
        reportPending = true;
    } else {
        reported[i] = now;
    }
    const ParamAddress& a = paramAddress(i);
    if (a.group == kGroupSound && a.parameter >= kNameFirst &&
        a.parameter < kNameFirst + kNameLength) {
        namesPending = true;
    }
}

// The panel's edit to a value the host's port already holds, which the port cannot carry.
void Instrument::readParameterChange(const LV2_Atom_Object* object) {
    const LV2_Atom *index = nullptr, *value = nullptr;
    lv2_atom_object_get(object, urids.parameterIndex, &index, urids.parameterValue, &value, 0);
    double i = -1.0, v = 0.0;
    if (!numberOf(index, urids, i) || !numberOf(value, urids, v) || i < 0.0 ||
        i >= kNumParameters) {
        return;
    }
    const int n = static_cast<int>(i);
    const ParamDescriptor& record = parameterRecord(n);
    took(n, static_cast<float>(std::clamp(v, static_cast<double>(record.minimum),
                                          static_cast<double>(record.maximum))));
}

// A command of the panel's menus, run where the kit lives: here, between two blocks.
void Instrument::readCommand(const LV2_Atom_Object* object) {
    const LV2_Atom *which = nullptr, *kit = nullptr, *sound = nullptr;
    lv2_atom_object_get(object, urids.command, &which, urids.kit, &kit, urids.sound, &sound, 0);
    double c = -1.0, k = 0.0, f = 0.0;
    if (!numberOf(which, urids, c)) return;
    numberOf(kit, urids, k);
    numberOf(sound, urids, f);
    const int kitIndex = static_cast<int>(std::clamp(k, -1.0, 1000.0));
    const int soundIndex = static_cast<int>(std::clamp(f, -1.0, 1000.0));
    sendMidi();            // the notes before the command play the sounds as they were
    renames.fetch_add(1);  // a kit command may rename the kit
    if (c >= 0.0 && c < kNumPanelCommands) {
        plugin->runCommand(static_cast<PanelCommand>(static_cast<int>(c)));
    } else if (c == kLoadFactorySound) {
        plugin->loadFactorySound(plugin->selectedSoundIndex(), kitIndex, soundIndex);
    } else if (c == kLoadSoundFromKit) {
        plugin->loadSoundFromKit(kitIndex, soundIndex);
    } else if (c == kLoadFactoryKit) {
        plugin->loadFactoryKit(kitIndex);
    }
    renames.fetch_add(1);
    changedInside();
}

void Instrument::addMidi(const LV2_Atom_Event* event, int64_t offset) {
    const auto* data = static_cast<const uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
    const uint32_t size = event->body.size;
    if (size == 0 || size > 3 || data[0] < 0x80 || data[0] >= 0xF0) return;
    const int status = data[0] & 0xF0;
    if (status == 0xB0 || status == 0xE0) reportPending = true;
    if (status == 0xC0) {
        // Applied at once, in the order of the events: LV2 has no idle call to defer it to.
        sendMidi();
        if (size >= 2) plugin->setProgram(data[1] & 0x7F);
        changedInside();
        return;
    }
    if (midiList.numEvents >= kMaxEvents) return;
    vst2::VstMidiEvent& m = midiEvents[midiList.numEvents];
    m = vst2::VstMidiEvent{};
    m.type = vst2::kVstMidiType;
    m.byteSize = sizeof(m);
    m.deltaFrames = static_cast<VstInt32>(offset);
    for (uint32_t b = 0; b < size; ++b) m.midiData[b] = static_cast<char>(data[b]);
    midiList.events[midiList.numEvents++] = reinterpret_cast<vst2::VstEvent*>(&m);
}

void Instrument::sendMidi() {
    if (midiList.numEvents == 0) return;
    plugin->processEvents(reinterpret_cast<vst2::VstEvents*>(&midiList));
    midiList.numEvents = 0;
}

void Instrument::render(uint32_t from, uint32_t to) {
    sendMidi();
    if (to <= from) return;
    const uint32_t count = to - from;
    float* pieces[kNumAudioPorts];
    for (int o = 0; o < kNumAudioPorts; ++o) {
        pieces[o] = outputs[o] != nullptr ? outputs[o] + from : nullptr;
    }
    plugin->processReplacing(nullptr, pieces, static_cast<VstInt32>(count));
    if (time.flags & vst2::kVstTransportPlaying) {
        time.samplePos += count;
        time.ppqPos += count * speed * time.tempo / 60.0 / sampleRate;
        const double bar = time.timeSigNumerator * 4.0 / time.timeSigDenominator;
        if (time.ppqPos >= time.barStartPos + bar) {
            time.barStartPos += std::floor((time.ppqPos - time.barStartPos) / bar) * bar;
        }
    }
}

void Instrument::readPosition(const LV2_Atom_Object* object) {
    const LV2_Atom *bpm = nullptr, *spd = nullptr, *bar = nullptr, *barBeat = nullptr,
                   *beat = nullptr, *unit = nullptr, *perBar = nullptr, *frame = nullptr;
    lv2_atom_object_get(object, urids.timeBeatsPerMinute, &bpm, urids.timeSpeed, &spd,
                        urids.timeBar, &bar, urids.timeBarBeat, &barBeat, urids.timeBeat, &beat,
                        urids.timeBeatUnit, &unit, urids.timeBeatsPerBar, &perBar, urids.timeFrame,
                        &frame, 0);
    double v = 0.0;
    if (numberOf(bpm, urids, v) && v > 0.0) time.tempo = v;
    if (time.tempo <= 0.0) time.tempo = 120.0;
    if (numberOf(spd, urids, v)) speed = v;
    if (numberOf(unit, urids, v))
        time.timeSigDenominator = static_cast<VstInt32>(std::clamp(v, 1.0, 64.0));
    if (numberOf(perBar, urids, v))
        time.timeSigNumerator = static_cast<VstInt32>(std::clamp(v, 1.0, 64.0));
    if (time.timeSigDenominator <= 0) time.timeSigDenominator = 4;
    if (time.timeSigNumerator <= 0) time.timeSigNumerator = 4;
    const double quarters = 4.0 / time.timeSigDenominator;
    double inBar = 0.0;
    const bool haveBarBeat = numberOf(barBeat, urids, inBar);
    double barNumber = 0.0;
    const bool haveBar = numberOf(bar, urids, barNumber);
    if (numberOf(beat, urids, v)) {
        time.ppqPos = v * quarters;
    } else if (haveBar) {
        time.ppqPos = (barNumber * time.timeSigNumerator + inBar) * quarters;
    }
    if (haveBarBeat) {
        time.barStartPos = time.ppqPos - inBar * quarters;
    } else if (haveBar) {
        time.barStartPos = barNumber * time.timeSigNumerator * quarters;
    }
    if (numberOf(frame, urids, v)) time.samplePos = v;
    time.sampleRate = sampleRate;
    time.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstBarsValid |
                 vst2::kVstTimeSigValid | (speed != 0.0 ? vst2::kVstTransportPlaying : 0);
}

// Kit commands from the panel: a new kit name, or another program.
void Instrument::readPatchSet(const LV2_Atom_Object* object) {
    const LV2_Atom *property = nullptr, *value = nullptr;
    lv2_atom_object_get(object, urids.patchProperty, &property, urids.patchValue, &value, 0);
    if (property == nullptr || value == nullptr || property->type != forge.URID) return;
    const LV2_URID key = reinterpret_cast<const LV2_Atom_URID*>(property)->body;
    if (key == urids.kitName && value->type == urids.atomString) {
        char name[kKitNameSize] = {};
        const char* text = static_cast<const char*>(LV2_ATOM_BODY_CONST(value));
        const uint32_t length = std::min<uint32_t>(value->size, kKitNameSize - 1);
        std::memcpy(name, text, length);
        name[length] = '\0';
        renames.fetch_add(1);  // odd while the name is written, for a save on another thread
        plugin->setProgramName(name);
        renames.fetch_add(1);
        namesPending = true;
    } else if (double v = 0.0; key == urids.program && numberOf(value, urids, v)) {
        sendMidi();
        plugin->setProgram(static_cast<VstInt32>(v));
        changedInside();
    } else if (key == urids.solo && value->type == urids.atomBool &&
               value->size >= sizeof(int32_t)) {
        plugin->setSoloSelectedSound(*static_cast<const int32_t*>(LV2_ATOM_BODY_CONST(value)) != 0);
    }
}

// What changed inside the plug-in, for the panel, in the order of what it shows first: the
// marks, the program, the lights, the names, then the parameters; what does not fit waits for
// the next block.
void Instrument::report(uint32_t frames) {
    framesSinceVoices =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{framesSinceVoices} + frames, UINT32_MAX));
    if (notify == nullptr) return;
    const uint32_t capacity = notify->atom.size;
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notify), capacity);
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) return;
    if (reportAll.exchange(false)) {
        for (float& r : reported) r = -1.0f;
        reportedProgram = -1;
        reportedStatus = -1;
        reportedVoiceCount = -1;
        for (KitNameReport& n : reportedNames) n.sent = false;
        changedInside();
    }
    bool room = reportStatus() && reportProgram() && reportVoices();
    if (room && namesPending) {
        namesPending = !reportNames();
        room = !namesPending;
    }
    if (room && reportPending) reportPending = !reportParameters();
    lv2_atom_forge_pop(&forge, &sequence);
}

// Starts a notify message of `type` at the block's first frame, when `room` bytes are left.
bool Instrument::openReport(LV2_Atom_Forge_Frame& frame, LV2_URID type, uint32_t room) {
    if (forge.size - forge.offset < room) return false;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &frame, 0, type);
    return true;
}

bool Instrument::reportStatus() {
    const int now = (plugin->isSoundCompareActive() ? 1 : 0) |
                    (plugin->isKitCompareActive() ? 2 : 0) |
                    (plugin->isSoloSelectedSound() ? 4 : 0);
    if (now == reportedStatus) return true;
    LV2_Atom_Forge_Frame frame;
    if (!openReport(frame, urids.status, kMessageRoom)) return false;
    lv2_atom_forge_key(&forge, urids.soundCompare);
    lv2_atom_forge_bool(&forge, (now & 1) != 0);
    lv2_atom_forge_key(&forge, urids.kitCompare);
    lv2_atom_forge_bool(&forge, (now & 2) != 0);
    lv2_atom_forge_key(&forge, urids.solo);
    lv2_atom_forge_bool(&forge, (now & 4) != 0);
    lv2_atom_forge_key(&forge, urids.sampleRate);
    lv2_atom_forge_float(&forge, static_cast<float>(sampleRate));
    lv2_atom_forge_pop(&forge, &frame);
    reportedStatus = now;
    return true;
}

// The names of each kit whose kit name or sound names changed; false when there was no room.
bool Instrument::reportNames() {
    for (int k = 0; k < kNumPrograms; ++k) {
        KitNameReport now;
        std::memset(&now, 0, sizeof(now));
        plugin->getProgramNameIndexed(0, k, now.kit);
        now.kit[kKitNameSize - 1] = '\0';
        for (int s = 0; s < kNumSounds; ++s) {
            char name[kNameLength + 1];
            plugin->getKitSoundName(k, s, name);
            std::memcpy(now.sounds + s * kSoundNameBytes, name, kSoundNameBytes);
        }
        KitNameReport& last = reportedNames[k];
        if (last.sent && std::memcmp(last.kit, now.kit, sizeof(now.kit)) == 0 &&
            std::memcmp(last.sounds, now.sounds, sizeof(now.sounds)) == 0) {
            continue;
        }
        LV2_Atom_Forge_Frame frame;
        if (!openReport(frame, urids.kitNames, kMessageRoom + kKitNameSize + kKitSoundNamesBytes)) {
            return false;
        }
        lv2_atom_forge_key(&forge, urids.kit);
        lv2_atom_forge_int(&forge, k);
        lv2_atom_forge_key(&forge, urids.kitName);
        lv2_atom_forge_string(&forge, now.kit, static_cast<uint32_t>(std::strlen(now.kit)));
        lv2_atom_forge_key(&forge, urids.soundNames);
        lv2_atom_forge_atom(&forge, kKitSoundNamesBytes, urids.atomChunk);
        lv2_atom_forge_write(&forge, now.sounds, kKitSoundNamesBytes);
        lv2_atom_forge_pop(&forge, &frame);
        std::memcpy(last.kit, now.kit, sizeof(now.kit));
        std::memcpy(last.sounds, now.sounds, sizeof(now.sounds));
        last.sent = true;
    }
    return true;
}

// The voices' lights when they changed, at most kVoiceReportsPerSecond times a second.
bool Instrument::reportVoices() {
    const uint32_t period = static_cast<uint32_t>(sampleRate / kVoiceReportsPerSecond);
    if (reportedVoiceCount >= 0 && framesSinceVoices < period) return true;
    int32_t now[kNumVoices];
    const int n = std::clamp(plugin->numberOfVoicesShown(), 0, kNumVoices);
    for (int v = 0; v < n; ++v) {
        int s = 0, key = 0;
        const bool lit = plugin->voiceDisplayLevel(v) > 0.01f && plugin->voiceStart(v, s, key);
        now[v] = lit ? static_cast<int32_t>(s << 16 | (key & 0xFFFF)) : -1;
    }
    if (n == reportedVoiceCount && std::memcmp(now, reportedVoices, n * sizeof(int32_t)) == 0) {
        return true;
    }
    LV2_Atom_Forge_Frame frame;
    if (!openReport(frame, urids.voices, kMessageRoom + sizeof(now))) return false;
    lv2_atom_forge_key(&forge, urids.voiceList);
    lv2_atom_forge_vector(&forge, sizeof(int32_t), urids.atomInt, static_cast<uint32_t>(n), now);
    lv2_atom_forge_pop(&forge, &frame);
    std::memcpy(reportedVoices, now, n * sizeof(int32_t));
    reportedVoiceCount = n;
    framesSinceVoices = 0;
    return true;
}

// The program and kit name, when either changed; false when there was no room.
bool Instrument::reportProgram() {
    const int program = plugin->getProgram();
    char name[kKitNameSize];
    plugin->getProgramName(name);
    if (program == reportedProgram && std::strncmp(name, reportedName, kKitNameSize) == 0) {
        return true;
    }
    LV2_Atom_Forge_Frame frame;
    if (!openReport(frame, urids.programChange, kMessageRoom + kKitNameSize)) return false;
    lv2_atom_forge_key(&forge, urids.program);
    lv2_atom_forge_int(&forge, program);
    lv2_atom_forge_key(&forge, urids.kitName);
    lv2_atom_forge_string(&forge, name, static_cast<uint32_t>(std::strlen(name)));
    lv2_atom_forge_pop(&forge, &frame);
    reportedProgram = program;
    std::memcpy(reportedName, name, kKitNameSize);
    return true;
}

// Every parameter whose value moved inside the plug-in, in port units; true when all fitted.
bool Instrument::reportParameters() {
    for (int i = 0; i < kNumParameters; ++i) {
        const float v = plugin->getParameter(i);
        if (v == reported[i]) continue;
        LV2_Atom_Forge_Frame frame;
        if (!openReport(frame, urids.parameterChange, kMessageRoom)) return false;
        lv2_atom_forge_key(&forge, urids.parameterIndex);
        lv2_atom_forge_int(&forge, i);
        lv2_atom_forge_key(&forge, urids.parameterValue);
        lv2_atom_forge_float(&forge, denormalizeParam(v, parameterRecord(i)));
        lv2_atom_forge_pop(&forge, &frame);
        reported[i] = v;
    }
    return true;
}

LV2_State_Status Instrument::save(LV2_State_Store_Function store, LV2_State_Handle handle) {
    try {
        BankWriter w;
        w.word(kBankMagic);
        w.word(kBankVersion);
        w.word(static_cast<uint32_t>(plugin->getProgram()));
        w.word(kNumPrograms);
        for (int g = 0; g < kGlobalParams; ++g) {
            w.number(normalizeParam(plugin->globalValue(g), globalRecord(g)));
        }
        for (const auto& t : taken) w.number(t.load(std::memory_order_relaxed));
        char names[kNumPrograms][kKitNameSize];
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const uint32_t before = renames.load();
            for (int k = 0; k < kNumPrograms; ++k) {
                // Up to the end of the name only, so that the state holds no stray bytes.
                std::memset(names[k], 0, kKitNameSize);
                copyText(names[k], plugin->kit(k).name, kKitNameSize);
            }
            if ((before & 1u) == 0 && renames.load() == before) break;
            std::this_thread::yield();
        }
        for (int k = 0; k < kNumPrograms; ++k) {
            const Kit& kit = plugin->kit(k);
            w.text(names[k], kKitNameSize);
            for (int s = 0; s < kNumSounds; ++s) {
                for (int p = 0; p < kSoundParams; ++p) w.number(kit.soundValue(s, p));
            }
            for (int d = 0; d < kNumDelays; ++d) {
                for (int q = 0; q < kDelayParams; ++q) w.number(kit.delayValue(d, q));
            }
        }
        return store(handle, urids.bank, w.bytes.data(), w.bytes.size(), urids.atomChunk,
                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status Instrument::restore(LV2_State_Retrieve_Function retrieve,
                                     LV2_State_Handle handle) {
    size_t size = 0;
    uint32_t type = 0, flags = 0;
    if (const void* data = retrieve(handle, urids.factoryKit, &size, &type, &flags)) {
        const LV2_Atom header{static_cast<uint32_t>(size), type};
        std::vector<uint8_t> atom(sizeof(header) + size);
        std::memcpy(atom.data(), &header, sizeof(header));
        std::memcpy(atom.data() + sizeof(header), data, size);
        double k = -1.0;
        if (!numberOf(reinterpret_cast<const LV2_Atom*>(atom.data()), urids, k) || k < 0.0 ||
            k >= kNumFactoryKits) {
            return LV2_STATE_ERR_BAD_TYPE;
        }
        plugin->loadFactoryKit(static_cast<int>(k));
        rebasePending.store(true);
        reportAll.store(true);
        return LV2_STATE_SUCCESS;
    }
    const void* data = retrieve(handle, urids.bank, &size, &type, &flags);
    if (data == nullptr) return LV2_STATE_ERR_NO_PROPERTY;
    if (type != urids.atomChunk) return LV2_STATE_ERR_BAD_TYPE;
    BankReader r(data, size);
    uint32_t magic = 0, version = 0, program = 0, count = 0;
    if (!r.word(magic) || !r.word(version) || !r.word(program) || !r.word(count) ||
        magic != kBankMagic || version != kBankVersion || count != kNumPrograms ||
        program >= kNumPrograms) {
        return LV2_STATE_ERR_BAD_TYPE;
    }
    // Read whole before anything changes, so that a cut state changes nothing.
    struct Saved {
        float globals[kGlobalParams];
        float ports[kNumParameters];
        char names[kNumPrograms][kKitNameSize];
        float values[kNumPrograms][kNumKitParameters];
    };
    std::unique_ptr<Saved> saved(new (std::nothrow) Saved);
    if (!saved) return LV2_STATE_ERR_UNKNOWN;
    bool ok = true;
    for (float& g : saved->globals) ok = ok && r.number(g);
    for (float& p : saved->ports) ok = ok && r.number(p);
    for (int k = 0; ok && k < kNumPrograms; ++k) {
        ok = r.text(saved->names[k], kKitNameSize);
        for (float& v : saved->values[k]) ok = ok && r.number(v);
    }
    if (!ok) return LV2_STATE_ERR_BAD_TYPE;
    for (int k = 0; k < kNumPrograms; ++k) {
        plugin->setProgram(k);
        for (int i = 0; i < kNumKitParameters; ++i) plugin->setParameter(i, saved->values[k][i]);
        plugin->setProgramName(saved->names[k]);
    }
    for (int g = 0; g < kGlobalParams; ++g) {
        plugin->setParameter(globalParamIndex(g), saved->globals[g]);
    }
    plugin->setProgram(static_cast<VstInt32>(program));
    for (int i = 0; i < kNumParameters; ++i) {
        taken[i].store(saved->ports[i], std::memory_order_relaxed);
    }
    rebasePending.store(false);
    reportAll.store(true);
    return LV2_STATE_SUCCESS;
}

Instrument* self(LV2_Handle handle) {
    return static_cast<Instrument*>(handle);
}

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    return Instrument::create(rate, features);
}

void connectPort(LV2_Handle h, uint32_t port, void* data) {
    self(h)->connect(port, data);
}

void activate(LV2_Handle h) {
    self(h)->activate();
}

void run(LV2_Handle h, uint32_t frames) {
    self(h)->run(frames);
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle h) {
    delete self(h);
}

LV2_State_Status saveState(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                           uint32_t, const LV2_Feature* const*) {
    return self(h)->save(store, handle);
}

LV2_State_Status restoreState(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
    return self(h)->restore(retrieve, handle);
}

const LV2_State_Interface kStateInterface = {saveState, restoreState};

const void* extensionData(const char* uri) {
    return std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptor = {kPluginUri, instantiate, connectPort, activate,
                                    run,        deactivate,  cleanup,     extensionData};

}  // namespace
}  // namespace drubel::lv2

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &drubel::lv2::kDescriptor : nullptr;
}
