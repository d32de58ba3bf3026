// The parameter table as data, and the address map built from the numbering.
#include "params/parameters.h"

namespace drubel {

namespace {

// A row that the numbering keeps free: no name, no controller, no control.
constexpr ParamDescriptor kReserved = {"", "", -1, 0.0f, 1.0f, -1.0f, 0.0f, -1, -1, 0, 0, 0};

// name, unit, controller offset, minimum, maximum, steps, default, panel x, y, w, h, control kind
const ParamDescriptor kDescriptors[kNumDescriptors] = {
    // Sound parameters (descriptors 0 to 86); 70 to 85 hold the name, default "Init Sound".
    {"", "", -1, -1.0f, 1.0f, -1.0f, 0.0f, -1, -1, 0, 0, 0},             // 0 pitch bend offset
    {"Osc 1 Shape", "", 0, 0.0f, 8.0f, 8.0f, 0.0f, 250, 48, 48, 48, 3},  // 1
    {"Osc 1 Pitch", "Hz", 1, 0.0f, 1.0f, -1.0f, 0.703125f, 189, 110, 38, 38, 1},      // 2
    {"Osc 1 P Env", "%", 2, -1.0f, 1.0f, -1.0f, 0.0f, 229, 110, 38, 38, 2},           // 3
    {"Osc 1 P Env Vel", "%", 3, -1.0f, 1.0f, -1.0f, 0.0f, 269, 110, 38, 38, 2},       // 4
    {"Osc 1 P Env Select", "", 4, 0.0f, 1.0f, 1.0f, 0.0f, 253, 150, 28, 10, 4},       // 5
    {"Osc 1 FM", "%", 5, 0.0f, 1.0f, -1.0f, 0.0f, 189, 163, 38, 38, 1},               // 6
    {"Osc 1 FM Env", "%", 6, -1.0f, 1.0f, -1.0f, 0.0f, 229, 163, 38, 38, 2},          // 7
    {"Osc 1 FM Env Vel", "%", 7, -1.0f, 1.0f, -1.0f, 0.0f, 269, 163, 38, 38, 2},      // 8
    {"Osc 1 FM Env Select", "", 8, 0.0f, 1.0f, 1.0f, 0.0f, 253, 202, 28, 10, 4},      // 9
    kReserved,                                                                        // 10
    kReserved,                                                                        // 11
    {"Osc 2 Shape", "", 9, 0.0f, 8.0f, 8.0f, 0.0f, 250, 336, 48, 48, 3},              // 12
    {"Osc 2 Pitch", "Hz", 10, 0.0f, 1.0f, -1.0f, 0.703125f, 189, 398, 38, 38, 1},     // 13
    {"Osc 2 P Env", "%", 11, -1.0f, 1.0f, -1.0f, 0.0f, 229, 398, 38, 38, 2},          // 14
    {"Osc 2 P Env Vel", "%", 12, -1.0f, 1.0f, -1.0f, 0.0f, 269, 398, 38, 38, 2},      // 15
    {"Osc 2 P Env Select", "", 13, 0.0f, 1.0f, 1.0f, 0.0f, 252, 438, 28, 10, 4},      // 16
    kReserved,                                                                        // 17
    kReserved,                                                                        // 18
    {"Crack Speed", "Hz", 14, 0.0f, 1.0f, -1.0f, 0.5f, 320, 248, 38, 38, 1},          // 19
    {"Crack Length", "Cycles", 15, 0.0f, 50.0f, 50.0f, 3.0f, 366, 248, 38, 38, 1},    // 20
    {"Osc 1 Level", "%", 16, 0.0f, 1.0f, -1.0f, 1.0f, 320, 60, 38, 38, 1},            // 21
    {"RMod Level", "%", 17, 0.0f, 1.0f, -1.0f, 0.0f, 366, 60, 38, 38, 1},             // 22
    {"Osc 2 Level", "%", 18, 0.0f, 1.0f, -1.0f, 0.0f, 320, 110, 38, 38, 1},           // 23
    {"Osc 2 Level Env", "%", 19, -1.0f, 1.0f, -1.0f, 0.0f, 320, 163, 38, 38, 2},      // 24
    {"Osc 3 Level Env Vel", "%", 21, -1.0f, 1.0f, -1.0f, 0.0f, 366, 163, 38, 38, 2},  // 25
    {"Osc 2 Level Env Sel", "", 22, 0.0f, 1.0f, 1.0f, 0.0f, 348, 202, 28, 10, 4},     // 26
    {"Crack Level", "%", 23, 0.0f, 1.0f, -1.0f, 0.0f, 366, 110, 38, 38, 1},           // 27
    kReserved,                                                                        // 28
    kReserved,                                                                        // 29
    {"Filter Type", "", 24, 0.0f, 5.0f, 5.0f, 0.0f, 438, 49, 48, 32, 5},              // 30
    {"Cutoff", "Hz", 25, 0.0f, 1.0f, -1.0f, 1.0f, 418, 91, 38, 38, 1},                // 31
    {"Resonance", "%", 26, 0.0f, 1.0f, -1.0f, 0.0f, 465, 91, 38, 38, 1},              // 32
    {"Drive", "dB", 27, 0.0f, 1.0f, -1.0f, 0.0f, 465, 196, 38, 38, 1},                // 33
    {"Filter Env", "%", 28, -1.0f, 1.0f, -1.0f, 0.0f, 418, 143, 38, 38, 2},           // 34
    {"Filter Env Vel", "%", 29, -1.0f, 1.0f, -1.0f, 0.0f, 465, 143, 38, 38, 2},       // 35
    {"Filter Env Select", "", 30, 0.0f, 1.0f, 1.0f, 0.0f, 447, 182, 28, 10, 4},       // 36
    {"Filter Mod Sync", "", 31, 0.0f, 24.0f, 24.0f, 0.0f, 423, 213, 38, 16, 10},      // 37
    {"Filter Mod Speed", "", 32, 0.0f, 1.0f, -1.0f, 0.0f, 418, 248, 38, 38, 1},       // 38
    {"Filter Mod Depth", "%", 33, -1.0f, 1.0f, -1.0f, 0.0f, 465, 248, 38, 38, 2},     // 39
    kReserved,                                                                        // 40
    kReserved,                                                                        // 41
    {"Output", "", 34, 0.0f, 5.0f, 5.0f, 0.0f, 529, 49, 64, 32, 6},                   // 42
    {"Amp Volume", "dB", 35, 0.0f, 1.0f, -1.0f, 0.5f, 518, 110, 38, 38, 1},           // 43
    {"Amp Velocity", "%", 36, -1.0f, 1.0f, -1.0f, 0.0f, 565, 110, 38, 38, 2},         // 44
    {"Pan", "", 37, 0.0f, 1.0f, -1.0f, 0.5f, 518, 163, 38, 38, 2},                    // 45
    {"Delay Mix", "%", 38, 0.0f, 1.0f, -1.0f, 0.0f, 565, 163, 38, 38, 1},             // 46
    {"XOR Group", "", 39, 0.0f, 3.0f, 3.0f, 0.0f, 537, 220, 54, 32, 7},               // 47
    kReserved,                                                                        // 48
    kReserved,                                                                        // 49
    {"Env 1 Attack", "s", 40, 0.0f, 1.0f, -1.0f, 0.0f, 321, 398, 38, 38, 1},          // 50
    {"Env 1 Decay", "s", 41, 0.0f, 1.0f, -1.0f, 0.5f, 368, 398, 38, 38, 1},           // 51
    {"Env 1 Shape", "", 42, 0.0f, 1.0f, -1.0f, 0.0f, 416, 398, 38, 38, 1},            // 52
    {"Env 1 Release", "", 43, 0.0f, 1.0f, -1.0f, 0.0f, 463, 398, 38, 38, 1},          // 53
    kReserved,                                                                        // 54
    kReserved,                                                                        // 55
    {"Env 2 Attack", "s", 44, 0.0f, 1.0f, -1.0f, 0.0f, 520, 398, 38, 38, 1},          // 56
    {"Env 2 Decay", "s", 45, 0.0f, 1.0f, -1.0f, 0.5f, 567, 398, 38, 38, 1},           // 57
    {"Env 2 Shape", "", 46, 0.0f, 1.0f, -1.0f, 0.0f, 615, 398, 38, 38, 1},            // 58
    {"Env 2 Release", "", 47, 0.0f, 1.0f, -1.0f, 0.0f, 662, 398, 38, 38, 1},          // 59
    kReserved,                                                                        // 60
    kReserved,                                                                        // 61
    kReserved,                                                                        // 62
    kReserved,                                                                        // 63
    kReserved,                                                                        // 64
    kReserved,                                                                        // 65
    kReserved,                                                                        // 66
    kReserved,                                                                        // 67
    kReserved,                                                                        // 68
    kReserved,                                                                        // 69
    {"Name  1", "", -1, 0.0f, 255.0f, 255.0f, 73.0f, -1, -1, 0, 0, 0},                // 70
    {"Name  2", "", -1, 0.0f, 255.0f, 255.0f, 110.0f, -1, -1, 0, 0, 0},               // 71
    {"Name  3", "", -1, 0.0f, 255.0f, 255.0f, 105.0f, -1, -1, 0, 0, 0},               // 72
    {"Name  4", "", -1, 0.0f, 255.0f, 255.0f, 116.0f, -1, -1, 0, 0, 0},               // 73
    {"Name  5", "", -1, 0.0f, 255.0f, 255.0f, 32.0f, -1, -1, 0, 0, 0},                // 74
    {"Name  6", "", -1, 0.0f, 255.0f, 255.0f, 83.0f, -1, -1, 0, 0, 0},                // 75
    {"Name  7", "", -1, 0.0f, 255.0f, 255.0f, 111.0f, -1, -1, 0, 0, 0},               // 76
    {"Name  8", "", -1, 0.0f, 255.0f, 255.0f, 117.0f, -1, -1, 0, 0, 0},               // 77
    {"Name  9", "", -1, 0.0f, 255.0f, 255.0f, 110.0f, -1, -1, 0, 0, 0},               // 78
    {"Name 10", "", -1, 0.0f, 255.0f, 255.0f, 100.0f, -1, -1, 0, 0, 0},               // 79
    {"Name 11", "", -1, 0.0f, 255.0f, 255.0f, 0.0f, -1, -1, 0, 0, 0},                 // 80
    {"Name 12", "", -1, 0.0f, 255.0f, 255.0f, 0.0f, -1, -1, 0, 0, 0},                 // 81
    {"Name 13", "", -1, 0.0f, 255.0f, 255.0f, 0.0f, -1, -1, 0, 0, 0},                 // 82
    {"Name 14", "", -1, 0.0f, 255.0f, 255.0f, 0.0f, -1, -1, 0, 0, 0},                 // 83
    {"Name 15", "", -1, 0.0f, 255.0f, 255.0f, 0.0f, -1, -1, 0, 0, 0},                 // 84
    {"Name 16", "", -1, 0.0f, 255.0f, 255.0f, 0.0f, -1, -1, 0, 0, 0},                 // 85
    {"", "", -1, 0.0f, 1.0f, -1.0f, 0.0f, -1, -1, 0, 0, 0},  // 86 filter opening (modulation wheel)
    // Delay parameters (descriptors 87 to 98).
    {"Delay Time", "", 0, 0.0f, 1.0f, -1.0f, 0.1f, 616, 58, 38, 38, 1},          // 87
    {"Delay Sync", "", 1, 0.0f, 21.0f, 21.0f, 0.0f, 665, 76, 38, 16, 11},        // 88
    {"Delay Feedback", "%", 2, -1.0f, 1.0f, -1.0f, 0.0f, 616, 110, 38, 38, 2},   // 89
    {"Delay Spread", "%", 3, -0.5f, 0.5f, -1.0f, 0.0f, 663, 110, 38, 38, 2},     // 90
    {"Delay Mod Speed", "Hz", 4, 0.0f, 1.0f, -1.0f, 0.1f, 616, 163, 38, 38, 1},  // 91
    {"Delay Mod Depth", "%", 5, 0.0f, 1.0f, -1.0f, 0.0f, 663, 163, 38, 38, 1},   // 92
    {"Delay Lo Cut", "dB", 6, 0.0f, 1.0f, -1.0f, 0.0f, 616, 212, 38, 38, 1},     // 93
    {"Delay Hi Cut", "dB", 7, 0.0f, 1.0f, -1.0f, 1.0f, 663, 212, 38, 38, 1},     // 94
    kReserved,                                                                   // 95
    kReserved,                                                                   // 96
    kReserved,                                                                   // 97
    kReserved,                                                                   // 98
    // Global parameters (descriptors 99 to 104).
    {"Number of Voices", "", -1, 1.0f, 64.0f, 63.0f, 24.0f, 156, 10, 32, 16, 9},  // 99
    {"Selected Sound", "", -1, 0.0f, 23.0f, 23.0f, 0.0f, 58, 39, 114, 408, 8},    // 100
    kReserved,                                                                    // 101
    kReserved,                                                                    // 102
    kReserved,                                                                    // 103
    kReserved,                                                                    // 104
};

struct AddressMap {
    ParamAddress entries[kNumParameters];
    AddressMap() {
        for (int i = 0; i < kNumParameters; ++i) {
            if (i < kFirstDelayIndex) {
                entries[i] = {kGroupSound, i / kSoundParams, i % kSoundParams, i % kSoundParams};
            } else if (i < kFirstGlobalIndex) {
                const int q = (i - kFirstDelayIndex) % kDelayParams;
                entries[i] = {kGroupDelay, (i - kFirstDelayIndex) / kDelayParams, q,
                              kFirstDelayDescriptor + q};
            } else {
                const int g = i - kFirstGlobalIndex;
                entries[i] = {kGroupGlobal, 0, g, kFirstGlobalDescriptor + g};
            }
        }
    }
};

const AddressMap kAddresses;

}  // namespace

const ParamDescriptor& descriptor(int number) {
    return kDescriptors[number];
}
const ParamDescriptor& soundRecord(int row) {
    return kDescriptors[row];
}
const ParamDescriptor& delayRecord(int row) {
    return kDescriptors[kFirstDelayDescriptor + row];
}
const ParamDescriptor& globalRecord(int row) {
    return kDescriptors[kFirstGlobalDescriptor + row];
}
const ParamAddress& paramAddress(int index) {
    return kAddresses.entries[index];
}

}  // namespace drubel
