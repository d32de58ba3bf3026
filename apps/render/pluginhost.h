// The renderer's side of the VST 2 interface: creates the instrument through its entry, drives
// it through the dispatcher and the record's procedures, and answers its host calls (version,
// time info from the song's tempo map, offline process level, block size, sample rate).
#pragma once

#include <string>
#include <vector>

#include "vst2/aeffectx.h"

namespace drubel::render {

class PluginHost {
public:
    static constexpr int kOutputs = 8;

    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Creates and opens an instance, sets rate and block size and resumes it.
    bool open(float sampleRate, int blockSize, std::string& error);

    vst2::AEffect* effect() const { return effect_; }
    // Loads a factory kit (0..7) into the current program; the kit commands have no VST opcode,
    // so this goes through the function that the plug-in declares for programs that link it in.
    bool loadFactoryKit(int kit);

    vst2::VstIntPtr dispatch(vst2::VstInt32 opcode, vst2::VstInt32 index = 0,
                             vst2::VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    void setParameter(int index, float value) { effect_->setParameter(effect_, index, value); }
    float getParameter(int index) { return effect_->getParameter(effect_, index); }
    std::string programName();

    // Song position of the next block, answered to the plug-in's time query.
    void setTime(double samplePos, double ppqPos, double tempo, bool transportChanged);

    struct Midi {
        int delta;
        unsigned char data[3];
    };
    void sendMidi(const std::vector<Midi>& events);
    void process(float** outputs, int frames);

    float sampleRate() const { return float(time_.sampleRate); }
    int blockSize() const { return blockSize_; }

private:
    static vst2::VstIntPtr callback(vst2::AEffect* effect, vst2::VstInt32 opcode,
                                    vst2::VstInt32 index, vst2::VstIntPtr value, void* ptr,
                                    float opt);
    vst2::VstIntPtr answer(vst2::VstInt32 opcode, void* ptr);

    vst2::AEffect* effect_ = nullptr;
    vst2::VstTimeInfo time_{};
    int blockSize_ = 512;
    std::vector<vst2::VstMidiEvent> midiEvents_;
    std::vector<char> eventList_;
};

}  // namespace drubel::render
