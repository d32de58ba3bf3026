// The Kit record, one program of the bank: 24 sounds' normalised values and names, the two
// delays' normalised values and the kit's name. New kits hold the table defaults.
#pragma once

#include <atomic>

#include "params/parameters.h"

namespace drubel {

constexpr int kKitNameSize = 24;  // 23 characters and the zero
constexpr int kSoundNameSize = 24;

struct Kit {
    Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit& other);  // copies all four fields

    float soundValue(int sound, int row) const {
        return soundValues[sound][row].load(std::memory_order_relaxed);
    }
    void setSoundValue(int sound, int row, float v) {
        soundValues[sound][row].store(v, std::memory_order_relaxed);
    }
    float delayValue(int delay, int row) const {
        return delaySettings[delay][row].load(std::memory_order_relaxed);
    }
    void setDelayValue(int delay, int row, float v) {
        delaySettings[delay][row].store(v, std::memory_order_relaxed);
    }
    void setName(const char* text);  // cut to 23 characters

    // Values are written by the parameter dispatch on any thread, hence atomics.
    std::atomic<float> soundValues[kNumSounds][kSoundParams];
    char soundNames[kNumSounds][kSoundNameSize];
    std::atomic<float> delaySettings[kNumDelays][kDelayParams];
    char name[kKitNameSize];
};

// Copies at most size - 1 characters and always terminates.
void copyText(char* destination, const char* source, int size);

}  // namespace drubel
