// The three built-in recordings (16-bit mono, taken as 44100 Hz material) that the oscillator
// plays for the hihat and cymbal shapes.
#pragma once

#include <cstdint>

namespace drubel {

struct Recording {
    const int16_t* samples;
    int32_t length;  // reads at or past the length give 0
};

enum RecordingId { kRecordingClosedHihat = 0, kRecordingOpenHihat = 1, kRecordingCrash = 2 };

const Recording& recording(RecordingId id);

}  // namespace drubel
