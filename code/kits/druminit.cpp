#include "kits/druminit.h"

#include <cstdio>
#include <cstring>

#include "params/utilities.h"

namespace drubel {

void copyText(char* destination, const char* source, int size) {
    if (size <= 0) return;
    int n = 0;
    if (source != nullptr) {
        while (n < size - 1 && source[n] != '\0') ++n;
        std::memcpy(destination, source, n);
    }
    destination[n] = '\0';
}

namespace {

// What every new kit holds, worked out once per process (thread-safe static initialisation) and
// never changed: a bank of 16 kits is built with each instance.
struct KitDefaults {
    float soundValues[kSoundParams];
    float delayValues[kDelayParams];
    char soundNames[kNumSounds][kSoundNameSize];

    KitDefaults() {
        for (int p = 0; p < kSoundParams; ++p) {
            const ParamDescriptor& r = soundRecord(p);
            soundValues[p] = normalizeParam(r.defaultValue, r);
        }
        for (int q = 0; q < kDelayParams; ++q) {
            const ParamDescriptor& r = delayRecord(q);
            delayValues[q] = normalizeParam(r.defaultValue, r);
        }
        for (int s = 0; s < kNumSounds; ++s) {
            std::snprintf(soundNames[s], kSoundNameSize, "Drum %d", s);
        }
    }
};

const KitDefaults& kitDefaults() {
    static const KitDefaults defaults;
    return defaults;
}

}  // namespace

Kit::Kit() {
    const KitDefaults& defaults = kitDefaults();
    for (int s = 0; s < kNumSounds; ++s) {
        for (int p = 0; p < kSoundParams; ++p) setSoundValue(s, p, defaults.soundValues[p]);
        std::memcpy(soundNames[s], defaults.soundNames[s], kSoundNameSize);
    }
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) setDelayValue(d, q, defaults.delayValues[q]);
    }
    setName("Basic");
}

Kit& Kit::operator=(const Kit& other) {
    if (this == &other) return *this;
    for (int s = 0; s < kNumSounds; ++s) {
        for (int p = 0; p < kSoundParams; ++p) setSoundValue(s, p, other.soundValue(s, p));
        std::memcpy(soundNames[s], other.soundNames[s], kSoundNameSize);
    }
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) setDelayValue(d, q, other.delayValue(d, q));
    }
    std::memcpy(name, other.name, kKitNameSize);
    return *this;
}

void Kit::setName(const char* text) {
    copyText(name, text, kKitNameSize);
}

}  // namespace drubel
