// Programs and kits: the bank, program names, MIDI program changes, MIDI program and key names,
// the fill commands, and kit editing with its clipboards, compare and recall. Every change of the
// engine goes through setParameter, so the current kit, the voices and the panel follow the same
// path.
#include <cstdio>
#include <cstring>

#include "kits/presets.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"
#include "shared/getrand.h"

namespace drubel {

using vst2::VstInt32;

namespace {

bool validProgram(VstInt32 program) {
    return program >= 0 && program < kNumPrograms;
}

float randomValue() {
    return static_cast<float>(getrand()) * (1.0f / kRandMax);
}

}  // namespace

// Whole-kit rule: a kit operation first ends whichever compare mode is on.
void PercussionPlugin::endCompareForKit() {
    if (kitCompareActive.load()) {
        compareKit();
    } else if (soundCompareActive.load()) {
        compareSound();
    }
}

// One-sound rule: a sound compare only ends when the sound is the compared (selected) one.
void PercussionPlugin::endCompareForSound(int s) {
    if (kitCompareActive.load()) {
        compareKit();
    } else if (s == selectedSound() && soundCompareActive.load()) {
        compareSound();
    }
}

void PercussionPlugin::setProgram(VstInt32 program) {
    if (!validProgram(program) || !kits) return;
    endCompareForKit();
    curProgram.store(program);
    programChangePending.store(false);
    const Kit& k = kits[program];
    for (int s = 0; s < kNumSounds; ++s) {
        for (int p = 0; p < kSoundParams; ++p) {
            setParameter(soundParamIndex(s, p), k.soundValue(s, p));
        }
    }
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) {
            setParameter(delayParamIndex(d, q), k.delayValue(d, q));
        }
    }
    for (int g = 0; g < kGlobalParams; ++g) {
        setParameter(globalParamIndex(g), normalizeParam(globalValue(g), globalRecord(g)));
    }
    storeBackup();
}

void PercussionPlugin::setProgramName(char* name) {
    if (!kits) return;
    kits[curProgram.load()].setName(name);
    if (panel) panel->kitNamesChanged();
}

void PercussionPlugin::getProgramName(char* name) {
    if (!kits) {
        name[0] = '\0';
        return;
    }
    copyText(name, kits[curProgram.load()].name, kKitNameSize);
}

bool PercussionPlugin::getProgramNameIndexed(VstInt32, VstInt32 index, char* text) {
    if (kits && validProgram(index)) copyText(text, kits[index].name, kKitNameSize);
    return true;
}

bool PercussionPlugin::copyProgram(VstInt32 destination) {
    if (!validProgram(destination) || !kits) return false;
    kits[destination] = kits[curProgram.load()];
    if (panel) panel->kitNamesChanged();
    return true;
}

namespace {

void fillMidiProgram(vst2::MidiProgramName* name, const char* text) {
    copyText(name->name, text, sizeof(name->name));
    name->midiProgram = -1;
    name->midiBankMsb = -1;
    name->midiBankLsb = -1;
    name->parentCategoryIndex = -1;
}

}  // namespace

// A program index outside the bank gets an empty name.
VstInt32 PercussionPlugin::getMidiProgramName(VstInt32, vst2::MidiProgramName* name) {
    const VstInt32 program = name->thisProgramIndex;
    fillMidiProgram(name, kits && validProgram(program) ? kits[program].name : "");
    return 1;
}

VstInt32 PercussionPlugin::getCurrentMidiProgram(VstInt32, vst2::MidiProgramName* name) {
    const VstInt32 program = curProgram.load();
    fillMidiProgram(name, kits ? kits[program].name : "");
    return program;
}

bool PercussionPlugin::getMidiKeyName(VstInt32, vst2::MidiKeyName* key) {
    const VstInt32 program = key->thisProgramIndex;
    const VstInt32 note = key->thisKeyNumber;
    const bool named = kits && validProgram(program) && note >= 36 && note <= 59;
    copyText(key->keyName, named ? kits[program].soundNames[note - 36] : "", sizeof(key->keyName));
    return true;
}

bool PercussionPlugin::beginSetProgram() {
    endCompareForKit();
    return true;
}

bool PercussionPlugin::endSetProgram() {
    storeBackup();
    return true;
}

// A MIDI program change waits for the host's idle call, since a program switch sets all 2118
// parameters, more work than a block should carry; a host that renders offline has no deadline.
void PercussionPlugin::programChange(const unsigned char* data) {
    const int program = data[1] & 0x7F;
    if (getCurrentProcessLevel() == vst2::kVstProcessLevelOffline) {
        setProgram(program);
    } else {
        pendingProgram.store(program);
        programChangePending.store(true);
    }
}

VstInt32 PercussionPlugin::fxIdle() {
    if (programChangePending.exchange(false)) setProgram(pendingProgram.load());
    return 0;
}

void PercussionPlugin::initSound(int s) {
    if (s < 0 || s >= kNumSounds) return;
    endCompareForSound(s);
    for (int p = 0; p < kSoundParams; ++p) {
        const ParamDescriptor& record = soundRecord(p);
        setParameter(soundParamIndex(s, p), normalizeParam(record.defaultValue, record));
    }
}

void PercussionPlugin::initKit() {
    endCompareForKit();
    for (int i = 0; i < kNumKitParameters; ++i) {
        const ParamDescriptor& record = descriptor(paramAddress(i).descriptor);
        setParameter(i, normalizeParam(record.defaultValue, record));
    }
    char name[] = "Basic";
    setProgramName(name);
    updateDisplay();
}

void PercussionPlugin::loadFactorySound(int d, int k, int f) {
    if (d < 0 || d >= kNumSounds || k < 0 || k >= kNumFactoryKits || f < 0 || f >= kNumSounds) {
        return;
    }
    endCompareForSound(d);
    const FactoryKit& factory = factoryKit(k);
    for (int p = 0; p < kSoundParams; ++p) {
        setParameter(soundParamIndex(d, p), factory.values[soundParamIndex(f, p)]);
    }
}

void PercussionPlugin::loadFactoryKit(int k) {
    if (k < 0 || k >= kNumFactoryKits) return;
    endCompareForKit();
    const FactoryKit& factory = factoryKit(k);
    for (int i = 0; i < kNumKitParameters; ++i) setParameter(i, factory.values[i]);
    char name[kKitNameSize];
    copyText(name, factory.name, kKitNameSize);
    setProgramName(name);
    updateDisplay();
}

void PercussionPlugin::randomSound(int s) {
    if (s < 0 || s >= kNumSounds) return;
    endCompareForSound(s);
    char name[32];
    std::snprintf(name, sizeof(name), "Random Sound %d", s + 1);
    for (int p = 2; p < kNameFirst; ++p) setParameter(soundParamIndex(s, p), randomValue());
    bool ended = false;
    for (int i = 0; i < kNameLength; ++i) {
        ended = ended || name[i] == '\0';
        const float c = ended ? 0.0f : static_cast<unsigned char>(name[i]);
        setParameter(soundParamIndex(s, kNameFirst + i),
                     normalizeParam(c, soundRecord(kNameFirst + i)));
    }
}

void PercussionPlugin::randomKit() {
    endCompareForKit();
    for (int s = 0; s < kNumSounds; ++s) randomSound(s);
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) setParameter(delayParamIndex(d, q), randomValue());
    }
    char name[] = "Random Kit";
    setProgramName(name);
    updateDisplay();
}

// Stores the engine's values into the current kit and updates voices and panel.
void PercussionPlugin::rePush() {
    for (int i = 0; i < kNumKitParameters; ++i) setParameter(i, getParameter(i));
}

void PercussionPlugin::storeBackup() {
    for (int s = 0; s < kNumSounds; ++s) backupSound(s);
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) backupDelayValues[d][q] = delayValue(d, q);
    }
}

void PercussionPlugin::backupSound(int s) {
    if (s >= 0 && s < kNumSounds) backupSounds[s] = sounds[s];
}

void PercussionPlugin::swapSoundWithBackup(int s) {
    if (s < 0 || s >= kNumSounds) return;
    for (int p = 0; p < kSoundParams; ++p) {
        const float current = sounds[s].getValue(p);
        sounds[s].setValue(p, backupSounds[s].getValue(p));
        backupSounds[s].setValue(p, current);
    }
    soundsToReapply.fetch_or(1u << s, std::memory_order_release);
}

void PercussionPlugin::swapWithBackup() {
    for (int s = 0; s < kNumSounds; ++s) swapSoundWithBackup(s);
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) {
            const float current = delayValue(d, q);
            delayValues[d][q].store(backupDelayValues[d][q]);
            backupDelayValues[d][q] = current;
        }
    }
}

void PercussionPlugin::compareKit() {
    if (soundCompareActive.load()) compareSound();
    if (kitCompareActive.load()) {
        swapWithBackup();
        kitCompareActive.store(false);
        rePush();
    } else {
        swapWithBackup();
        rePush();
        kitCompareActive.store(true);
    }
}

void PercussionPlugin::compareSound() {
    if (kitCompareActive.load()) compareKit();
    soundCompareActive.store(!soundCompareActive.load());
    swapSoundWithBackup(selectedSound());
}

void PercussionPlugin::recallKit() {
    if (!kitCompareActive.load()) compareKit();
    kitCompareActive.store(false);
    storeBackup();
}

void PercussionPlugin::recallSound() {
    if (soundCompareActive.load()) {
        soundCompareActive.store(false);
        backupSound(selectedSound());
    } else {
        compareSound();
        backupSound(selectedSound());
        soundCompareActive.store(false);
    }
}

void PercussionPlugin::copyKit() {
    if (!kits) return;
    kitClipboard = kits[curProgram.load()];
    kitClipboardFull = true;
}

void PercussionPlugin::pasteKit() {
    if (!kits) return;
    if (kitClipboardFull) {
        endCompareForKit();
        kits[curProgram.load()] = kitClipboard;
    }
    setProgram(curProgram.load());
    if (kitClipboardFull) {
        updateDisplay();  // the pasted kit brings its own name
        if (panel) panel->kitNamesChanged();
    }
}

void PercussionPlugin::copySound() {
    soundClipboard = sounds[selectedSound()];
    soundClipboardFull = true;
}

void PercussionPlugin::pasteSound() {
    if (!soundClipboardFull) return;
    endCompareForKit();
    const int s = selectedSound();
    sounds[s] = soundClipboard;
    for (int p = 0; p < kFilterOpening; ++p) {
        const int i = soundParamIndex(s, p);
        setParameter(i, getParameter(i));
    }
}

void PercussionPlugin::loadSoundFromKit(int kitIndex, int f) {
    if (!kits || !validProgram(kitIndex) || f < 0 || f >= kNumSounds) return;
    endCompareForKit();
    const int s = selectedSound();
    for (int p = 0; p < kFilterOpening; ++p) {
        setParameter(soundParamIndex(s, p), kits[kitIndex].soundValue(f, p));
    }
}

void PercussionPlugin::runCommand(PanelCommand command) {
    switch (command) {
        case PanelCommand::copySound:
            return copySound();
        case PanelCommand::pasteSound:
            return pasteSound();
        case PanelCommand::compareSound:
            return compareSound();
        case PanelCommand::recallSound:
            return recallSound();
        case PanelCommand::copyKit:
            return copyKit();
        case PanelCommand::pasteKit:
            return pasteKit();
        case PanelCommand::compareKit:
            return compareKit();
        case PanelCommand::recallKit:
            return recallKit();
        case PanelCommand::initSound:
            return initSound(selectedSound());
        case PanelCommand::randomSound:
            return randomSound(selectedSound());
        case PanelCommand::initKit:
            return initKit();
        case PanelCommand::randomKit:
            return randomKit();
    }
}

void PercussionPlugin::getKitSoundName(int kitIndex, int f, char* text) {
    text[0] = '\0';
    if (!kits || !validProgram(kitIndex) || f < 0 || f >= kNumSounds) return;
    for (int i = 0; i < kNameLength; ++i) {
        const int row = kNameFirst + i;
        text[i] = static_cast<char>(static_cast<int>(
            denormalizeParam(kits[kitIndex].soundValue(f, row), soundRecord(row))));
    }
    text[kNameLength] = '\0';
}

}  // namespace drubel
