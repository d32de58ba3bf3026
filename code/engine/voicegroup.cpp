// Voices in lanes: each voice's bookkeeping, oscillators, mixer, drive and amplifier run as in
// DrumVoice::render, one voice after the other; the envelopes (two per voice) and the filters run
// for the whole group at once in the lane kernels.
#include "engine/voicegroup.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace drubel {

namespace {

constexpr int32_t kChunk = AdEnvelope::kLaneChunk;
static_assert(kChunk == kEnvelopeLaneChunk, "the envelopes' lane chunk is the envelope's own");

}  // namespace

bool VoiceGroups::allocate(int32_t blockSize) {
    storage.reset();
    capacity = 0;
    const size_t perSlot = 7 * static_cast<size_t>(blockSize);
    // Scratch: a filter input, an envelope input and an envelope output for unused lanes. The
    // first voices' tail buffers follow their slot's, as one group's voices use them.
    const size_t total = kFilterLanes * perSlot + 3 * static_cast<size_t>(blockSize) +
                         (kMaxVoices - kFilterLanes) * 2 * static_cast<size_t>(blockSize);
    storage.reset(new (std::nothrow) float[total]());
    if (!storage) return false;
    float* p = storage.get();
    for (int s = 0; s < kFilterLanes; ++s) {
        slots[s].mix = p;
        slots[s].osc2 = p + blockSize;
        for (int m = 0; m < 3; ++m) slotModulation[s][m] = p + (2 + m) * blockSize;
        slots[s].modulation = slotModulation[s];
        tails[s].signal = p + 5 * blockSize;
        tails[s].env = p + 6 * blockSize;
        p += perSlot;
    }
    scratch = p;
    p += 3 * blockSize;
    for (int32_t v = kFilterLanes; v < kMaxVoices; ++v) {
        tails[v].signal = p;
        tails[v].env = p + blockSize;
        p += 2 * blockSize;
    }
    capacity = blockSize;
    return true;
}

void VoiceGroups::begin(const VoiceBuffers& buffers, const SongTime& blockTime,
                        int32_t blockCount) {
    shared = buffers;
    time = &blockTime;
    count = blockCount;
    kernels = blockCount <= capacity ? laneKernels() : nullptr;
    for (VoiceBuffers& slot : slots) {
        slot.outputs = buffers.outputs;
        slot.delaySends = buffers.delaySends;
    }
    size = 0;
}

void VoiceGroups::add(DrumVoice& voice) {
    if (kernels == nullptr || count <= 0) {
        voice.render(shared, *time, count);
        return;
    }
    if (size == kMaxVoices) flush();
    voices[size++] = &voice;
}

void VoiceGroups::finish() {
    flush();
}

void VoiceGroups::flush() {
    if (size == 0) return;
    const int32_t width = kernels->group;
    // The old notes' parts come first, in groups of their own, in the slots' work buffers.
    // Longest first, so that each group's lanes end close together: a group's filter runs to
    // its longest. The old notes only fill their own tail buffers, so their order changes no bit.
    DrumVoice* allHeads[kMaxVoices];
    LaneTail* allTails[kMaxVoices];
    int32_t heads = 0;
    for (int32_t i = 0; i < size; ++i) {
        if (!voices[i]->hasHead(count)) continue;
        int32_t k = heads++;
        for (; k > 0 && allHeads[k - 1]->headLength() < voices[i]->headLength(); --k) {
            allHeads[k] = allHeads[k - 1];
            allTails[k] = allTails[k - 1];
        }
        allHeads[k] = voices[i];
        allTails[k] = &tails[i];
    }
    for (int32_t h = 0; h < heads; h += width) {
        DrumVoice::renderHeads(allHeads + h, std::min(width, heads - h), *time, slots, allTails + h,
                               count, *kernels, scratch);
    }
    for (int32_t i = 0; i < size; i += width) {
        const int32_t members = std::min(width, size - i);
        for (int32_t s = 0; s < members; ++s) {
            group[s] = voices[i + s];
            from[s] = group[s]->beginLanes(*time, count, times[s], tails[i + s]);
        }
        DrumVoice::renderLanes(group, members, from, times, tails + i, slots, count, *kernels,
                               scratch);
    }
    size = 0;
}

void DrumVoice::renderHeads(DrumVoice* const* group, int32_t size, const SongTime& t,
                            const VoiceBuffers* slots, LaneTail* const* tails, int32_t count,
                            const LaneKernels& kernels, float* scratch) {
    DrumVoice* heads[kFilterLanes];
    int32_t length[kFilterLanes] = {};
    const SongTime* times[kFilterLanes];
    float* modulation[kFilterLanes][3];
    VoiceBuffers own[kFilterLanes];
    int32_t n = 0;
    for (int32_t s = 0; s < size; ++s) {
        DrumVoice& v = *group[s];
        v.releaseOffset = -1;
        for (int m = 0; m < 3; ++m) modulation[n][m] = slots[s].modulation[m];
        modulation[n][v.ampEnvSource] = tails[s]->env;
        own[n] = VoiceBuffers{slots[s].outputs, slots[s].delaySends, tails[s]->signal,
                              slots[s].osc2, modulation[n]};
        heads[n] = &v;
        length[n] = v.startOffset;
        times[n] = &t;
        ++n;
    }
    if (n == 1) {
        heads[0]->renderChain(own[0], 0, length[0], t);
        return;
    }
    if (n == 0) return;
    for (int32_t h = 0; h < n; ++h) {
        heads[h]->env1.scheduleRelease(-1);
        heads[h]->env2.scheduleRelease(-1);
    }
    renderLaneChain(heads, n, length, times, own, count, kernels, scratch);
    for (int32_t h = 0; h < n; ++h) kernels.drive(heads[h]->drive.gains(), own[h].mix, length[h]);
}

int32_t DrumVoice::beginLanes(const SongTime& t, int32_t count, const SongTime*& laneTime,
                              LaneTail& tail) {
    static const SongTime noSongTime{};
    int32_t first = 0;
    laneTime = &t;
    tail.length = 0;
    if (startOffset >= 0 && startOffset < count) {
        if (startOffset > 0) {
            tail.length = startOffset;
            tail.gains = amp.gains();
            tail.left = outLeft;
            tail.right = outRight;
            tail.send = delaySend;
        }
        takeOverScheduledNote();
        first = startOffset;
        laneTime = &noSongTime;  // a new note's run has no song time
    } else if (startOffset >= count || pendingReleaseOffset >= count) {
        releaseOffset = -1;
    } else {
        releaseOffset = pendingReleaseOffset;
    }
    const int32_t releaseAt = releaseOffset >= 0 ? releaseOffset - first : -1;
    env1.scheduleRelease(releaseAt);
    env2.scheduleRelease(releaseAt);
    return first;
}

void DrumVoice::addTail(const LaneTail& tail, const VoiceBuffers& b, const LaneKernels& kernels) {
    if (tail.length <= 0) return;
    kernels.amp(tail.gains, b.outputs[tail.left], b.outputs[tail.right], b.delaySends[tail.send],
                tail.signal, tail.env, tail.length);
}

void DrumVoice::endLanes(int32_t count) {
    if (startOffset >= count) {
        startOffset -= count;
        if (pendingReleaseOffset >= 0) pendingReleaseOffset -= count;
        return;
    }
    if (startOffset < 0 && pendingReleaseOffset >= count) {
        pendingReleaseOffset -= count;
        return;
    }
    startOffset = -1;
    releaseOffset = -1;
    pendingReleaseOffset = -1;
}

void DrumVoice::renderLanes(DrumVoice* const* group, int32_t size, const int32_t* from,
                            const SongTime* const* times, const LaneTail* tails,
                            const VoiceBuffers* slots, int32_t count, const LaneKernels& kernels,
                            float* scratch) {
    if (size == 1) {
        // Alone, the plain chain is faster than the lanes.
        DrumVoice& v = *group[0];
        v.addTail(tails[0], slots[0], kernels);
        v.renderRun(slots[0], from[0], count - from[0], *times[0]);
        v.endLanes(count);
        return;
    }
    int32_t length[kFilterLanes] = {};
    for (int32_t s = 0; s < size; ++s) length[s] = count - from[s];
    renderLaneChain(group, size, length, times, slots, count, kernels, scratch);

    for (int32_t s = 0; s < size; ++s) {
        DrumVoice& v = *group[s];
        const int32_t n = length[s];
        const int32_t at = from[s];
        v.addTail(tails[s], slots[s], kernels);
        kernels.drive(v.drive.gains(), slots[s].mix, n);
        kernels.amp(v.amp.gains(), slots[s].outputs[v.outLeft] + at,
                    slots[s].outputs[v.outRight] + at, slots[s].delaySends[v.delaySend] + at,
                    slots[s].mix, slots[s].modulation[v.ampEnvSource], n);
        v.endLanes(count);
    }
}

void DrumVoice::renderLaneChain(DrumVoice* const* group, int32_t size, const int32_t* length,
                                const SongTime* const* times, const VoiceBuffers* slots,
                                int32_t count, const LaneKernels& kernels, float* scratch) {
    // Envelopes: each envelope's blocks of 32 after its release point, as AdEnvelope::process
    // renders them, run in the kernel; a block whose threshold was crossed is rendered again.
    const int32_t width = kernels.group;
    const int32_t lanes = 2 * size;
    AdEnvelope* env[kEnvelopeLanes];
    float* buffer[kEnvelopeLanes];
    double level[kEnvelopeLanes];
    int32_t at[kEnvelopeLanes];
    bool inKernel[kEnvelopeLanes];
    float* const chunkScratch = scratch + 2 * static_cast<size_t>(count);
    for (int32_t l = 0; l < lanes; ++l) {
        DrumVoice& v = *group[l / 2];
        env[l] = l % 2 == 0 ? &v.env1 : &v.env2;
        buffer[l] = slots[l / 2].modulation[l % 2];
        level[l] = env[l]->beginLanes(buffer[l], length[l / 2], at[l]);
        // A note's first chunk then runs in the kernel, not alone.
        if (at[l] + kChunk <= length[l / 2]) env[l]->foldAttack(level[l]);
    }
    // Each round runs, in one kernel call, as many whole chunks as every envelope in it has
    // left, up to the first chunk in which one crossed its threshold; envelopes that cannot run
    // in the kernel render one chunk alone. A lane's recurrence is asked for again only after
    // its state may have changed (a chunk rendered alone). Unused lanes hold 0 and share one
    // scratch block.
    EnvelopeLanes e;
    bool known[kEnvelopeLanes];
    auto park = [&e, &inKernel, chunkScratch](int32_t l) {
        inKernel[l] = false;
        e.level[l] = e.m[l] = e.c[l] = 0.0;
        e.sign[l] = 1.0;
        e.limit[l] = HUGE_VAL;
        e.out[l] = chunkScratch;
    };
    for (int32_t l = 0; l < 2 * width; ++l) {
        park(l);
        known[l] = false;
    }
    for (;;) {
        bool any = false;
        int32_t chunks = count / kChunk;
        for (int32_t l = 0; l < lanes; ++l) {
            if (at[l] + kChunk > length[l / 2]) {
                if (inKernel[l]) park(l);
                continue;
            }
            if (!known[l]) {
                known[l] = env[l]->laneRecurrence(level[l], e.m[l], e.c[l], e.sign[l], e.limit[l]);
            }
            if (known[l]) {
                any = true;
                inKernel[l] = true;
                e.level[l] = level[l];
                e.out[l] = buffer[l] + at[l];
                chunks = std::min(chunks, (length[l / 2] - at[l]) / kChunk);
            } else {
                env[l]->renderAlone(buffer[l] + at[l], kChunk, level[l]);
                at[l] += kChunk;
                park(l);
            }
        }
        if (!any) {
            // Only envelopes rendered alone, if any: another round for them.
            bool left = false;
            for (int32_t l = 0; l < lanes; ++l) left = left || at[l] + kChunk <= length[l / 2];
            if (!left) break;
            continue;
        }
        const int32_t done = kernels.envelopes(e, chunks);
        for (int32_t l = 0; l < lanes; ++l) {
            if (!inKernel[l]) continue;
            at[l] += done * kChunk;
            if (!(e.sign[l] * e.level[l] >= e.limit[l])) {
                level[l] = e.level[l];
            } else {
                level[l] = e.start[l];
                env[l]->renderAlone(buffer[l] + at[l] - kChunk, kChunk, level[l]);
                known[l] = false;
            }
        }
    }
    for (int32_t l = 0; l < lanes; ++l) {
        const float result = env[l]->endLanes(buffer[l] + at[l], length[l / 2] - at[l], level[l]);
        if (l % 2 == 1) group[l / 2]->activityLevel = result;
    }

    for (int32_t s = 0; s < size; ++s) {
        DrumVoice& v = *group[s];
        const int32_t n = length[s];
        float* const* m = slots[s].modulation;
        // A crack whose every sample gives the mixer the same factor is not read sample by
        // sample, so it is not written either: only its state moves on.
        const MixGains gains = v.mixer.gains();
        float crackSample;
        bool steady;
        const bool uniform = v.crack.uniformProduct(gains.crackLevel, crackSample, steady);
        if (uniform) {
            if (!steady) v.crack.advance(n);
        } else {
            v.crack.process(m[2], n);
        }
        v.osc2.process(slots[s].osc2, slots[s].mix, m[v.osc2PitchEnvSource],
                       m[v.osc2PitchEnvSource], n);
        v.osc1.process(slots[s].mix, slots[s].osc2, m[v.osc1PitchEnvSource], m[v.osc1FmEnvSource],
                       n);
        if (uniform) {
            const double scale = gains.crackKeep + crackSample * gains.crackLevel;
            kernels.mixScaled(gains, slots[s].mix, slots[s].osc2, m[v.osc2LevelEnvSource], scale,
                              n);
        } else {
            kernels.mix(gains, slots[s].mix, slots[s].osc2, m[v.osc2LevelEnvSource], m[2], n);
        }
    }

    // Filters; unused lanes filter silence in the scratch buffer. The lanes are independent, so
    // the kernel stops at the longest voice's end: the old notes' groups often end early.
    int32_t longest = 0;
    for (int32_t s = 0; s < size; ++s) longest = std::max(longest, length[s]);
    FilterLanes f;
    for (int32_t s = 0; s < width; ++s) {
        if (s < size) {
            DrumVoice& v = *group[s];
            v.filter.beginRun(f.run[s], *times[s]);
            f.counter[s] = v.filter.samplesToUpdate();
            f.io[s] = slots[s].mix;
            f.env[s] = slots[s].modulation[v.filterEnvSource];
            f.length[s] = length[s];
        } else {
            f.run[s] = f.run[0];
            f.run[s].band = f.run[s].low = f.run[s].in1 = f.run[s].in2 = 0.0;
            f.counter[s] = kFilterUpdateInterval;
            f.io[s] = scratch;
            f.env[s] = scratch + count;
            f.length[s] = longest;
        }
    }
    kernels.filter(f, longest);
    for (int32_t s = 0; s < size; ++s) group[s]->filter.endRun(f.run[s], f.counter[s]);
}

}  // namespace drubel
