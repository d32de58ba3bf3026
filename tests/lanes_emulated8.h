// The width-8 lane kernels emulated without AVX-512 (tests/lanes_emulated8.cpp).
#pragma once

#include "dsp/lanes.h"

namespace drubel {

// `host`'s kernel set with its filter, envelope, mixer, drive, amplifier and output kernels
// replaced by the width-8 ones; the oscillator loops stay the host's.
LaneKernels emulatedLaneKernels8(const LaneKernels& host);

}  // namespace drubel
