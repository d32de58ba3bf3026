#include "vst2/pluginbase.h"

#include <cstring>

namespace vst2 {

namespace {

// What we write into host buffers: each operation fills a generous local buffer, and only the
// interface's limit for that text (minus the terminating zero) reaches the host.
constexpr int kScratchSize = 256;
constexpr int kParamTextLimit = 32;
constexpr int kProgramNameLimit = kVstMaxProgNameLen;
constexpr int kEffectNameLimit = kVstMaxEffectNameLen;
constexpr int kVendorLimit = kVstMaxVendorStrLen;

struct Scratch {
    char text[kScratchSize] = {};
};

void copyOut(char* destination, const Scratch& scratch, int limit) {
    int n = 0;
    while (n < limit - 1 && scratch.text[n] != '\0') ++n;
    std::memcpy(destination, scratch.text, n);
    destination[n] = '\0';
}

// A text the host hands in: read at most `limit` bytes of it.
Scratch copyIn(const char* source, int limit) {
    Scratch s;
    if (source == nullptr) return s;
    int n = 0;
    while (n < limit && n < kScratchSize - 1 && source[n] != '\0') ++n;
    std::memcpy(s.text, source, n);
    return s;
}

}  // namespace

PluginBase::PluginBase(HostCallback hostCallback, VstInt32 programs, VstInt32 params)
    : numPrograms(programs), numParams(params), host(hostCallback) {
    std::memset(&effect_, 0, sizeof(effect_));
    effect_.magic = kEffectMagic;
    effect_.dispatcher = &PluginBase::dispatcherProc;
    effect_.process = &PluginBase::processProc;
    effect_.setParameter = &PluginBase::setParameterProc;
    effect_.getParameter = &PluginBase::getParameterProc;
    effect_.processReplacing = &PluginBase::processReplacingProc;
    effect_.processDoubleReplacing = &PluginBase::processDoubleProc;
    effect_.numPrograms = programs;
    effect_.numParams = params;
    effect_.numInputs = 1;
    effect_.numOutputs = 2;
    effect_.ioRatio = 1.0f;
    effect_.object = this;
    effect_.uniqueID = 0;
    effect_.version = 1;
}

PluginBase::~PluginBase() = default;

PluginBase* PluginBase::fromEffect(AEffect* effect) {
    return effect != nullptr ? static_cast<PluginBase*>(effect->object) : nullptr;
}

void PluginBase::setFlag(VstInt32 flag, bool state) {
    if (state) {
        effect_.flags |= flag;
    } else {
        effect_.flags &= ~flag;
    }
}

VstInt32 PluginBase::getPlugCategory() {
    return (effect_.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstIntPtr PluginBase::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    return host != nullptr ? host(&effect_, opcode, index, value, ptr, opt) : 0;
}

VstInt32 PluginBase::getMasterVersion() {
    const VstIntPtr v = callHost(audioMasterVersion);
    return v != 0 ? static_cast<VstInt32>(v) : 1;
}

VstTimeInfo* PluginBase::getTimeInfo(VstInt32 filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool PluginBase::needIdle() {
    return callHost(audioMasterNeedIdle) != 0;
}

bool PluginBase::wantEvents(VstInt32 filter) {
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

VstInt32 PluginBase::getCurrentProcessLevel() {
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

void PluginBase::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

bool PluginBase::beginEdit(VstInt32 index) {
    return callHost(audioMasterBeginEdit, index) != 0;
}
bool PluginBase::endEdit(VstInt32 index) {
    return callHost(audioMasterEndEdit, index) != 0;
}
bool PluginBase::sizeWindow(VstInt32 width, VstInt32 height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool PluginBase::updateDisplay() {
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool PluginBase::getHostVendorString(char* text) {
    Scratch s;
    if (callHost(audioMasterGetVendorString, 0, 0, s.text) == 0) return false;
    copyOut(text, s, kVendorLimit);
    return true;
}

bool PluginBase::getHostProductString(char* text) {
    Scratch s;
    if (callHost(audioMasterGetProductString, 0, 0, s.text) == 0) return false;
    copyOut(text, s, kVendorLimit);
    return true;
}

VstInt32 PluginBase::getHostVendorVersion() {
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstIntPtr PluginBase::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
    char* const text = static_cast<char*>(ptr);
    Scratch s;
    switch (opcode) {
        case effOpen:
            open();
            return 0;
        case effSetProgram:
            if (value >= INT32_MIN && value <= INT32_MAX) setProgram(static_cast<VstInt32>(value));
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text == nullptr) return 0;
            s = copyIn(text, kProgramNameLimit);
            setProgramName(s.text);
            return 0;
        case effGetProgramName:
            if (text == nullptr) return 0;
            getProgramName(s.text);
            copyOut(text, s, kProgramNameLimit);
            return 0;
        case effGetParamLabel:
        case effGetParamDisplay:
        case effGetParamName:
            if (text == nullptr) return 0;
            // Outside the table a name or label query leaves the host's text as it was.
            if (opcode != effGetParamDisplay && (index < 0 || index >= numParams)) return 0;
            if (opcode == effGetParamLabel) getParameterLabel(index, s.text);
            if (opcode == effGetParamDisplay) getParameterDisplay(index, s.text);
            if (opcode == effGetParamName) getParameterName(index, s.text);
            copyOut(text, s, kParamTextLimit);
            return 0;
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(value > INT32_MAX ? INT32_MAX
                         : value < 0       ? 0
                                           : static_cast<VstInt32>(value));
            return 0;
        case effMainsChanged:
            if (value != 0) {
                resume();
            } else {
                suspend();
            }
            return 0;
        case effEditGetRect:
            return ptr != nullptr && editorGetRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        case effEditOpen:
            return editorOpen(ptr) ? 1 : 0;
        case effEditClose:
            editorClose();
            return 0;
        case effEditIdle:
            editorIdle();
            return 0;
        case effEditKeyDown:
            return editorKeyDown(index, value, opt) ? 1 : 0;
        case effEditKeyUp:
            return editorKeyUp(index, value, opt) ? 1 : 0;
        case effSetEditKnobMode:  // the panel's knobs always drag linearly
            return (effect_.flags & effFlagsHasEditor) ? 1 : 0;
        case effProcessEvents:
            return processEvents(static_cast<VstEvents*>(ptr));
        case effCanBeAutomated:
            return canParameterBeAutomated(index) ? 1 : 0;
        case effGetNumProgramCategories:
            return getNumCategories();
        case effGetProgramNameIndexed: {
            if (text == nullptr) return 0;
            const VstInt32 category = static_cast<VstInt32>(value);
            const bool done = getProgramNameIndexed(category, index, s.text);
            // A name of a program outside the bank leaves the host's text as it was.
            if (index >= 0 && index < numPrograms) copyOut(text, s, kProgramNameLimit);
            return done ? 1 : 0;
        }
        case effCopyProgram:
            return copyProgram(index) ? 1 : 0;
        case effGetInputProperties:
        case effGetOutputProperties: {
            if (ptr == nullptr) return 0;
            VstPinProperties pin{};
            const bool done = opcode == effGetInputProperties ? getInputProperties(index, &pin)
                                                              : getOutputProperties(index, &pin);
            if (done) {
                pin.label[sizeof(pin.label) - 1] = '\0';
                pin.shortLabel[sizeof(pin.shortLabel) - 1] = '\0';
                std::memcpy(ptr, &pin, sizeof(pin));
            }
            return done ? 1 : 0;
        }
        case effGetPlugCategory:
            return getPlugCategory();
        case effGetEffectName:
        case effGetVendorString:
        case effGetProductString: {
            if (text == nullptr) return 0;
            bool done = false;
            if (opcode == effGetEffectName) done = getEffectName(s.text);
            if (opcode == effGetVendorString) done = getVendorString(s.text);
            if (opcode == effGetProductString) done = getProductString(s.text);
            if (done)
                copyOut(text, s, opcode == effGetEffectName ? kEffectNameLimit : kVendorLimit);
            return done ? 1 : 0;
        }
        case effGetVendorVersion:
            return getVendorVersion();
        case effCanDo:
            if (text == nullptr) return 0;
            s = copyIn(text, kScratchSize - 1);
            return canDo(s.text);
        case effGetTailSize:
            return getTailSize();
        case effIdle:
            return fxIdle();
        case effGetVstVersion:
            return kVstVersion;
        case effGetMidiProgramName:
            return ptr != nullptr ? getMidiProgramName(index, static_cast<MidiProgramName*>(ptr))
                                  : 0;
        case effGetCurrentMidiProgram:
            return ptr != nullptr ? getCurrentMidiProgram(index, static_cast<MidiProgramName*>(ptr))
                                  : -1;
        case effGetMidiProgramCategory:
            return ptr != nullptr ? getMidiProgramCategory(index, ptr) : 0;
        case effHasMidiProgramsChanged:
            return hasMidiProgramsChanged(index) ? 1 : 0;
        case effGetMidiKeyName:
            return ptr != nullptr && getMidiKeyName(index, static_cast<MidiKeyName*>(ptr)) ? 1 : 0;
        case effBeginSetProgram:
            return beginSetProgram() ? 1 : 0;
        case effEndSetProgram:
            return endSetProgram() ? 1 : 0;
        default:  // chunks, string to parameter, key events, vendor specific, start/stop
            return 0;
    }
}

VstIntPtr PluginBase::dispatcherProc(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                     void* ptr, float opt) {
    PluginBase* plugin = fromEffect(e);
    if (plugin == nullptr) return 0;
    try {
        if (opcode == effClose) {
            e->object = nullptr;
            delete plugin;
            return 0;
        }
        return plugin->dispatch(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

void PluginBase::processProc(AEffect* e, float** inputs, float** outputs, VstInt32 frames) {
    PluginBase* plugin = fromEffect(e);
    if (plugin == nullptr) return;
    try {
        plugin->process(inputs, outputs, frames);
    } catch (...) {}
}

void PluginBase::processReplacingProc(AEffect* e, float** inputs, float** outputs,
                                      VstInt32 frames) {
    PluginBase* plugin = fromEffect(e);
    if (plugin == nullptr) return;
    try {
        plugin->processReplacing(inputs, outputs, frames);
    } catch (...) {}
}

// Double precision is not announced; a host that calls it anyway gets silence.
void PluginBase::processDoubleProc(AEffect* e, double**, double** outputs, VstInt32 frames) {
    if (e == nullptr || outputs == nullptr || frames <= 0) return;
    for (VstInt32 o = 0; o < e->numOutputs; ++o) {
        if (outputs[o] != nullptr) std::memset(outputs[o], 0, sizeof(double) * frames);
    }
}

void PluginBase::setParameterProc(AEffect* e, VstInt32 index, float value) {
    PluginBase* plugin = fromEffect(e);
    if (plugin == nullptr) return;
    try {
        plugin->setParameter(index, value);
    } catch (...) {}
}

float PluginBase::getParameterProc(AEffect* e, VstInt32 index) {
    PluginBase* plugin = fromEffect(e);
    if (plugin == nullptr) return 0.0f;
    try {
        return plugin->getParameter(index);
    } catch (...) {
        return 0.0f;
    }
}

}  // namespace vst2
