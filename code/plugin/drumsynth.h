// The plug-in object: owns the voices, sounds, kits, delays, output stages and work buffers of
// one instance and answers the host's VST 2 operations.
//
// Threads (docs/threads.md): the host renders on its audio thread and changes parameters and
// programs from others. Everything written across threads is a relaxed atomic (sound, kit, delay
// and global values, the compare flags, the pending program). A change that a voice or a delay
// must pick up is flagged (soundsToReapply, delaysToApply) and applied by the audio thread at the
// start of its next block, and MIDI from any other thread waits in a lock-free queue for that
// moment, so the voices and delays themselves are only ever touched by the audio thread. The
// fields below are grouped by the thread that owns them.
//
// The class is written in one file per concern: drumsynth.cpp (construction, sample-rate
// lifecycle, the processing cycle, host information), drumsynthmidi.cpp (MIDI notes and
// controllers), drumsynthparams.cpp (parameter dispatch and texts), drumsynthkits.cpp (programs,
// MIDI program changes, the kit commands and kit editing).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "dsp/cbass.h"
#include "dsp/cintdif.h"
#include "dsp/delay.h"
#include "dsp/powercache.h"
#include "engine/sound.h"
#include "engine/voice.h"
#include "engine/voicegroup.h"
#include "kits/druminit.h"
#include "params/parameters.h"
#include "plugin/panellink.h"
#include "plugin/panelmodel.h"
#include "shared/eventqueue.h"
#include "shared/tables.h"
#include "vst2/pluginbase.h"

namespace drubel {

constexpr int kNumVoices = 64;
constexpr int kNumPrograms = 16;
constexpr int kNumOutputs = 8;
constexpr int32_t kUniqueId = 0x33454472;  // "3EDr"
// Work buffers never exceed this; longer host blocks are rendered in pieces.
constexpr int32_t kMaxWorkBlock = 16384;

// The audio thread reads these on every block; a lock behind an atomic would be a lock there.
static_assert(std::atomic<std::thread::id>::is_always_lock_free);
static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);

class PercussionPlugin : public vst2::PluginBase {
public:
    explicit PercussionPlugin(vst2::HostCallback host);
    ~PercussionPlugin() override;

    // Builds an instance for `main`: null for a host that is no VST 2 host, after any failure
    // while building, and while the process-wide out-of-memory flag is set.
    static vst2::AEffect* create(vst2::HostCallback host);

    // Host operations.
    void setParameter(vst2::VstInt32 index, float value) override;
    float getParameter(vst2::VstInt32 index) override;
    void process(float** inputs, float** outputs, vst2::VstInt32 frames) override;
    void processReplacing(float** inputs, float** outputs, vst2::VstInt32 frames) override;
    void setProgram(vst2::VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(vst2::VstInt32 index, char* text) override;
    void getParameterDisplay(vst2::VstInt32 index, char* text) override;
    void getParameterName(vst2::VstInt32 index, char* text) override;
    void setSampleRate(float rate) override;
    void setBlockSize(vst2::VstInt32 size) override;
    void resume() override;
    vst2::VstInt32 processEvents(vst2::VstEvents* events) override;
    vst2::VstInt32 getNumCategories() override { return 1; }
    bool getProgramNameIndexed(vst2::VstInt32 category, vst2::VstInt32 index, char* text) override;
    bool copyProgram(vst2::VstInt32 destination) override;
    bool getOutputProperties(vst2::VstInt32 index, vst2::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    vst2::VstInt32 getVendorVersion() override { return 1; }
    vst2::VstInt32 canDo(char* text) override;
    vst2::VstInt32 fxIdle() override;
    vst2::VstInt32 getMidiProgramName(vst2::VstInt32 channel, vst2::MidiProgramName* name) override;
    vst2::VstInt32 getCurrentMidiProgram(vst2::VstInt32 channel,
                                         vst2::MidiProgramName* name) override;
    bool getMidiKeyName(vst2::VstInt32 channel, vst2::MidiKeyName* key) override;
    bool beginSetProgram() override;
    bool endSetProgram() override;
    bool editorGetRect(vst2::ERect** rect) override;
    bool editorOpen(void* parentWindow) override;
    void editorClose() override;
    void editorIdle() override;
    bool editorKeyDown(vst2::VstInt32 character, vst2::VstIntPtr virtualKey,
                       float modifiers) override;
    bool editorKeyUp(vst2::VstInt32 character, vst2::VstIntPtr virtualKey,
                     float modifiers) override;

    // Kit commands.
    virtual void initSound(int sound);
    virtual void initKit();
    virtual void loadFactorySound(int destination, int factoryKit, int factorySound);
    virtual void loadFactoryKit(int factoryKit);
    virtual void randomSound(int sound);
    virtual void randomKit();
    virtual void copyKit();
    virtual void pasteKit();
    virtual void copySound();
    virtual void pasteSound();
    virtual void loadSoundFromKit(int kit, int sound);
    virtual void compareKit();
    virtual void compareSound();
    virtual void storeBackup();
    virtual void backupSound(int sound);
    virtual void swapWithBackup();
    virtual void swapSoundWithBackup(int sound);
    virtual void recallKit();
    virtual void recallSound();
    virtual void getKitSoundName(int kit, int sound, char* text);
    // A command of the panel's edit or ROM menu; the sound commands act on the selected sound.
    void runCommand(PanelCommand command);
    virtual void noteOn(const vst2::VstMidiEvent& event);
    virtual void noteOff(const vst2::VstMidiEvent& event);
    virtual void controlChange(const unsigned char* data);
    virtual void pitchBend(const unsigned char* data);
    virtual void programChange(const unsigned char* data);
    virtual int allocateVoice();

    // Read-outs for tests, tools and the panel.
    const Sound& sound(int s) const { return sounds[s]; }
    const Kit& kit(int k) const { return kits[k]; }
    float globalValue(int g) const { return globalValues[g].load(std::memory_order_relaxed); }
    float delayValue(int d, int q) const {
        return delayValues[d][q].load(std::memory_order_relaxed);
    }
    bool isKitCompareActive() const { return kitCompareActive.load(); }
    bool isSoundCompareActive() const { return soundCompareActive.load(); }
    bool isProgramChangePending() const { return programChangePending.load(); }
    int32_t workBlockSize() const { return allocatedBlockSize; }
    void setSoloSelectedSound(bool on) { soloSelectedSound.store(on); }
    const DrumVoice& voice(int v) const { return voices[v]; }
    PanelLink* panelLink() const { return panel.get(); }
    // A voice's display level as of the last rendered block; safe from any thread.
    float voiceDisplayLevel(int v) const {
        return displayLevels[v].load(std::memory_order_relaxed);
    }
    // The sound and the key offset of a voice's latest start as of the last rendered block;
    // false for a voice that never started. Safe from any thread.
    bool voiceStart(int v, int& soundIndex, int& key) const {
        const uint32_t packed = voiceStarts[v].load(std::memory_order_relaxed);
        if (packed == kNoStart) return false;
        soundIndex = static_cast<int>(packed >> 16);
        key = static_cast<int>(packed & 0xFFFFu);
        return true;
    }
    bool isSoloSelectedSound() const { return soloSelectedSound.load(); }
    // The plug-in's Selected Sound and Number of Voices, as their native values.
    int selectedSoundIndex() const { return selectedSound(); }
    int numberOfVoicesShown() const { return static_cast<int>(globalValue(kNumberOfVoices)); }

private:
    int selectedSound() const;
    void setSoundParameter(int sound, int row, float normalized);
    void setDelayParameter(int delay, int row, float normalized);
    void setGlobalParameter(int row, float normalized);
    void endCompareForKit();
    void endCompareForSound(int sound);
    void rePush();
    bool allocateWorkBuffers(int32_t size);
    void render(float* const* outputs, int32_t frames, bool accumulate);
    // Where processEvents' events go: handled at once on the audio thread (or before any block
    // has been rendered), or queued for the audio thread's next block.
    enum class EventRoute { direct, beforeFirstBlock, queued };
    EventRoute routeEvents(const vst2::VstEvents* events);
    void endDirectEvents(EventRoute route);
    void handleMidi(const vst2::VstMidiEvent& event);
    bool claimAudioThread();
    void drainDeferredEvents();
    void applyPendingChanges();
    void applyDelaySettings(int delay);
    void publishVoiceLights();
    // All voices, or those whose activity a block can have changed.
    void recordVoiceActivity(bool all);
    void renderPiece(float* const* outputs, int32_t count, const SongTime& time, bool lastPiece);

    // Audio thread: the engine that renders, and the MIDI notes that it schedules. resume (with
    // processing stopped) allocates the buffers and resets the rest.
    DrumVoice voices[kNumVoices];
    PowerCache voicePowers;  // the voices' note starts' powers
    int32_t voiceCursor = 0;
    DelayEffect delays[kNumDelays];
    CIntDif dcBlockers[kNumOutputs];
    CBass outputStages[kNumOutputs];
    std::unique_ptr<float[]> mixBuffer;
    std::unique_ptr<float[]> osc2Buffer;
    std::unique_ptr<float[]> modulationBuffers[3];
    std::unique_ptr<float[]> delaySendBuffers[kNumDelays];
    std::unique_ptr<float[]> ownBuses[kNumOutputs];  // the accumulating process renders here
    std::unique_ptr<float[]> discardBuffer;          // stands in for outputs the host left null
    VoiceGroups voiceGroups;                         // the voices of a block side by side in lanes
    int32_t allocatedBlockSize = 0;

    // Any thread: the values as relaxed atomics, the flags that hand changes to the audio thread,
    // and the queue and handshake of MIDI from other threads.
    std::unique_ptr<Kit[]> kits;
    Sound sounds[kNumSounds];
    Sound backupSounds[kNumSounds];
    std::atomic<float> backupDelayValues[kNumDelays][kDelayParams];
    std::atomic<float> delayValues[kNumDelays][kDelayParams];
    std::atomic<float> globalValues[kGlobalParams];
    std::atomic<bool> soloSelectedSound{false};
    std::atomic<bool> kitCompareActive{false};
    std::atomic<bool> soundCompareActive{false};
    std::atomic<int32_t> pendingProgram{0};
    std::atomic<bool> programChangePending{false};
    std::atomic<const SampleRateTables*> rateTables{nullptr};
    std::atomic<uint32_t> soundsToReapply{0};      // bit s: voices of sound s re-read it
    std::atomic<uint32_t> delaysToApply{0};        // bit d: delay d takes its values
    EventQueue deferredEvents;                     // MIDI from other threads, for the next block
    std::atomic<std::thread::id> audioThread{};    // the thread of the latest block; none before
    std::atomic<int32_t> directSenders{0};         // events handled at once before the first block
    std::atomic<float> displayLevels[kNumVoices];  // stored by the audio thread after each block
    static constexpr uint32_t kNoStart = 0xFFFFFFFFu;
    std::atomic<uint32_t> voiceStarts[kNumVoices];  // sound << 16 | key, for the panel's lights

    // Panel thread (the kit commands of its menus): the clipboards.
    Kit kitClipboard;
    bool kitClipboardFull = false;
    Sound soundClipboard;
    bool soundClipboardFull = false;

    // Panel thread: the panel, made by the constructor, closed and deleted first by the
    // destructor.
    std::unique_ptr<PanelLink> panel;

    // Audio thread: each voice's activity() as it stands between blocks, so that the search for
    // a voice at a note start reads one short row instead of a line of each of 61 voices.
    float voiceActivity[kNumVoices] = {};
};

// For programs that link the instrument in, such as the renderer: loads a factory kit (0..7)
// into the current program of the instance behind `effect`, as the panel's ROM menu does. False
// for a record that no PercussionPlugin made, or a kit number outside the factory kits.
bool loadFactoryKit(vst2::AEffect* effect, int factoryKit);

}  // namespace drubel
