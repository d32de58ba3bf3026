// Construction, sample-rate lifecycle, the processing cycle and host information.
#include "plugin/drumsynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "diagnostics/diagnostics.h"
#include "dsp/outputlanes.h"
#include "kits/presets.h"
#include "params/synctables.h"
#include "shared/outofmemory.h"

namespace drubel {

using vst2::VstInt32;

namespace {

// Rates above this are limited to it: no interface runs faster, and the delay lines of a host's
// absurd rate (1e30, infinity) could not be allocated, which would refuse every later instance.
constexpr float kMaxEngineRate = 768000.0f;
// Rates below this are raised to it: no interface runs slower, and at a few hertz every time
// constant of the engine (envelopes, sweeps, DC blockers) would pass a sample.
constexpr float kMinEngineRate = 8000.0f;

// The host's time information as the synced units read it; none gives the default record.
SongTime songTime(const vst2::VstTimeInfo* info) {
    SongTime time;
    if (info != nullptr) {
        time.tempo = info->tempo;
        time.quarters = info->ppqPos;
        time.playing = (info->flags & vst2::kVstTransportPlaying) != 0;
    }
    return time;
}

// The rate the engine runs at for the host's rate: 1.0 or less, and no number, mean 44100.
float engineRate(float rate) {
    if (!(rate > 1.0f) || !std::isfinite(rate)) return 44100.0f;
    return std::clamp(rate, kMinEngineRate, kMaxEngineRate);
}

}  // namespace

PercussionPlugin::PercussionPlugin(vst2::HostCallback host)
    : PluginBase(host, kNumPrograms, kNumParameters) {
    for (int d = 0; d < kNumDelays; ++d) {
        for (int q = 0; q < kDelayParams; ++q) {
            delayValues[d][q].store(delayRecord(q).defaultValue);
            backupDelayValues[d][q].store(0.0f);
        }
    }
    for (auto& level : displayLevels) level.store(0.0f);
    for (auto& start : voiceStarts) start.store(kNoStart);
    for (int g = 0; g < kGlobalParams; ++g) globalValues[g].store(globalRecord(g).defaultValue);
    if (host == nullptr) return;

    // The display texts of pitch and cutoff need the tables before the first resume.
    rateTables.store(&sampleRateTables(engineRate(sampleRate)));
    for (int s = 0; s < kNumSounds; ++s) {
        sounds[s].index = s;
        backupSounds[s].index = s;
    }
    kits.reset(new (std::nothrow) Kit[kNumPrograms]);
    if (kits) {
        setProgram(0);
    } else {
        setOutOfMemory();
    }
    setUniqueID(kUniqueId);
    setNumInputs(0);
    setNumOutputs(kNumOutputs);
    canProcessReplacing(true);
    hasVu(false);
    hasClip(false);
    isSynth(true);
    voiceCursor = 0;
    pendingProgram.store(0);
    programChangePending.store(false);
    if (kits) panel = createPanel(*this);
    hasEditor(panel != nullptr);
}

PercussionPlugin::~PercussionPlugin() {
    panel.reset();
}

bool PercussionPlugin::editorGetRect(vst2::ERect** rect) {
    return panel && panel->getRect(rect);
}

bool PercussionPlugin::editorOpen(void* parentWindow) {
    return panel && panel->open(parentWindow);
}

void PercussionPlugin::editorClose() {
    if (panel) panel->close();
}

void PercussionPlugin::editorIdle() {
    if (panel) panel->idle();
}

bool PercussionPlugin::editorKeyDown(vst2::VstInt32 character, vst2::VstIntPtr virtualKey,
                                     float modifiers) {
    return panel &&
           panel->keyDown(character, static_cast<int>(virtualKey), static_cast<int>(modifiers));
}

bool PercussionPlugin::editorKeyUp(vst2::VstInt32 character, vst2::VstIntPtr virtualKey,
                                   float modifiers) {
    return panel &&
           panel->keyUp(character, static_cast<int>(virtualKey), static_cast<int>(modifiers));
}

vst2::AEffect* PercussionPlugin::create(vst2::HostCallback host) {
    if (host == nullptr || host(nullptr, vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    try {
        std::unique_ptr<PercussionPlugin> plugin(new (std::nothrow) PercussionPlugin(host));
        if (!plugin || outOfMemory()) return nullptr;
        return plugin.release()->getAeffect();
    } catch (...) {
        return nullptr;
    }
}

bool loadFactoryKit(vst2::AEffect* effect, int factoryKit) {
    if (effect == nullptr || effect->magic != vst2::kEffectMagic || effect->uniqueID != kUniqueId) {
        return false;
    }
    auto* plugin = dynamic_cast<PercussionPlugin*>(vst2::PluginBase::fromEffect(effect));
    if (plugin == nullptr || factoryKit < 0 || factoryKit >= kNumFactoryKits) return false;
    plugin->loadFactoryKit(factoryKit);
    return true;
}

bool PercussionPlugin::allocateWorkBuffers(int32_t size) {
    auto fresh = [size](std::unique_ptr<float[]>& buffer) {
        buffer.reset();
        buffer.reset(new (std::nothrow) float[size]());
        if (!buffer) setOutOfMemory();
        return static_cast<bool>(buffer);
    };
    if (!fresh(mixBuffer) || !fresh(osc2Buffer)) return false;
    for (auto& send : delaySendBuffers) {
        if (!fresh(send)) return false;
    }
    for (auto& modulation : modulationBuffers) {
        if (!fresh(modulation)) return false;
    }
    if (!voiceGroups.allocate(size)) {
        setOutOfMemory();
        return false;
    }
    for (auto& bus : ownBuses) {
        if (!fresh(bus)) return false;
    }
    return fresh(discardBuffer);
}

void PercussionPlugin::resume() {
    for (CBass& stage : outputStages) {
        stage.setCoefficient(0.1f);
        stage.setSmoothGain(0.3f);
        stage.setDryGain(0.2f);
    }
    // A host's block size above the cap is rendered in pieces; 0 or 1 means 1024.
    allocatedBlockSize = 0;
    const int32_t size = blockSize > 1 ? std::min(blockSize, kMaxWorkBlock) : 1024;
    if (!allocateWorkBuffers(size)) return;
    allocatedBlockSize = size;
    const float rate = engineRate(sampleRate);
    for (DelayEffect& delay : delays) {
        delay.setSampleRate(rate);
        delay.reset();
    }
    const SampleRateTables& tables = sampleRateTables(rate);
    rateTables.store(&tables);
    for (DrumVoice& voice : voices) {
        voice.usePowerCache(&voicePowers);
        voice.setSampleRate(tables);
    }
    for (DrumVoice& voice : voices) voice.init(&sounds[0]);
    publishVoiceLights();  // silenced voices light nothing until the next block
    recordVoiceActivity(true);
    needIdle();
    wantEvents(1);
    runDiagnosticsOnce(this);
}

void PercussionPlugin::setSampleRate(float rate) {
    const float previous = sampleRate;
    sampleRate = rate;
    if (rate != previous) resume();
}

void PercussionPlugin::setBlockSize(VstInt32 size) {
    blockSize = size;
    const int32_t wanted = size > 1 ? std::min(size, kMaxWorkBlock) : 1024;
    if (wanted != allocatedBlockSize) resume();
}

// The buses are rendered in the host's cleared buffers, where the DC blockers and output stages
// then run in place.
void PercussionPlugin::processReplacing(float**, float** outputs, VstInt32 frames) {
    if (frames <= 0 || outputs == nullptr) return;
    for (int o = 0; o < kNumOutputs; ++o) {
        if (outputs[o] != nullptr) std::memset(outputs[o], 0, sizeof(float) * frames);
    }
    render(outputs, frames, false);
}

// The host's buffers hold sound of its own: the buses are rendered in the plug-in's own buffers,
// through their DC blockers and output stages, and then added.
void PercussionPlugin::process(float**, float** outputs, VstInt32 frames) {
    render(outputs, frames, true);
}

void PercussionPlugin::render(float* const* outputs, int32_t frames, bool accumulate) {
    if (!claimAudioThread()) return;
    if (frames <= 0 || outputs == nullptr || allocatedBlockSize <= 0) return;
    const SongTime time = songTime(
        getTimeInfo(vst2::kVstTempoValid | vst2::kVstPpqPosValid | vst2::kVstTransportPlaying));
    drainDeferredEvents();
    applyPendingChanges();
    for (int32_t offset = 0; offset < frames; offset += allocatedBlockSize) {
        const int32_t count = std::min(allocatedBlockSize, frames - offset);
        float* piece[kNumOutputs];
        for (int o = 0; o < kNumOutputs; ++o) {
            if (accumulate) {
                piece[o] = ownBuses[o].get();
                std::memset(piece[o], 0, sizeof(float) * count);
            } else {
                piece[o] = outputs[o] != nullptr ? outputs[o] + offset : discardBuffer.get();
            }
        }
        // A later piece of an over-long block sees the song position of its own first sample.
        SongTime pieceTime = time;
        if (offset > 0) {
            pieceTime.quarters +=
                offset * (time.tempo / 60.0) / static_cast<double>(engineRate(sampleRate));
        }
        renderPiece(piece, count, pieceTime, offset + count >= frames);
        if (!accumulate) continue;
        for (int o = 0; o < kNumOutputs; ++o) {
            float* const out = outputs[o];
            if (out == nullptr) continue;
            for (int32_t i = 0; i < count; ++i) out[offset + i] += piece[o][i];
        }
    }
    publishVoiceLights();
    recordVoiceActivity(false);
}

// Only rendering, resume and note starts change a voice's activity; note starts keep their own
// entries up to date, and a block renders only voices whose activity was above 0.
void PercussionPlugin::recordVoiceActivity(bool all) {
    for (int v = 0; v < kNumVoices; ++v) {
        if (all || voiceActivity[v] > 0.0f) voiceActivity[v] = voices[v].activity();
    }
}

// The panel's lights read this snapshot, never the voices themselves: a voice's fields belong to
// the audio thread. Sound and key share one word, so a reading never pairs one start's sound
// with another's key.
void PercussionPlugin::publishVoiceLights() {
    for (int v = 0; v < kNumVoices; ++v) {
        displayLevels[v].store(voices[v].displayLevel(), std::memory_order_relaxed);
        const Sound* s = voices[v].pendingSound;
        const uint32_t key = static_cast<uint32_t>(voices[v].pendingKey) & 0xFFFFu;
        voiceStarts[v].store(
            s != nullptr ? (static_cast<uint32_t>(s->index) << 16) | key : kNoStart,
            std::memory_order_relaxed);
    }
}

// The thread that renders is the audio thread; it alone touches the voices. False in the one
// case where this block must not render: before the first block another thread may have been
// scheduling notes directly, and is not done yet.
bool PercussionPlugin::claimAudioThread() {
    const std::thread::id self = std::this_thread::get_id();
    if (audioThread.load(std::memory_order_relaxed) != self) audioThread.store(self);
    return directSenders.load() == 0;
}

// Events from a thread other than the audio thread wait for its next block, so that only the
// audio thread schedules notes in the voices. Before the first block no thread renders, and
// events are handled at once as in a single-threaded host, by one sender at a time; the
// sequentially consistent handshake with claimAudioThread makes sure that either the first block
// sees such a sender (and renders nothing) or the sender sees the audio thread (and queues).
PercussionPlugin::EventRoute PercussionPlugin::routeEvents(const vst2::VstEvents* events) {
    const std::thread::id self = std::this_thread::get_id();
    const std::thread::id audio = audioThread.load();
    if (audio == self) return EventRoute::direct;
    if (audio == std::thread::id()) {
        const bool alone = directSenders.fetch_add(1) == 0;
        if (alone && audioThread.load() == std::thread::id()) return EventRoute::beforeFirstBlock;
        directSenders.fetch_sub(1);
    }
    // The list runs past its declared two entries, so it is read through a pointer.
    const vst2::VstEvent* const* list = events->events;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const vst2::VstEvent* e = list[i];
        if (e == nullptr || e->type != vst2::kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const vst2::VstMidiEvent*>(e);
        QueuedMidi message;
        message.deltaFrames = midi->deltaFrames;
        for (int b = 0; b < 3; ++b) message.data[b] = static_cast<unsigned char>(midi->midiData[b]);
        if (!deferredEvents.push(message)) break;  // full: the rest is dropped
    }
    return EventRoute::queued;
}

void PercussionPlugin::endDirectEvents(EventRoute route) {
    if (route == EventRoute::beforeFirstBlock) directSenders.fetch_sub(1);
}

void PercussionPlugin::drainDeferredEvents() {
    // Bounded, since a sender may keep pushing while the audio thread drains.
    QueuedMidi message;
    for (uint32_t n = 0; n < EventQueue::kCapacity && deferredEvents.pop(message); ++n) {
        vst2::VstMidiEvent midi{};
        midi.type = vst2::kVstMidiType;
        midi.byteSize = sizeof(midi);
        midi.deltaFrames = message.deltaFrames;
        for (int b = 0; b < 3; ++b) midi.midiData[b] = static_cast<char>(message.data[b]);
        handleMidi(midi);
    }
}

// Changes made on any thread since the last block reach the voices and delays here, on the
// audio thread, before anything renders.
void PercussionPlugin::applyPendingChanges() {
    const uint32_t changedSounds = soundsToReapply.exchange(0, std::memory_order_acquire);
    if (changedSounds != 0) {
        for (int v = 0; v < kNumVoices && v < globalValue(kNumberOfVoices); ++v) {
            const Sound* s = voices[v].pendingSound;
            if (s != nullptr && (changedSounds & (1u << s->index))) voices[v].applySound();
        }
    }
    const uint32_t changedDelays = delaysToApply.exchange(0, std::memory_order_acquire);
    for (int d = 0; d < kNumDelays; ++d) {
        if (changedDelays & (1u << d)) applyDelaySettings(d);
    }
}

void PercussionPlugin::applyDelaySettings(int d) {
    DelayEffect& delay = delays[d];
    delay.setTime(delayValue(d, kDelayTime));
    delay.setSync(kDelaySyncTable[syncStep(delayValue(d, kDelaySync), kDelaySyncSteps)].clocks);
    delay.setFeedback(delayValue(d, kDelayFeedback));
    delay.setSpread(delayValue(d, kDelaySpread));
    delay.setModSpeed(delayValue(d, kDelayModSpeed));
    delay.setModDepth(delayValue(d, kDelayModDepth));
    delay.setLoCut(delayValue(d, kDelayLoCut));
    delay.setHiCut(delayValue(d, kDelayHiCut));
}

void PercussionPlugin::renderPiece(float* const* outputs, int32_t count, const SongTime& time,
                                   bool lastPiece) {
    float* const sends[kNumDelays] = {delaySendBuffers[0].get(), delaySendBuffers[1].get()};
    float* const modulation[3] = {modulationBuffers[0].get(), modulationBuffers[1].get(),
                                  modulationBuffers[2].get()};
    const VoiceBuffers buffers{outputs, sends, mixBuffer.get(), osc2Buffer.get(), modulation};
    // Number of Voices is read afresh on every step, as a float.
    voiceGroups.begin(buffers, time, count);
    for (int i = 0; i < kNumVoices && i < globalValue(kNumberOfVoices); ++i) {
        DrumVoice& voice = voices[i];
        if (lastPiece) voice.clampScheduled(count);
        if (voice.activity() > 0.0f || voice.startOffset >= 0) voiceGroups.add(voice);
    }
    voiceGroups.finish();
    delays[0].process(outputs[0], outputs[1], sends[0], time, count);
    delays[1].process(outputs[2], outputs[3], sends[1], time, count);
    processOutputStages(dcBlockers, outputStages, outputs, kNumOutputs, count);
}

int PercussionPlugin::selectedSound() const {
    return static_cast<int>(globalValues[kSelectedSound].load(std::memory_order_relaxed));
}

bool PercussionPlugin::getOutputProperties(VstInt32 index, vst2::VstPinProperties* properties) {
    if (index < 0 || index >= kNumOutputs) return false;
    std::snprintf(properties->label, sizeof(properties->label), "Drb %1d", index + 1);
    std::snprintf(properties->shortLabel, sizeof(properties->shortLabel), "Drb %1d", index + 1);
    properties->flags =
        index < 4 ? (vst2::kVstPinIsActive | vst2::kVstPinIsStereo) : vst2::kVstPinIsActive;
    return true;
}

bool PercussionPlugin::getEffectName(char* name) {
    std::strcpy(name, "Drubel");
    return true;
}

bool PercussionPlugin::getVendorString(char* text) {
    std::strcpy(text, "Morvane");
    return true;
}

bool PercussionPlugin::getProductString(char* text) {
    std::strcpy(text, "Drubel");
    return true;
}

VstInt32 PercussionPlugin::canDo(char* text) {
    static const char* const kCanDo[] = {"receiveVstEvents", "receiveVstMidiEvent",
                                         "receiveVstTimeInfo"};
    for (const char* c : kCanDo) {
        if (std::strcmp(text, c) == 0) return 1;
    }
    return -1;
}

}  // namespace drubel
