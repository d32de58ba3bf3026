// The table of the three built-in recordings, in the order of RecordingId.
#include "shared/sample.h"

#include "shared/Crash16.h"
#include "shared/hhcl.h"
#include "shared/hhop.h"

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
