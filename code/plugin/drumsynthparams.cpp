// Parameter dispatch and the parameters' names, labels and value texts.
#include <cmath>
#include <cstdio>

#include "params/paramtext.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"

namespace drubel {

using vst2::VstInt32;

namespace {

bool validIndex(VstInt32 index) {
    return index >= 0 && index < kNumParameters;
}

// Host values outside 0..1 would quantise stepped parameters onto steps past their range (an
// "Output" of 1.5 indexes past the buses), so they are clamped, and NaN counts as 0.
float clampNormalized(float x) {
    if (!(x > 0.0f)) return 0.0f;
    return x < 1.0f ? x : 1.0f;
}

}  // namespace

void PercussionPlugin::setParameter(VstInt32 index, float value) {
    if (!validIndex(index) || !kits) return;
    const float x = clampNormalized(value);
    const ParamAddress& a = paramAddress(index);
    const bool comparing = kitCompareActive.load() || soundCompareActive.load();
    // While a compare mode is on, sound and delay changes are dropped; the panel still hears of
    // every call so that its controls follow the host.
    if (a.group == kGroupSound && !comparing) {
        setSoundParameter(a.slot, a.parameter, x);
    } else if (a.group == kGroupDelay && !comparing) {
        setDelayParameter(a.slot, a.parameter, x);
    } else if (a.group == kGroupGlobal) {
        setGlobalParameter(a.parameter, x);
    }
    if (panel) panel->parameterChanged(index);
}

void PercussionPlugin::setSoundParameter(int s, int p, float x) {
    Kit& k = kits[curProgram.load(std::memory_order_relaxed)];
    Sound& sound = sounds[s];
    const ParamDescriptor& record = soundRecord(p);
    if (p == kBendOffset) {
        sound.setValue(kBendOffset, denormalizeParam(x, record));
    } else if (p == kFilterOpening) {
        // Opens the stored cutoff toward the top; the kit keeps the stored cutoff, so the next
        // change of Cutoff or of the opening undoes it.
        const float c = k.soundValue(s, kCutoff);
        sound.setValue(kCutoff, denormalizeParam(c + (1.0f - c) * x, soundRecord(kCutoff)));
    } else {
        const float r = denormalizeParam(x, record);
        sound.setValue(p, r);
        k.setSoundValue(s, p, normalizeParam(r, record));
    }
    soundsToReapply.fetch_or(1u << s, std::memory_order_release);
}

void PercussionPlugin::setDelayParameter(int d, int q, float x) {
    Kit& k = kits[curProgram.load(std::memory_order_relaxed)];
    const ParamDescriptor& record = delayRecord(q);
    const float r = denormalizeParam(x, record);
    delayValues[d][q].store(r, std::memory_order_relaxed);
    k.setDelayValue(d, q, normalizeParam(r, record));
    delaysToApply.fetch_or(1u << d, std::memory_order_release);
}

void PercussionPlugin::setGlobalParameter(int g, float x) {
    const ParamDescriptor& record = globalRecord(g);
    if (g == kSelectedSound) {
        if (soundCompareActive.load()) compareSound();
        globalValues[kSelectedSound].store(std::floor(denormalizeParam(x, record) + 0.5f));
    } else {
        globalValues[g].store(denormalizeParam(x, record));
    }
}

float PercussionPlugin::getParameter(VstInt32 index) {
    if (!validIndex(index)) return 0.0f;
    const ParamAddress& a = paramAddress(index);
    switch (a.group) {
        case kGroupSound:
            return normalizeParam(sounds[a.slot].getValue(a.parameter), soundRecord(a.parameter));
        case kGroupDelay:
            return normalizeParam(delayValues[a.slot][a.parameter].load(),
                                  delayRecord(a.parameter));
        default:
            return normalizeParam(globalValues[a.parameter].load(), globalRecord(a.parameter));
    }
}

void PercussionPlugin::getParameterName(VstInt32 index, char* text) {
    if (!validIndex(index)) return;
    const ParamAddress& a = paramAddress(index);
    const ParamDescriptor& record = descriptor(a.descriptor);
    if (a.group == kGroupSound) {
        std::snprintf(text, kParamTextSize, "%s %d", record.name, a.slot + 1);
    } else {
        std::snprintf(text, kParamTextSize, "%s", record.name);
    }
}

void PercussionPlugin::getParameterLabel(VstInt32 index, char* text) {
    if (!validIndex(index)) return;
    const ParamAddress& a = paramAddress(index);
    const ParamDescriptor& record = descriptor(a.descriptor);
    if (a.group == kGroupSound) {
        std::snprintf(text, kParamTextSize, "%s %d", record.unit, a.slot + 1);
    } else {
        std::snprintf(text, kParamTextSize, "%s", record.unit);
    }
}

void PercussionPlugin::getParameterDisplay(VstInt32 index, char* text) {
    text[0] = '\0';
    if (!validIndex(index)) return;
    const ParamAddress& a = paramAddress(index);
    switch (a.group) {
        case kGroupSound:
            soundValueText(a.parameter, sounds[a.slot].getValue(a.parameter), *rateTables.load(),
                           text);
            break;
        case kGroupDelay:
            delayValueText(a.parameter, delayValues[a.slot][a.parameter].load(),
                           delayValues[a.slot][kDelaySync].load(), text);
            break;
        default:
            globalValueText(a.parameter, globalValues[a.parameter].load(), text);
            break;
    }
}

}  // namespace drubel
