#include "engine/voice.h"

#include <algorithm>

#include "params/parameters.h"
#include "params/synctables.h"

namespace drubel {

namespace {

constexpr float kSemitone = 0.00390625f;  // 1/256 of the pitch range

// An envelope-select style value 0 or 1, truncated.
int32_t source(float v) {
    return v >= 1.0f ? 1 : 0;
}

int32_t clampedIndex(float v, int32_t last) {
    const int32_t i = v > 0.0f ? static_cast<int32_t>(v) : 0;
    return std::min(i, last);
}

}  // namespace

DrumVoice::DrumVoice() {
    drive.setUpperLimit(1.0f);
    drive.setLowerLimit(-1.0f);
    setSampleRate(sampleRateTables(44100.0f));
}

void DrumVoice::setSampleRate(const SampleRateTables& tables) {
    env1.setSampleRate(tables.sampleRate);
    env2.setSampleRate(tables.sampleRate);
    crack.setSampleRate(tables.sampleRate);
    filter.setRateTables(&tables);
    osc1.setRateTables(&tables);
    osc2.setRateTables(&tables);
}

void DrumVoice::usePowerCache(PowerCache* cache) {
    env1.usePowerCache(cache);
    env2.usePowerCache(cache);
    crack.usePowerCache(cache);
}

void DrumVoice::init(const Sound* s) {
    releaseOffset = -1;
    sound = pendingSound = s;
    keyPitch = 0.0f;
    velocity = 1.0f;
    key = 0;
    applySound();
    env1.reset();
    env2.reset();
    crack.reset();
    osc1.reset();
    osc2.reset();
    mixer.reset();
    filter.reset();
    amp.recompute();
    activityLevel = 0.0f;
}

void DrumVoice::start(int32_t offset, const Sound* s, int32_t k, float v) {
    startOffset = offset;
    pendingSound = s;
    pendingKey = k;
    pendingVelocity = v;
    pendingKeyPitch = static_cast<float>(k) * kSemitone;
    pendingReleaseOffset = -1;
    activityLevel = 2.0f;
}

void DrumVoice::release(int32_t offset) {
    pendingReleaseOffset = offset;
}

void DrumVoice::clampScheduled(int32_t count) {
    if (count <= 0) return;
    if (startOffset >= count) startOffset = count - 1;
    if (pendingReleaseOffset >= count) pendingReleaseOffset = count - 1;
}

void DrumVoice::applySoundValues(bool noteStart) {
    if (sound == nullptr) return;
    const Sound& s = *sound;
    auto v = [&s](int row) { return s.getValue(row); };
    const float tune = v(kBendOffset) * 12.0f * kSemitone;

    if (noteStart) {
        env1.setSettingsForTrigger(v(kEnv1Attack), v(kEnv1Decay), v(kEnv1Shape), v(kEnv1Release));
        env2.setSettingsForTrigger(v(kEnv2Attack), v(kEnv2Decay), v(kEnv2Shape), v(kEnv2Release));
    } else {
        env1.setSettings(v(kEnv1Attack), v(kEnv1Decay), v(kEnv1Shape), v(kEnv1Release));
        env2.setSettings(v(kEnv2Attack), v(kEnv2Decay), v(kEnv2Shape), v(kEnv2Release));
    }
    crack.setSpeed(v(kCrackSpeed));
    crack.setLength(v(kCrackLength));

    osc1.setShape(static_cast<int32_t>(v(kOsc1Shape)));
    osc1.setPitch(v(kOsc1Pitch) + keyPitch + tune);
    osc1.setPitchEnv(v(kOsc1PitchEnv));
    osc1.setPitchEnvVelocity(v(kOsc1PitchEnvVel));
    osc1.setFm(v(kOsc1Fm));
    osc1.setFmEnv(v(kOsc1FmEnv));
    osc1.setFmEnvVelocity(v(kOsc1FmEnvVel));
    osc1PitchEnvSource = source(v(kOsc1PitchEnvSelect));
    osc1FmEnvSource = source(v(kOsc1FmEnvSelect));

    osc2.setShape(static_cast<int32_t>(v(kOsc2Shape)));
    osc2.setPitch(v(kOsc2Pitch) + keyPitch + tune);
    osc2.setPitchEnv(v(kOsc2PitchEnv));
    osc2.setPitchEnvVelocity(v(kOsc2PitchEnvVel));
    osc2PitchEnvSource = source(v(kOsc2PitchEnvSelect));

    mixer.setOsc1Level(v(kOsc1Level));
    mixer.setOsc2Level(v(kOsc2Level));
    mixer.setRingModLevel(v(kRingModLevel));
    mixer.setOsc2LevelEnv(v(kOsc2LevelEnv));
    mixer.setOsc2LevelEnvVelocity(v(kOsc2LevelEnvVel));
    mixer.setCrackLevel(v(kCrackLevel));
    osc2LevelEnvSource = source(v(kOsc2LevelEnvSelect));

    filter.setType(v(kFilterType));
    filter.setCutoff(v(kCutoff));
    filter.setResonance(v(kResonance));
    filter.setEnvAmount(v(kFilterEnv));
    filter.setEnvVelocity(v(kFilterEnvVel));
    filter.setModSpeed(v(kFilterModSpeed));
    filter.setModSync(kFilterModSyncTable[syncStep(v(kFilterModSync), kFilterModSyncSteps)].clocks);
    filter.setModDepth(v(kFilterModDepth));
    drive.setDrive(v(kDrive));
    filterEnvSource = source(v(kFilterEnvSelect));

    amp.setVolume(v(kAmpVolume));
    amp.setVelocityAmount(v(kAmpVelocity));
    amp.setPan(v(kPan));
    amp.setDelayMix(v(kDelayMix));
    outputSelect = clampedIndex(v(kOutput), kNumRoutes - 1);
    amp.setOutput(outputSelect);
    route();
}

void DrumVoice::route() {
    const OutputRoute& r = kOutputRoutes[outputSelect];
    outLeft = r.left;
    outRight = r.right;
    delaySend = r.send;
}

void DrumVoice::takeOverScheduledNote() {
    sound = pendingSound;
    key = pendingKey;
    velocity = pendingVelocity;
    releaseOffset = pendingReleaseOffset;
    keyPitch = pendingKeyPitch;
    applySoundValues(true);
    env1.trigger();
    env2.trigger();
    osc1.trigger(velocity);
    osc2.trigger(velocity);
    mixer.trigger(velocity);
    crack.trigger();
    filter.trigger(velocity);
    amp.setVelocity(velocity);
}

void DrumVoice::render(const VoiceBuffers& buffers, const SongTime& time, int32_t count) {
    if (count <= 0) return;
    if (startOffset >= count) {
        // The start lies in a later piece: play the old note through, carry the schedule.
        releaseOffset = -1;
        renderRun(buffers, 0, count, time);
        startOffset -= count;
        if (pendingReleaseOffset >= 0) pendingReleaseOffset -= count;
        return;
    }
    if (startOffset < 0) {
        if (pendingReleaseOffset >= count) {
            releaseOffset = -1;
            renderRun(buffers, 0, count, time);
            pendingReleaseOffset -= count;
            return;
        }
        releaseOffset = pendingReleaseOffset;
        renderRun(buffers, 0, count, time);
    } else {
        if (startOffset > 0) {
            releaseOffset = -1;
            renderRun(buffers, 0, startOffset, time);
        }
        takeOverScheduledNote();
        // The new note's run has no song time: a synced filter LFO runs at the fallback tempo.
        renderRun(buffers, startOffset, count - startOffset, SongTime{});
        startOffset = -1;
    }
    releaseOffset = -1;
    pendingReleaseOffset = -1;
}

void DrumVoice::renderRun(const VoiceBuffers& b, int32_t from, int32_t count,
                          const SongTime& time) {
    renderChain(b, from, count, time);
    amp.process(b.outputs[outLeft] + from, b.outputs[outRight] + from,
                b.delaySends[delaySend] + from, b.mix + from, b.modulation[ampEnvSource] + from,
                count);
}

// Everything up to the amplifier, which adds into the outputs.
void DrumVoice::renderChain(const VoiceBuffers& b, int32_t from, int32_t count,
                            const SongTime& time) {
    float* const m[3] = {b.modulation[0] + from, b.modulation[1] + from, b.modulation[2] + from};
    float* mix = b.mix + from;
    float* osc2Out = b.osc2 + from;
    const int32_t releaseAt = releaseOffset >= 0 ? releaseOffset - from : -1;
    env1.scheduleRelease(releaseAt);
    env2.scheduleRelease(releaseAt);
    env1.process(m[0], count);
    activityLevel = env2.process(m[1], count);
    crack.process(m[2], count);
    osc2.process(osc2Out, mix, m[osc2PitchEnvSource], m[osc2PitchEnvSource], count);
    osc1.process(mix, osc2Out, m[osc1PitchEnvSource], m[osc1FmEnvSource], count);
    mixer.process(mix, osc2Out, m[osc2LevelEnvSource], m[2], count);
    filter.process(mix, m[filterEnvSource], time, count);
    drive.process(mix, count);
}

}  // namespace drubel
