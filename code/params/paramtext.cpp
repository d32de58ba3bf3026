#include "params/paramtext.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "dsp/adenvelope.h"
#include "dsp/amp.h"
#include "dsp/dsp.h"
#include "params/names.h"
#include "params/parameters.h"
#include "params/synctables.h"

namespace drubel {

namespace {

// Checked by the compiler against its arguments like printf.
__attribute__((format(printf, 2, 3))) void put(char* text, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kParamTextSize, format, args);
    va_end(args);
}

void putName(char* text, const char* const* names, int count, float v) {
    const double k = std::trunc(static_cast<double>(v));
    put(text, "%s", k >= 0 && k < count ? names[static_cast<int>(k)] : "");
}

void putStep(char* text, const SyncStep* steps, int count, float v) {
    const double k = std::trunc(static_cast<double>(v));
    put(text, "%s", k >= 0 && k < count ? steps[static_cast<int>(k)].name : "");
}

// Interpolated table value at x (0..limit), guarded at both ends.
double lookup(const float* table, double x, int limit) {
    if (!(x >= 0.0)) x = 0.0;
    if (x > limit) x = limit;
    const int i = static_cast<int>(x);
    const double f = x - i;
    return (1.0 - f) * table[i] + f * table[i + 1];
}

void depthText(float v, char* text) {
    const double amount = 100.0 * signedFourth(v);
    put(text, " %s", formatNumber(static_cast<float>(amount)).c_str());
}

void shapeText(float v, char* text) {
    const double x = AdEnvelope::curvature(v);
    if (x < 1.0) {
        put(text, "%3.0f%% Exp", 100.0 - 100.0 * x);
    } else if (x == 1.0) {
        put(text, "Linear");
    } else if (x <= 2.0) {
        put(text, "%3.0f%% Inv", 100.0 * x - 100.0);
    } else {
        put(text, "%3.0f%% Cos", 100.0 * x - 200.0);
    }
}

void numberText(double v, char* text) {
    put(text, "%s", formatNumber(static_cast<float>(v)).c_str());
}

}  // namespace

NumberText formatNumber(float value) {
    NumberText result;
    const double m = std::fabs(std::trunc(static_cast<double>(value) * 10000.0));
    const char* format = m == 0.0       ? nullptr
                         : m < 10000.0  ? "%1.3f"
                         : m < 100000.0 ? "%1.2f"
                                        : "%1.1f";
    if (format == nullptr) {
        put(result.text, "0.0");
    } else {
        put(result.text, format, static_cast<double>(value));
    }
    return result;
}

void noteNameText(float value, char* text) {
    const double x = 256.0 * value;
    const int n = static_cast<int>(x);
    const int octave = static_cast<int>(x / 12.0) - 11;
    put(text, "%s%d", kNoteNames[((n % 12) + 12) % 12], octave);
}

void soundValueText(int row, float v, const SampleRateTables& tables, char* text) {
    switch (row) {
        case kOsc1Shape:
        case kOsc2Shape:
            return putName(text, kShapeNames, 9, v);
        case kOsc1Pitch:
        case kOsc2Pitch:
            return numberText(lookup(tables.pitchIncrement, 256.0 * v, 256) * tables.sampleRate,
                              text);
        case kOsc1PitchEnv:
        case kOsc1PitchEnvVel:
        case kOsc1Fm:
        case kOsc1FmEnv:
        case kOsc1FmEnvVel:
        case kOsc2PitchEnv:
        case kOsc2PitchEnvVel:
        case kFilterEnv:
        case kFilterEnvVel:
        case kFilterModDepth:
            return depthText(v, text);
        case kOsc1PitchEnvSelect:
        case kOsc1FmEnvSelect:
        case kOsc2PitchEnvSelect:
        case kOsc2LevelEnvSelect:
        case kFilterEnvSelect:
            return put(text, "%1.0f", v + 1.0);
        case kCrackSpeed:
            return numberText(std::pow(5000.0, v), text);
        case kCrackLength:
            return v < 50.0f ? put(text, "% 3.0f ", v + 1.0) : put(text, "%s ", "oo");
        case kOsc1Level:
        case kRingModLevel:
        case kOsc2Level:
        case kOsc2LevelEnv:
        case kOsc2LevelEnvVel:
        case kCrackLevel:
        case kResonance:
        case kAmpVelocity:
            return numberText(100.0 * v, text);
        case kFilterType:
            return putName(text, kFilterTypeNames, 6, v);
        case kCutoff:
            return numberText(lookup(tables.filterFrequency, 128.0 * v, 128), text);
        case kDrive:
            return v <= 0.0f ? put(text, "-%s", "oo")
                             : numberText(20.0 * std::log10(500.0 * std::pow(v, 5.0) + 1.0), text);
        case kFilterModSync:
            return putStep(text, kFilterModSyncTable, kFilterModSyncSteps, v);
        case kFilterModSpeed:
            return v > 0.0f ? numberText(0.01 * std::pow(100000.0, v), text)
                            : put(text, "Sample&Hold");
        case kOutput: {
            const double k = std::trunc(static_cast<double>(v));
            return put(text, "%s",
                       k >= 0 && k < kNumRoutes ? kOutputRoutes[static_cast<int>(k)].name : "");
        }
        case kAmpVolume:
            return v <= 0.0f ? put(text, "-%s", "oo") : numberText(20.0 * std::log10(v), text);
        case kPan:
            if (v == 0.5f) return put(text, "Center");
            return v < 0.5f ? put(text, "L% 3.1f%%", 100.0 - 100.0 * v)
                            : put(text, "R% 3.1f%%", 100.0 * v);
        case kDelayMix:
            return put(text, "%3.1f:% 3.1f", 100.0 - 100.0 * v, 100.0 * v);
        case kXorGroup:
            return v == 0.0f ? put(text, "Off") : put(text, "%1.0f", static_cast<double>(v));
        case kEnv1Attack:
        case kEnv2Attack:
            return v == 0.0f ? put(text, "0") : numberText(0.0001 * std::pow(80000.0, v), text);
        case kEnv1Decay:
        case kEnv2Decay:
            return numberText(0.001 * std::pow(16000.0, v), text);
        case kEnv1Shape:
        case kEnv2Shape:
            return shapeText(v, text);
        case kEnv1Release:
        case kEnv2Release:
            return v == 0.0f ? put(text, "ignored")
                             : put(text, "%ss",
                                   formatNumber(static_cast<float>(0.001 * std::pow(16000.0, v)))
                                       .c_str());
        default:
            return numberText(v, text);
    }
}

void delayValueText(int row, float v, float syncValue, char* text) {
    switch (row) {
        case kDelayTime: {
            const double t = static_cast<double>(v) * v;
            return syncValue > 0.0f
                       ? put(text, "%2.0f/96", std::floor(192.0 * t))
                       : put(text, "%sms", formatNumber(static_cast<float>(2000.0 * t)).c_str());
        }
        case kDelaySync:
            return putStep(text, kDelaySyncTable, kDelaySyncSteps, v);
        case kDelayFeedback:
        case kDelayModDepth:
            return numberText(100.0 * v, text);
        case kDelaySpread:
            return v < 0.0f ? put(text, "R% 3.1f", 100.0 * (v + 1.0))
                            : put(text, "L% 3.1f", 100.0 * (1.0 - v));
        case kDelayModSpeed:
            return numberText(0.01 * std::pow(1000.0, v), text);
        case kDelayLoCut:
            return numberText(1.0 - std::pow(25.0, v), text);
        case kDelayHiCut:
            return numberText(1.0 - std::pow(25.0, 1.0 - v), text);
        default:
            return numberText(v, text);
    }
}

void globalValueText(int row, float v, char* text) {
    switch (row) {
        case kNumberOfVoices:
            return put(text, "%d", static_cast<int>(std::trunc(static_cast<double>(v))));
        case kSelectedSound:
            return put(text, "%2.0f", v + 1.0);
        default:
            return put(text, "%.3f", static_cast<double>(v));
    }
}

}  // namespace drubel
