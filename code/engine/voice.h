// One voice: plays one note of one Sound through a fixed chain of components (two envelopes,
// crack, two oscillators with FM, mixer, filter, drive, amplifier), sample-exactly from a start
// scheduled inside the host block. Only the audio thread calls it.
#pragma once

#include <cstdint>

#include "dsp/adenvelope.h"
#include "dsp/amp.h"
#include "dsp/cdrive.h"
#include "dsp/crack.h"
#include "dsp/filter.h"
#include "dsp/mixer.h"
#include "dsp/newosc.h"
#include "dsp/powercache.h"
#include "dsp/songtime.h"
#include "engine/sound.h"
#include "shared/tables.h"

namespace drubel {

struct LaneKernels;

// The old note's part of a block in which a new note starts, rendered up to the amplifier; its
// adding into the outputs waits for the voice's turn among the lanes.
struct LaneTail {
    float* signal;  // room for a block each
    float* env;
    int32_t length = 0;
    AmpGains gains = {};
    int32_t left = 0, right = 0, send = 0;
};

// The buffers that all voices of an instance share, one voice after the other.
struct VoiceBuffers {
    float* const* outputs;     // 8 buses
    float* const* delaySends;  // 2 sends
    float* mix;
    float* osc2;
    float* const* modulation;  // envelope 1, envelope 2, crack
};

class DrumVoice {
public:
    DrumVoice();
    DrumVoice(const DrumVoice&) = delete;
    DrumVoice& operator=(const DrumVoice&) = delete;

    // The tables (and so the rate) of the instance.
    void setSampleRate(const SampleRateTables& tables);
    // The envelopes' and the crack's powers through a cache shared by the instance's voices.
    void usePowerCache(PowerCache* cache);

    void init(const Sound* sound);
    void start(int32_t offset, const Sound* sound, int32_t key, float velocity);
    void release(int32_t offset);
    float activity() const { return startOffset >= 0 ? 2.0f : activityLevel; }
    float displayLevel() const { return static_cast<float>(env2.state()) + env2.level(); }
    void applySound() { applySoundValues(false); }

    // Renders `count` samples. A start or release scheduled at or past `count` belongs to a
    // later piece of the same host block and is carried over to it.
    void render(const VoiceBuffers& buffers, const SongTime& time, int32_t count);

    // Keeps scheduled offsets inside a block of `count` samples (a host may send offsets past
    // its block).
    void clampScheduled(int32_t count);

    // Lane rendering (engine/voicegroup.cpp): render() split so that the voice renders with
    // others, their envelopes and filters side by side in lanes. hasHead: a new note starts
    // inside the block after its first sample. renderHeads renders, for `size` (1 to 8) such
    // voices, the old note up to the start (up to the amplifier, into *tails[i], with slots[i]
    // as work buffers), in lanes when two or more. beginLanes then does, voice after voice, what
    // comes before the lanes: the old note's tail for the amplifier and the take-over; it returns
    // the block's first sample in the lanes and, in `laneTime`, the time the filter sees there.
    static void renderHeads(DrumVoice* const* group, int32_t size, const SongTime& time,
                            const VoiceBuffers* slots, LaneTail* const* tails, int32_t count,
                            const LaneKernels& kernels, float* scratch);
    bool hasHead(int32_t count) const { return startOffset > 0 && startOffset < count; }
    int32_t headLength() const { return startOffset; }
    int32_t beginLanes(const SongTime& time, int32_t count, const SongTime*& laneTime,
                       LaneTail& tail);
    // Renders `size` (1 to 8) voices after beginLanes, each exactly as render() would, voice i
    // from sample from[i] in its own work buffers slots[i] (which share the outputs and sends),
    // adding into the outputs in the order given.
    static void renderLanes(DrumVoice* const* group, int32_t size, const int32_t* from,
                            const SongTime* const* times, const LaneTail* tails,
                            const VoiceBuffers* slots, int32_t count, const LaneKernels& kernels,
                            float* scratch);

    const Sound* pendingSound = nullptr;  // the sound of the scheduled (or last) start
    int32_t pendingKey = 0;
    int32_t startOffset = -1;

private:
    // At a note start the envelopes' coefficients are left to their triggers, which follow.
    void applySoundValues(bool noteStart);
    void renderRun(const VoiceBuffers& buffers, int32_t from, int32_t count, const SongTime& time);
    void renderChain(const VoiceBuffers& buffers, int32_t from, int32_t count,
                     const SongTime& time);
    void takeOverScheduledNote();
    void route();
    void endLanes(int32_t count);
    // The envelopes, crack, oscillators, mixer and filter of a group, voice i over length[i]
    // samples of its slot's buffers.
    static void renderLaneChain(DrumVoice* const* group, int32_t size, const int32_t* length,
                                const SongTime* const* times, const VoiceBuffers* slots,
                                int32_t count, const LaneKernels& kernels, float* scratch);
    static void addTail(const LaneTail& tail, const VoiceBuffers& b, const LaneKernels& kernels);

    // Beside startOffset, so that activity() reads one cache line of the voice.
    float activityLevel = 0.0f;
    AdEnvelope env1;
    AdEnvelope env2;
    Oscillator osc1;
    Oscillator osc2;
    Amp amp;
    Mixer mixer;
    CrackGenerator crack;
    VoiceFilter filter;
    CDrive drive;

    int32_t osc1PitchEnvSource = 0;
    int32_t osc1FmEnvSource = 0;
    int32_t osc2PitchEnvSource = 0;
    int32_t osc2LevelEnvSource = 0;
    int32_t filterEnvSource = 0;
    int32_t ampEnvSource = 1;  // envelope 2 is always the amplitude envelope
    int32_t outputSelect = 0;
    int32_t outLeft = 0;
    int32_t outRight = 1;
    int32_t delaySend = 0;
    float keyPitch = 0.0f;  // 1/256 per semitone
    int32_t key = 0;
    float velocity = 0.0f;
    int32_t releaseOffset = -1;
    float pendingKeyPitch = 0.0f;
    float pendingVelocity = 0.0f;
    int32_t pendingReleaseOffset = -1;
    const Sound* sound = nullptr;
};

}  // namespace drubel
