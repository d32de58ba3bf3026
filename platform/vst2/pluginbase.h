// Base class of a VST 2 plug-in: keeps the AEffect record the host holds, turns dispatcher
// opcodes into virtual operations with the interface's default behaviour, and wraps the host
// callback. Every entry from the host is guarded so that no exception reaches it.
#pragma once

#include <atomic>
#include <cstdint>

#include "vst2/aeffectx.h"

namespace vst2 {

class PluginBase {
public:
    PluginBase(HostCallback host, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~PluginBase();
    PluginBase(const PluginBase&) = delete;
    PluginBase& operator=(const PluginBase&) = delete;

    AEffect* getAeffect() { return &effect_; }
    static PluginBase* fromEffect(AEffect* effect);

    // Operations the host reaches through the dispatcher and the record's procedures.
    virtual void open() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    virtual void setParameter(VstInt32, float) {}
    virtual float getParameter(VstInt32) { return 0.0f; }
    virtual void process(float**, float**, VstInt32) {}
    virtual void processReplacing(float**, float**, VstInt32) {}
    virtual void setProgram(VstInt32 program) { curProgram.store(program); }
    virtual VstInt32 getProgram() { return curProgram.load(); }
    virtual void setProgramName(char*) {}
    virtual void getProgramName(char* text) { text[0] = '\0'; }
    virtual void getParameterLabel(VstInt32, char* text) { text[0] = '\0'; }
    virtual void getParameterDisplay(VstInt32, char* text) { text[0] = '\0'; }
    virtual void getParameterName(VstInt32, char* text) { text[0] = '\0'; }
    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(VstInt32 index) { return index >= 0 && index < numParams; }
    virtual VstInt32 getNumCategories() { return 1; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual bool copyProgram(VstInt32) { return false; }
    virtual bool getInputProperties(VstInt32, VstPinProperties*) { return false; }
    virtual bool getOutputProperties(VstInt32, VstPinProperties*) { return false; }
    virtual VstInt32 getPlugCategory();
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstInt32 canDo(char*) { return 0; }
    virtual VstInt32 getTailSize() { return 0; }
    virtual VstInt32 fxIdle() { return 0; }
    virtual VstInt32 getMidiProgramName(VstInt32, MidiProgramName*) { return 0; }
    virtual VstInt32 getCurrentMidiProgram(VstInt32, MidiProgramName*) { return -1; }
    virtual VstInt32 getMidiProgramCategory(VstInt32, void*) { return 0; }
    virtual bool hasMidiProgramsChanged(VstInt32) { return false; }
    virtual bool getMidiKeyName(VstInt32, MidiKeyName*) { return false; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    // The panel, once there is one.
    virtual bool editorGetRect(ERect**) { return false; }
    virtual bool editorOpen(void*) { return false; }
    virtual void editorClose() {}
    virtual void editorIdle() {}
    // effEditKeyDown / effEditKeyUp: character, virtual key and modifiers as the host gives
    // them; true when the editor used the key.
    virtual bool editorKeyDown(VstInt32, VstIntPtr, float) { return false; }
    virtual bool editorKeyUp(VstInt32, VstIntPtr, float) { return false; }

    // Set-up.
    void setUniqueID(VstInt32 id) { effect_.uniqueID = id; }
    void setNumInputs(VstInt32 n) { effect_.numInputs = n; }
    void setNumOutputs(VstInt32 n) { effect_.numOutputs = n; }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void hasVu(bool state) { setFlag(effFlagsHasVu, state); }
    void hasClip(bool state) { setFlag(effFlagsHasClip, state); }
    void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
    void hasEditor(bool state) { setFlag(effFlagsHasEditor, state); }

    // Calls to the host; each answers 0 (or false) when there is no host callback.
    VstInt32 getMasterVersion();
    VstTimeInfo* getTimeInfo(VstInt32 filter);
    VstInt32 getBlockSize() { return blockSize; }
    float getSampleRate() { return sampleRate; }
    bool needIdle();
    bool wantEvents(VstInt32 filter = 1);
    VstInt32 getCurrentProcessLevel();
    void setParameterAutomated(VstInt32 index, float value);
    bool beginEdit(VstInt32 index);
    bool endEdit(VstInt32 index);
    bool updateDisplay();
    // audioMasterSizeWindow: asks the host to make the editor's window this large.
    bool sizeWindow(VstInt32 width, VstInt32 height);
    bool getHostVendorString(char* text);
    bool getHostProductString(char* text);
    VstInt32 getHostVendorVersion();

protected:
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    std::atomic<VstInt32> curProgram{0};
    VstInt32 numPrograms;
    VstInt32 numParams;
    HostCallback host;

private:
    void setFlag(VstInt32 flag, bool state);
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    static VstIntPtr dispatcherProc(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                    void* ptr, float opt);
    static void processProc(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
    static void processReplacingProc(AEffect* e, float** inputs, float** outputs, VstInt32 frames);
    static void processDoubleProc(AEffect* e, double** inputs, double** outputs, VstInt32 frames);
    static void setParameterProc(AEffect* e, VstInt32 index, float value);
    static float getParameterProc(AEffect* e, VstInt32 index);

    AEffect effect_;
};

}  // namespace vst2
