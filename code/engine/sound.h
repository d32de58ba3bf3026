// One drum sound as the engine plays it: its slot and 87 real parameter values.
// Values are relaxed atomics: the host, the editor and MIDI write them from different threads
// while the audio thread reads them, and a 32-bit relaxed access costs nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "params/parameters.h"

namespace drubel {

class Sound {
public:
    Sound();  // every value at its table default
    Sound(const Sound&) = delete;

    // Copies the 87 values; the target keeps its index.
    Sound& operator=(const Sound& other);

    void setValue(int parameter, float value);  // ignores 87 or more
    // 0.0 for 87 or more. Inline: every note start reads some fifty of them.
    float getValue(int parameter) const {
        if (parameter < 0 || parameter >= kSoundParams) return 0.0f;
        return values_[parameter].load(std::memory_order_relaxed);
    }

    int32_t index = 0;

private:
    std::atomic<float> values_[kSoundParams];
};

}  // namespace drubel
