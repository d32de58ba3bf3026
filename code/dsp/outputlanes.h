// The DC blockers and output stages of an instance's outputs: steady blocks (silence above all)
// through each unit's own steady path, the others side by side in lanes.
#pragma once

#include <cstdint>

#include "dsp/cbass.h"
#include "dsp/cintdif.h"

namespace drubel {

// Each output o through blockers[o], then stages[o], in place; the same bits as that loop.
void processOutputStages(CIntDif* blockers, CBass* stages, float* const* outputs, int count,
                         int32_t frames);

}  // namespace drubel
