// std::pow's results for the settings of one plug-in instance's voices, kept by the bits of both
// operands, so that a note start of a sound that any voice has played computes no power.
// Used on the instance's audio thread only (and while it is stopped, at a rate change).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace drubel {

class PowerCache {
public:
    // Exactly std::pow(base, exponent): the value it gave before for the same operands.
    double pow(double base, double exponent) {
        uint64_t b;
        uint64_t e;
        std::memcpy(&b, &base, sizeof b);
        std::memcpy(&e, &exponent, sizeof e);
        Entry& slot = entries_[slotOf(b, e)];
        if (!slot.valid || slot.base != b || slot.exponent != e) {
            slot = Entry{true, b, e, std::pow(base, exponent)};
        }
        return slot.value;
    }

private:
    // 2048 results (64 KB): a kit of 24 sounds takes about 500, and slots chosen by a hash need
    // that much room before the sounds stop pushing out each other's.
    static constexpr int kBits = 11;
    static uint32_t slotOf(uint64_t b, uint64_t e) {
        const uint64_t mixed = (b ^ (e * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
        return static_cast<uint32_t>(mixed >> (64 - kBits));
    }
    struct Entry {
        bool valid;
        uint64_t base;
        uint64_t exponent;
        double value;
    };
    Entry entries_[1 << kBits] = {};
};

// std::pow through the cache where there is one.
inline double cachedPow(PowerCache* cache, double base, double exponent) {
    return cache != nullptr ? cache->pow(base, exponent) : std::pow(base, exponent);
}

}  // namespace drubel
