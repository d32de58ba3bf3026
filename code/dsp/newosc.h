// The raw sound source of a voice: band-limited wavetables, sample-and-hold, coloured noise and
// the built-in recordings, with pitch and FM depth taken from envelopes once per control block.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "shared/sample.h"
#include "shared/tables.h"

namespace drubel {

struct LaneKernels;

class Oscillator {
public:
    enum Shape : int32_t {
        kTriangle = 0,
        kSine = 1,
        kSquare = 2,
        kSawtooth = 3,
        kSampleHold = 4,
        kNoise = 5,
        kClosedHihat = 6,
        kOpenHihat = 7,
        kCrashCymbal = 8,
    };

    // Modulation is read at the first sample of every 32-sample block, counted from the note
    // start; a block may span two host blocks.
    static constexpr int32_t kControlBlock = 32;

    Oscillator();
    Oscillator(const Oscillator&) = delete;
    Oscillator& operator=(const Oscillator&) = delete;

    // Pitch increments for the engine's sample rate; the pointer must outlive the oscillator.
    // A null pointer keeps the current tables (44100 Hz until set).
    void setRateTables(const SampleRateTables* tables);

    void setShape(int32_t n);  // 0..8; other values are ignored
    void setPitch(float p);    // pitch units: 1.0 spans 256 semitones
    void setPitchEnv(float v);
    void setPitchEnvVelocity(float v);
    void setFm(float v);
    void setFmEnv(float v);
    void setFmEnvVelocity(float v);

    void trigger(float v);  // note start at velocity v (0..1)
    void reset();

    // Renders count samples into out. fmIn is only read while the FM depth is above 0; pitchEnv
    // and fmEnv only at control-block starts (noise also reads them where a call resumes a
    // block). Counts of 0 or less render nothing.
    void process(float* out, const float* fmIn, const float* pitchEnv, const float* fmEnv,
                 int32_t count);

    // The same rendering written sample by sample without the block loop; process() must match
    // it bit for bit. Kept for tests, not for the audio path.
    void processPlain(float* out, const float* fmIn, const float* pitchEnv, const float* fmEnv,
                      int32_t count);

    // Plays other material on the recording shapes until the next shape change; the recording
    // must outlive its use. For tests and tools.
    void useRecording(const Recording* material);

    // Restarts the random sequence from a given state, so that renders can be repeated.
    void setSeed(uint32_t value);

    // Puts the class-wide seed cursor back to its start, so that the oscillators built after it
    // draw the same seeds as in a fresh process (for offline renders that must repeat exactly).
    static void restartSeedCursor();

    int32_t currentShape() const { return shape; }
    uint32_t phasePosition() const { return phase; }
    bool isFinished() const { return finished != 0; }
    int32_t openBlockSamples() const { return blockRemaining; }

    // Round to nearest with ties to even, keeping the low 32 bits of the result (so values
    // beyond the int32 range wrap, as the phase arithmetic wants). Adding 1.5 * 2^52 leaves the
    // integer in the low mantissa bits without touching the rounding mode; exact for |x| < 2^51.
    static int32_t roundToInt32(double x) {
        const double shifted = x + 6755399441055744.0;
        uint64_t bits;
        std::memcpy(&bits, &shifted, sizeof bits);
        return static_cast<int32_t>(static_cast<uint32_t>(bits));
    }

    // Rendering state of one call, kept in locals; defined with the rendering code.
    struct Running;
    // What a control block's start sets, for the shapes other than noise.
    struct BlockStart;

private:
    void updateDepths();
    void selectShapeData();
    Running load() const;
    void store(const Running& r);
    void beginBlock(Running& r, float pitchEnvValue, float fmEnvValue) const;
    BlockStart blockStart(float pitchEnvValue, float fmEnvValue) const;
    void setNoiseCoefficients(Running& r, float pitchEnvValue, float fmEnvValue) const;
    void renderSpan(Running& r, float* out, const float* fmIn, int32_t count,
                    const LaneKernels* kernels) const;
    void endBlock(Running& r) const;
    float plainSample(Running& r, float fm) const;

    float velocity;
    float pitch;
    float pitchEnvAmount;
    float pitchEnvVelAmount;
    float pitchEnvDepth;
    float fmAmount;
    float fmEnvAmount;
    float fmEnvVelAmount;
    float fmEnvDepth;
    float noiseWhite;
    float noiseOut;
    uint32_t seed;
    float held;
    int32_t noiseRaw;
    int32_t shape;
    float increment;  // cycles per sample of the current control block
    uint32_t phase;   // 27-bit cycle fraction (shapes 0-4) or position with 14 fraction bits
    int32_t phaseStep;
    int32_t finished;
    const float* table;
    float fmDepth;
    int32_t blockRemaining;
    const Recording* recording;
    const float* const* tableSet;  // nine levels
    const WaveTables* waves;
    const SampleRateTables* rateTables;

    // Each new oscillator takes its seed from here; atomic because voices of different plug-in
    // instances may be built on different threads.
    static std::atomic<uint32_t> randomCursor;
};

}  // namespace drubel
