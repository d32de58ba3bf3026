// A small VST 2 host for tests: loads the built plug-in with dlopen and drives it only through
// the binary interface (entry point, dispatcher, processReplacing, host callback).
#pragma once

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vst2/aeffectx.h"

namespace drubel::test {

using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;

class TestHost {
public:
    static constexpr int kOutputs = 8;

    // Answers the host queries the plug-in makes; tests change these fields.
    VstIntPtr versionAnswer = 2400;
    VstInt32 processLevel = vst2::kVstProcessLevelRealtime;
    bool giveTimeInfo = true;
    vst2::VstTimeInfo timeInfo{};
    std::vector<std::pair<VstInt32, float>> automated;
    int updateDisplayCalls = 0;
    int needIdleCalls = 0;
    int wantMidiCalls = 0;

    TestHost() {
        timeInfo.sampleRate = 44100.0;
        timeInfo.tempo = 120.0;
        timeInfo.flags = vst2::kVstTempoValid | vst2::kVstPpqPosValid;
    }
    ~TestHost() { close(); }
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    static void* library() {
        static void* handle = dlopen(DRUBEL_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        return handle;
    }

    using Entry = AEffect* (*)(vst2::HostCallback);
    static Entry entry(const char* name) { return reinterpret_cast<Entry>(dlsym(library(), name)); }

    // The plug-in library to load from, when not the one that library() opens.
    void* libraryHandle = nullptr;

    // Creates an instance through VSTPluginMain and sends effOpen; null if refused.
    AEffect* load(const char* entryName = "VSTPluginMain") {
        current() = this;
        Entry e = libraryHandle != nullptr
                      ? reinterpret_cast<Entry>(dlsym(libraryHandle, entryName))
                      : entry(entryName);
        effect = e != nullptr ? e(&TestHost::callback) : nullptr;
        current() = nullptr;
        if (effect != nullptr) {
            effect->user = this;
            dispatch(vst2::effOpen);
        }
        return effect;
    }

    // Sample rate, block size and resume, as hosts do before processing.
    void start(float rate = 44100.0f, VstInt32 block = 256) {
        timeInfo.sampleRate = rate;
        dispatch(vst2::effSetSampleRate, 0, 0, nullptr, rate);
        dispatch(vst2::effSetBlockSize, 0, block);
        dispatch(vst2::effMainsChanged, 0, 1);
    }

    void close() {
        if (effect != nullptr) {
            dispatch(vst2::effClose);
            effect = nullptr;
        }
    }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    void setParameter(VstInt32 index, float value) { effect->setParameter(effect, index, value); }
    float getParameter(VstInt32 index) { return effect->getParameter(effect, index); }

    std::string text(VstInt32 opcode, VstInt32 index) {
        char buffer[256];
        std::memset(buffer, 0, sizeof(buffer));
        dispatch(opcode, index, 0, buffer);
        return buffer;
    }
    std::string name(VstInt32 index) { return text(vst2::effGetParamName, index); }
    std::string label(VstInt32 index) { return text(vst2::effGetParamLabel, index); }
    std::string display(VstInt32 index) { return text(vst2::effGetParamDisplay, index); }
    std::string programName() { return text(vst2::effGetProgramName, 0); }

    // Renders `frames` samples with processReplacing into the output vectors.
    void render(VstInt32 frames) {
        for (auto& o : outputs) o.assign(frames, 0.0f);
        float* pointers[kOutputs];
        for (int i = 0; i < kOutputs; ++i) pointers[i] = outputs[i].data();
        effect->processReplacing(effect, nullptr, pointers, frames);
        timeInfo.samplePos += frames;
        timeInfo.ppqPos += frames * timeInfo.tempo / 60.0 / timeInfo.sampleRate;
    }

    // Sends MIDI messages (status, data 1, data 2, delta frames) in one processEvents call.
    struct Midi {
        unsigned char status, data1, data2;
        VstInt32 delta;
    };
    VstIntPtr sendMidi(const std::vector<Midi>& messages) {
        std::vector<vst2::VstMidiEvent> events(messages.size());
        std::vector<char> block(sizeof(vst2::VstEvents) + messages.size() * sizeof(void*));
        auto* list = reinterpret_cast<vst2::VstEvents*>(block.data());
        list->numEvents = static_cast<VstInt32>(messages.size());
        for (size_t i = 0; i < messages.size(); ++i) {
            vst2::VstMidiEvent& e = events[i];
            std::memset(&e, 0, sizeof(e));
            e.type = vst2::kVstMidiType;
            e.byteSize = sizeof(e);
            e.deltaFrames = messages[i].delta;
            e.midiData[0] = static_cast<char>(messages[i].status);
            e.midiData[1] = static_cast<char>(messages[i].data1);
            e.midiData[2] = static_cast<char>(messages[i].data2);
            vst2::VstEvent** slots = list->events;  // past its two declared entries
            slots[i] = reinterpret_cast<vst2::VstEvent*>(&e);
        }
        return dispatch(vst2::effProcessEvents, 0, 0, list);
    }

    AEffect* effect = nullptr;
    std::array<std::vector<float>, kOutputs> outputs;

private:
    static TestHost*& current() {
        static TestHost* host = nullptr;
        return host;
    }

    static VstIntPtr callback(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt) {
        TestHost* host =
            e != nullptr && e->user != nullptr ? static_cast<TestHost*>(e->user) : current();
        return host != nullptr ? host->answer(opcode, index, value, ptr, opt) : 0;
    }

    VstIntPtr answer(VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr, float opt) {
        switch (opcode) {
            case vst2::audioMasterVersion:
                return versionAnswer;
            case vst2::audioMasterAutomate:
                automated.emplace_back(index, opt);
                return 0;
            case vst2::audioMasterGetTime:
                return giveTimeInfo ? reinterpret_cast<VstIntPtr>(&timeInfo) : 0;
            case vst2::audioMasterGetCurrentProcessLevel:
                return processLevel;
            case vst2::audioMasterUpdateDisplay:
                ++updateDisplayCalls;
                return 1;
            case vst2::audioMasterNeedIdle:
                ++needIdleCalls;
                return 1;
            case vst2::audioMasterWantMidi:
                ++wantMidiCalls;
                return 1;
            case vst2::audioMasterGetSampleRate:
                return static_cast<VstIntPtr>(timeInfo.sampleRate);
            case vst2::audioMasterGetVendorString:
                std::strcpy(static_cast<char*>(ptr), "Drubel Tests");
                return 1;
            case vst2::audioMasterGetProductString:
                std::strcpy(static_cast<char*>(ptr), "Test Host");
                return 1;
            case vst2::audioMasterGetVendorVersion:
                return 7;
            default:
                return 0;
        }
    }
};

}  // namespace drubel::test
