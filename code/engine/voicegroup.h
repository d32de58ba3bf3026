// Groups the sounding voices of a block into sets of up to eight that render side by side in SIMD
// lanes, in voice order, so that every output sample is summed as by the plain voice loop.
#pragma once

#include <cstdint>
#include <memory>

#include "dsp/lanes.h"
#include "engine/voice.h"

namespace drubel {

class VoiceGroups {
public:
    // Work buffers for blocks of up to `size` samples; false when memory runs out. Not on the
    // audio thread.
    bool allocate(int32_t size);

    // One block: begin, then add each voice that renders, in voice order, then finish. A group
    // of one renders alone, as does every voice when the lanes are off.
    void begin(const VoiceBuffers& shared, const SongTime& time, int32_t count);
    void add(DrumVoice& voice);
    void finish();

    // Voices held until finish: the old notes' parts before a new note's start render first, in
    // lanes of their own across the block's groups.
    static constexpr int32_t kMaxVoices = 64;

private:
    void flush();

    std::unique_ptr<float[]> storage;
    int32_t capacity = 0;
    VoiceBuffers slots[kFilterLanes] = {};
    float* slotModulation[kFilterLanes][3] = {};
    float* scratch = nullptr;
    VoiceBuffers shared = {};
    const SongTime* time = nullptr;  // the block piece's, for as long as it renders
    const LaneKernels* kernels = nullptr;
    int32_t count = 0;
    DrumVoice* group[kFilterLanes] = {};
    int32_t from[kFilterLanes] = {};
    const SongTime* times[kFilterLanes] = {};
    DrumVoice* voices[kMaxVoices] = {};
    LaneTail tails[kMaxVoices] = {};
    int32_t size = 0;
};

}  // namespace drubel
