#include "pluginhost.h"

#include <cstring>

#include "dsp/newosc.h"
#include "plugin/drumsynth.h"
#include "shared/getrand.h"

namespace drubel::render {

namespace {

// The instance calls back while it is being built, before the record's user field can point
// at its host; hosts are made one at a time, so this names the host being opened.
PluginHost* hostBeingOpened = nullptr;

void copyText(void* ptr, const char* text, size_t room) {
    if (ptr == nullptr) return;
    std::strncpy(static_cast<char*>(ptr), text, room - 1);
    static_cast<char*>(ptr)[room - 1] = '\0';
}

}  // namespace

PluginHost::~PluginHost() {
    if (effect_ != nullptr) {
        dispatch(vst2::effMainsChanged, 0, 0);
        dispatch(vst2::effClose);
    }
}

bool PluginHost::open(float sampleRate, int blockSize, std::string& error) {
    time_ = vst2::VstTimeInfo{};
    time_.sampleRate = sampleRate;
    time_.tempo = 120.0;
    time_.timeSigNumerator = 4;
    time_.timeSigDenominator = 4;
    blockSize_ = blockSize;
    // Every render starts from the random state of a fresh process, so a song renders to the
    // same file whether it is the first render in the process or not.
    Oscillator::restartSeedCursor();
    seedRandom(1);
    hostBeingOpened = this;
    effect_ = PercussionPlugin::create(&PluginHost::callback);
    hostBeingOpened = nullptr;
    if (effect_ == nullptr || effect_->magic != vst2::kEffectMagic) {
        effect_ = nullptr;
        error = "the instrument refused to start";
        return false;
    }
    effect_->user = this;
    dispatch(vst2::effOpen);
    dispatch(vst2::effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(vst2::effSetBlockSize, 0, blockSize);
    dispatch(vst2::effMainsChanged, 0, 1);
    dispatch(vst2::effStartProcess);
    return true;
}

bool PluginHost::loadFactoryKit(int kit) {
    return drubel::loadFactoryKit(effect_, kit);
}

vst2::VstIntPtr PluginHost::dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index,
                                     vst2::VstIntPtr value, void* ptr, float opt) {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginHost::programName() {
    char name[256] = {};
    dispatch(vst2::effGetProgramName, 0, 0, name);
    return name;
}

void PluginHost::setTime(double samplePos, double ppqPos, double tempo, bool transportChanged) {
    time_.samplePos = samplePos;
    time_.ppqPos = ppqPos;
    time_.tempo = tempo;
    time_.barStartPos = 4.0 * static_cast<long long>(ppqPos / 4.0);
    time_.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying |
                  vst2::kVstBarsValid | vst2::kVstTimeSigValid |
                  (transportChanged ? vst2::kVstTransportChanged : 0);
}

void PluginHost::sendMidi(const std::vector<Midi>& events) {
    if (events.empty()) return;
    midiEvents_.assign(events.size(), vst2::VstMidiEvent{});
    eventList_.assign(sizeof(vst2::VstEvents) + events.size() * sizeof(vst2::VstEvent*), 0);
    auto* list = reinterpret_cast<vst2::VstEvents*>(eventList_.data());
    list->numEvents = static_cast<vst2::VstInt32>(events.size());
    vst2::VstEvent** slots = list->events;  // the list runs past its two declared entries
    for (size_t i = 0; i < events.size(); ++i) {
        vst2::VstMidiEvent& e = midiEvents_[i];
        e.type = vst2::kVstMidiType;
        e.byteSize = sizeof(e);
        e.deltaFrames = events[i].delta;
        for (int b = 0; b < 3; ++b) e.midiData[b] = static_cast<char>(events[i].data[b]);
        slots[i] = reinterpret_cast<vst2::VstEvent*>(&e);
    }
    dispatch(vst2::effProcessEvents, 0, 0, list);
}

void PluginHost::process(float** outputs, int frames) {
    effect_->processReplacing(effect_, nullptr, outputs, frames);
}

vst2::VstIntPtr PluginHost::callback(vst2::AEffect* effect, vst2::VstInt32 opcode, vst2::VstInt32,
                                     vst2::VstIntPtr, void* ptr, float) {
    PluginHost* host = effect != nullptr && effect->user != nullptr
                           ? static_cast<PluginHost*>(effect->user)
                           : hostBeingOpened;
    if (opcode == vst2::audioMasterVersion) return vst2::kVstVersion;
    return host != nullptr ? host->answer(opcode, ptr) : 0;
}

vst2::VstIntPtr PluginHost::answer(vst2::VstInt32 opcode, void* ptr) {
    switch (opcode) {
        case vst2::audioMasterGetTime:
            return reinterpret_cast<vst2::VstIntPtr>(&time_);
        case vst2::audioMasterGetCurrentProcessLevel:
            return vst2::kVstProcessLevelOffline;
        case vst2::audioMasterGetSampleRate:
            return static_cast<vst2::VstIntPtr>(time_.sampleRate);
        case vst2::audioMasterGetBlockSize:
            return blockSize_;
        case vst2::audioMasterGetVendorString:
            copyText(ptr, "Drubel", vst2::kVstMaxVendorStrLen);
            return 1;
        case vst2::audioMasterGetProductString:
            copyText(ptr, "drubel-render", vst2::kVstMaxProductStrLen);
            return 1;
        case vst2::audioMasterGetVendorVersion:
            return 1;
        case vst2::audioMasterCanDo:
            return ptr != nullptr &&
                           (std::strcmp(static_cast<char*>(ptr), "sendVstTimeInfo") == 0 ||
                            std::strcmp(static_cast<char*>(ptr), "sendVstEvents") == 0 ||
                            std::strcmp(static_cast<char*>(ptr), "sendVstMidiEvent") == 0 ||
                            std::strcmp(static_cast<char*>(ptr), "offline") == 0)
                       ? 1
                       : -1;
        case vst2::audioMasterWantMidi:
        case vst2::audioMasterNeedIdle:
        case vst2::audioMasterUpdateDisplay:
            return 1;
        default:
            return 0;
    }
}

}  // namespace drubel::render
