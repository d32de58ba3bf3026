// The static parameter table: one record per sound, delay and global parameter, the numbering
// of the 2118 host parameters, and the address of every host index.
#pragma once

#include <cstdint>

namespace drubel {

struct ParamDescriptor {
    char name[32];  // empty for a reserved record
    char unit[32];
    int32_t controllerOffset;  // -1 for none
    float minimum;             // real value at normalised 0
    float maximum;             // real value at normalised 1
    float steps;               // steps above the minimum; -1 for a continuous parameter
    float defaultValue;        // real units
    int32_t panelX, panelY, panelWidth, panelHeight;  // -1, -1, 0, 0 without control
    int32_t controlKind;                              // 0 for none
};

constexpr int kNumSounds = 24;
constexpr int kNumDelays = 2;
constexpr int kSoundParams = 87;
constexpr int kDelayParams = 12;
constexpr int kGlobalParams = 6;
constexpr int kNumDescriptors = kSoundParams + kDelayParams + kGlobalParams;  // 105

constexpr int kFirstDelayDescriptor = kSoundParams;                              // 87
constexpr int kFirstGlobalDescriptor = kSoundParams + kDelayParams;              // 99
constexpr int kFirstDelayIndex = kNumSounds * kSoundParams;                      // 2088
constexpr int kFirstGlobalIndex = kFirstDelayIndex + kNumDelays * kDelayParams;  // 2112
constexpr int kNumParameters = kFirstGlobalIndex + kGlobalParams;                // 2118
constexpr int kNumKitParameters = kFirstGlobalIndex;  // sounds and delays

// Sound parameter rows that the engine treats specially.
enum SoundParam : int {
    kBendOffset = 0,
    kOsc1Shape = 1,
    kOsc1Pitch = 2,
    kOsc1PitchEnv = 3,
    kOsc1PitchEnvVel = 4,
    kOsc1PitchEnvSelect = 5,
    kOsc1Fm = 6,
    kOsc1FmEnv = 7,
    kOsc1FmEnvVel = 8,
    kOsc1FmEnvSelect = 9,
    kOsc2Shape = 12,
    kOsc2Pitch = 13,
    kOsc2PitchEnv = 14,
    kOsc2PitchEnvVel = 15,
    kOsc2PitchEnvSelect = 16,
    kCrackSpeed = 19,
    kCrackLength = 20,
    kOsc1Level = 21,
    kRingModLevel = 22,
    kOsc2Level = 23,
    kOsc2LevelEnv = 24,
    kOsc2LevelEnvVel = 25,
    kOsc2LevelEnvSelect = 26,
    kCrackLevel = 27,
    kFilterType = 30,
    kCutoff = 31,
    kResonance = 32,
    kDrive = 33,
    kFilterEnv = 34,
    kFilterEnvVel = 35,
    kFilterEnvSelect = 36,
    kFilterModSync = 37,
    kFilterModSpeed = 38,
    kFilterModDepth = 39,
    kOutput = 42,
    kAmpVolume = 43,
    kAmpVelocity = 44,
    kPan = 45,
    kDelayMix = 46,
    kXorGroup = 47,
    kEnv1Attack = 50,
    kEnv1Decay = 51,
    kEnv1Shape = 52,
    kEnv1Release = 53,
    kEnv2Attack = 56,
    kEnv2Decay = 57,
    kEnv2Shape = 58,
    kEnv2Release = 59,
    kNameFirst = 70,  // 16 characters, one per record
    kNameLength = 16,
    kFilterOpening = 86,
};

enum DelayParam : int {
    kDelayTime = 0,
    kDelaySync = 1,
    kDelayFeedback = 2,
    kDelaySpread = 3,
    kDelayModSpeed = 4,
    kDelayModDepth = 5,
    kDelayLoCut = 6,
    kDelayHiCut = 7,
};

enum GlobalParam : int { kNumberOfVoices = 0, kSelectedSound = 1 };

enum ParamGroup : int32_t { kGroupSound = 0, kGroupDelay = 1, kGroupGlobal = 2 };

// Where a host index lives.
struct ParamAddress {
    int32_t group;
    int32_t slot;        // sound 0..23 or delay 0..1; 0 for globals
    int32_t parameter;   // row in the group
    int32_t descriptor;  // 0..104
};

const ParamDescriptor& descriptor(int number);  // 0..104
const ParamDescriptor& soundRecord(int row);    // 0..86
const ParamDescriptor& delayRecord(int row);    // 0..11
const ParamDescriptor& globalRecord(int row);   // 0..5

// Address of a host index 0..2117 (no range check).
const ParamAddress& paramAddress(int index);

constexpr int soundParamIndex(int sound, int row) {
    return kSoundParams * sound + row;
}
constexpr int delayParamIndex(int delay, int row) {
    return kFirstDelayIndex + kDelayParams * delay + row;
}
constexpr int globalParamIndex(int row) {
    return kFirstGlobalIndex + row;
}

// Host index of a panel control for descriptor n, given the editor's sound and delay.
constexpr int editorParamIndex(int n, int sound, int delay) {
    return n < kFirstDelayDescriptor    ? soundParamIndex(sound, n)
           : n < kFirstGlobalDescriptor ? delayParamIndex(delay, n - kFirstDelayDescriptor)
                                        : globalParamIndex(n - kFirstGlobalDescriptor);
}

}  // namespace drubel
