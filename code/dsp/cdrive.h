// The voice's drive stage: the sound's "Drive" as gain, then hard clipping, in place after the
// filter. A drive of 0 leaves the block untouched, however loud it is.
#pragma once

#include <cstdint>

#include "dsp/voiceloops.h"

namespace drubel {

class CDrive {
public:
    CDrive() = default;
    virtual ~CDrive() = default;
    CDrive(const CDrive&) = delete;
    CDrive& operator=(const CDrive&) = delete;

    // "Drive", 0 to 1; the gain is 1 + 500 v^5 (501, about +54 dB, at 1).
    virtual void setDrive(float value);
    virtual void setUpperLimit(float value);
    virtual void setLowerLimit(float value);

    // Gains and clips `count` samples in place, in groups of 8 and then the rest.
    virtual void process(float* buffer, int32_t count);

    // The same result one sample at a time; kept to check the grouped loop against.
    void processReference(float* buffer, int32_t count) const;
    // The gain and limits process uses, for the lane kernels.
    DriveGains gains() const;

private:
    float gain = 1.0f;
    float drive = 0.0f;
    // The voice sets +-1; these are only the values before it does.
    float upperLimit = 0.6f;
    float lowerLimit = -0.3f;
};

}  // namespace drubel
