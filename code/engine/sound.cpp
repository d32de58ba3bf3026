#include "engine/sound.h"

namespace drubel {

Sound::Sound() {
    for (int p = 0; p < kSoundParams; ++p) {
        values_[p].store(soundRecord(p).defaultValue, std::memory_order_relaxed);
    }
}

Sound& Sound::operator=(const Sound& other) {
    if (this != &other) {
        for (int p = 0; p < kSoundParams; ++p) setValue(p, other.getValue(p));
    }
    return *this;
}

void Sound::setValue(int parameter, float value) {
    if (parameter < 0 || parameter >= kSoundParams) return;
    values_[parameter].store(value, std::memory_order_relaxed);
}

}  // namespace drubel
