// The table of the three built-in recordings, in the order of RecordingId.
#include "sample.h"

#include "Crash16.h"
#include "hhcl.h"
#include "hhop.h"

namespace drubel {

namespace {
const Recording kRecordings[3] = {
    {kClosedHihatSamples, kClosedHihatLength},
    {kOpenHihatSamples, kOpenHihatLength},
    {kCrashSamples, kCrashLength},
};
}  // namespace

const Recording& recording(RecordingId id) {
    return kRecordings[id];
}

}  // namespace drubel
