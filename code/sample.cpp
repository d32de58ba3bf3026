// Silent stand-ins of the recordings' lengths until the generated material is linked in.
#include "sample.h"

namespace drubel {

namespace {
const int16_t kSilence[136800] = {};
const Recording kRecordings[3] = {{kSilence, 7260}, {kSilence, 13504}, {kSilence, 136800}};
}  // namespace

const Recording& recording(RecordingId id) {
    return kRecordings[id];
}

}  // namespace drubel
