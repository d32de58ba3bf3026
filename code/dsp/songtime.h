// The song time that synced units read: tempo, position and transport at the first sample of the
// run they render. The plug-in fills one record per block piece from the host's time
// information; a default record stands for no host time (120 BPM, not locked to a position).
#pragma once

#include "dsp/dsp.h"

namespace drubel {

struct SongTime {
    double tempo = kFallbackTempo;  // BPM as the host gives it: may be 0, negative or no number
    double quarters = 0.0;          // song position in quarter notes
    bool playing = false;           // the transport runs, so synced LFOs lock to the position
};

}  // namespace drubel
