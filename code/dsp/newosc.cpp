// Oscillator rendering: one switch on the shape per control block, then a tight per-family loop
// of integer phase arithmetic and table reads.
#include "dsp/newosc.h"

#include <algorithm>

#include "dsp/dsp.h"
#include "dsp/lanes.h"

namespace drubel {

namespace {
constexpr uint32_t kFirstSeedCursor = 0x76543767u;
}

std::atomic<uint32_t> Oscillator::randomCursor{kFirstSeedCursor};

void Oscillator::restartSeedCursor() {
    randomCursor.store(kFirstSeedCursor, std::memory_order_relaxed);
}

namespace {

constexpr uint32_t kPhaseMask = (1u << 27) - 1;  // wavetable phase: 27-bit fraction of a cycle
constexpr double kPhaseScale = 134217728.0;      // 2^27
// Recording positions carry 14 fraction bits. 2^14 * 44100 / 261.6256: at middle C the 44100 Hz
// recordings play at their recorded speed, whatever the engine's rate.
constexpr double kRecordingStepScale = 2761711.758;
constexpr double kRecordingFmScale = 262144.0;  // 2^18: one unit of FM moves 16 samples
constexpr uint32_t kPlayOutMargin = 100000;     // samples past the end before giving up
constexpr double kHeldScale = 4e-10;            // int32 range to about +-0.86
constexpr double kNoiseScale = 9e-10;           // int32 range to about +-1.93

float heldValue(uint32_t seed) {
    return static_cast<float>(static_cast<int32_t>(seed) * kHeldScale);
}

bool isRecordingShape(int32_t shape) {
    return shape >= Oscillator::kClosedHihat;
}

const Recording& builtInRecording(int32_t shape) {
    switch (shape) {
        case Oscillator::kClosedHihat:
            return recording(kRecordingClosedHihat);
        case Oscillator::kOpenHihat:
            return recording(kRecordingOpenHihat);
        default:  // also the unread pointer of the other shapes
            return recording(kRecordingCrash);
    }
}

// Cycles per sample at semitone position s, interpolated in the pitch increment table. Above
// 256 the table's entry 255 is used, as the instrument always has.
double incrementAt(const float* table, double s) {
    if (!(s >= 0.0)) return table[0];
    if (s > 256.0) return table[255];
    const int32_t i = static_cast<int32_t>(s);
    const double a = table[i];
    const double b = table[i + 1];
    return a + (b - a) * (s - i);
}

int32_t semitoneIndex(double s) {
    if (s >= 255.0) return 255;
    return s > 0.0 ? static_cast<int32_t>(s) : 0;
}

int32_t recordingStep(float increment) {
    return std::max(1, Oscillator::roundToInt32(increment * kRecordingStepScale));
}

int32_t wavetableStep(float increment) {
    return static_cast<int32_t>(static_cast<double>(increment) * kPhaseScale);
}

}  // namespace

// Everything process() changes, held in locals for the length of one call.
struct Oscillator::Running {
    uint32_t phase;
    // The random state, the noise's last values and the coefficients of its current span
    // (recomputed wherever a span starts), kept in the form the noise loops take, so that a span
    // reads back exactly what the span before it stored.
    NoiseSpan noise;
    float held;
    int32_t finished;
    float increment;
    int32_t phaseStep;
    float fmDepth;
    const float* table;
    uint32_t lastIndex;  // recording position of the last rendered sample
    double g2;
    double gateBelow;  // a new noise value is drawn only while fmIn lies below this
    bool gated;
};

using Running = Oscillator::Running;

Oscillator::Oscillator()
    : velocity(1.0f),
      pitch(0.5f),
      pitchEnvAmount(0.0f),
      pitchEnvVelAmount(0.0f),
      pitchEnvDepth(0.0f),
      fmAmount(0.0f),
      fmEnvAmount(0.0f),
      fmEnvVelAmount(0.0f),
      fmEnvDepth(0.0f),
      noiseWhite(0.0f),
      noiseOut(0.0f),
      seed(0),
      held(0.0f),
      noiseRaw(0),
      shape(kTriangle),
      increment(0.0f),
      phase(0),
      phaseStep(0),
      finished(0),
      table(nullptr),
      fmDepth(0.0f),
      blockRemaining(0),
      recording(nullptr),
      tableSet(nullptr),
      waves(&waveTables()),
      rateTables(&sampleRateTables(44100.0f)) {
    uint32_t cursor = randomCursor.load(std::memory_order_relaxed);
    uint32_t taken;
    do {
        taken = cursor * 3u;
    } while (
        !randomCursor.compare_exchange_weak(cursor, taken * 1000001u, std::memory_order_relaxed));
    seed = taken | 1u;
    held = heldValue(seed);
    selectShapeData();
    table = tableSet[0];
}

void Oscillator::setRateTables(const SampleRateTables* tables) {
    if (tables != nullptr) rateTables = tables;
}

void Oscillator::selectShapeData() {
    tableSet = waves->tableSet[shape <= kSawtooth ? shape : kWaveSine];
    recording = &builtInRecording(shape);
}

void Oscillator::setShape(int32_t n) {
    if (n < kTriangle || n > kCrashCymbal || n == shape) return;
    if (shape >= kNoise || n >= kNoise) {
        noiseWhite = 0.0f;
        noiseOut = 0.0f;
        finished = 0;
        phase = 0;
    }
    shape = n;
    selectShapeData();
    // The rest of an open control block runs with the new shape; give it a step in the new
    // shape's phase format (recordings count samples, the others cycles).
    if (isRecordingShape(shape)) {
        phaseStep = recordingStep(increment);
    } else if (shape != kNoise) {
        phaseStep = wavetableStep(increment);
    }
}

void Oscillator::setPitch(float p) {
    pitch = p;
}

void Oscillator::setPitchEnv(float v) {
    pitchEnvAmount = static_cast<float>(signedFourth(v));
    updateDepths();
}

void Oscillator::setPitchEnvVelocity(float v) {
    pitchEnvVelAmount = static_cast<float>(signedFourth(v));
    updateDepths();
}

void Oscillator::setFm(float v) {
    fmAmount = static_cast<float>(8.0 * fourth(v));
}

void Oscillator::setFmEnv(float v) {
    fmEnvAmount = static_cast<float>(8.0 * signedFourth(v));
    updateDepths();
}

void Oscillator::setFmEnvVelocity(float v) {
    fmEnvVelAmount = static_cast<float>(8.0 * signedFourth(v));
    updateDepths();
}

void Oscillator::updateDepths() {
    const double v = velocity;
    pitchEnvDepth = static_cast<float>(limitTo(pitchEnvVelAmount * v + pitchEnvAmount, -1.0, 1.0));
    fmEnvDepth = static_cast<float>(limitTo(fmEnvVelAmount * v + fmEnvAmount, -8.0, 8.0));
}

void Oscillator::trigger(float v) {
    velocity = v;
    updateDepths();
    seed = seed * 3u | 1u;
    held = heldValue(seed);
    phase = 0;
    finished = 0;
    blockRemaining = 0;
    noiseWhite = 0.0f;
    noiseOut = 0.0f;
}

void Oscillator::reset() {
    updateDepths();
    seed *= 3u;
    held = heldValue(seed);
    noiseWhite = 0.0f;
    noiseOut = 0.0f;
    finished = 0;
    phase = 0;
    fmDepth = 0.0f;
    blockRemaining = 0;
    table = tableSet[0];
}

void Oscillator::useRecording(const Recording* material) {
    if (material != nullptr) recording = material;
}

void Oscillator::setSeed(uint32_t value) {
    seed = value;
    held = heldValue(seed);
}

Running Oscillator::load() const {
    Running r;
    r.phase = phase;
    r.noise.seed = seed;
    r.noise.raw = noiseRaw;
    r.held = held;
    r.noise.white = noiseWhite;
    r.noise.out = noiseOut;
    r.finished = finished;
    r.increment = increment;
    r.phaseStep = phaseStep;
    r.fmDepth = fmDepth;
    r.table = table;
    r.lastIndex = 0;
    r.noise.g0 = r.noise.g1 = r.g2 = 0.0;
    r.gateBelow = 0.0;
    r.gated = false;
    return r;
}

void Oscillator::store(const Running& r) {
    phase = r.phase;
    seed = r.noise.seed;
    noiseRaw = r.noise.raw;
    held = r.held;
    noiseWhite = r.noise.white;
    noiseOut = r.noise.out;
    finished = r.finished;
    increment = r.increment;
    phaseStep = r.phaseStep;
    fmDepth = r.fmDepth;
    table = r.table;
}

DRUBEL_ALWAYS_INLINE void Oscillator::setNoiseCoefficients(Running& r, float pitchEnvValue,
                                                           float fmEnvValue) const {
    // The noise colour follows the pitch itself (0..1), not the semitone position.
    const double c = limitTo(double(pitchEnvValue) * pitchEnvDepth + pitch, 0.0, 1.0);
    if (c < 0.5) {
        // One-pole low-pass, fully open at c = 0.5.
        const double x = 1.998 * c + 0.001;
        const double a = x * x * (x * x);
        r.noise.g0 = a;
        r.noise.g1 = 0.0;
        r.g2 = 1.0 - a;
    } else {
        // From white at 0.5 to a first difference at 1.
        r.noise.g0 = 1.5 - c;
        r.noise.g1 = 0.5 - c;
        r.g2 = 0.0;
    }
    const double d = double(fmEnvValue) * fmEnvDepth + fmAmount;
    r.gated = d > 0.0;
    r.gateBelow = 1.0 - 0.124 * d;
}

struct Oscillator::BlockStart {
    float increment;
    int32_t phaseStep;
    float fmDepth;
    const float* table;  // null: the table stays (recordings, sample-and-hold)
};

DRUBEL_ALWAYS_INLINE Oscillator::BlockStart Oscillator::blockStart(float pitchEnvValue,
                                                                   float fmEnvValue) const {
    BlockStart b;
    const double s = 256.0 * (double(pitchEnvValue) * pitchEnvDepth + pitch);
    b.increment = static_cast<float>(incrementAt(rateTables->pitchIncrement, s));
    b.fmDepth = static_cast<float>(double(fmEnvValue) * fmEnvDepth + fmAmount);
    b.table = nullptr;
    if (isRecordingShape(shape)) {
        b.phaseStep = recordingStep(b.increment);
        return b;
    }
    b.phaseStep = wavetableStep(b.increment);
    if (shape != kSampleHold) b.table = tableSet[waves->levelForSemitone[semitoneIndex(s)]];
    return b;
}

namespace {

void applyBlockStart(Running& r, const Oscillator::BlockStart& b) {
    r.increment = b.increment;
    r.phaseStep = b.phaseStep;
    r.fmDepth = b.fmDepth;
    if (b.table != nullptr) r.table = b.table;
}

}  // namespace

void Oscillator::beginBlock(Running& r, float pitchEnvValue, float fmEnvValue) const {
    if (shape == kNoise) {
        setNoiseCoefficients(r, pitchEnvValue, fmEnvValue);
        return;
    }
    applyBlockStart(r, blockStart(pitchEnvValue, fmEnvValue));
}

void Oscillator::endBlock(Running& r) const {
    if (isRecordingShape(shape) && r.finished == 0 &&
        r.lastIndex > static_cast<uint32_t>(recording->length) + kPlayOutMargin) {
        r.finished = 1;
    }
}

namespace {

template <bool kFm>
void renderWave(Running& r, float* out, const float* fmIn, int32_t count, const float* weights) {
    const float* t = r.table;
    const uint32_t step = static_cast<uint32_t>(r.phaseStep);
    const double fmScale = double(r.fmDepth) * kPhaseScale;
    uint32_t phase = r.phase;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t i = phase >> 18;
        const uint32_t f = (phase >> 10) & 255u;
        out[k] =
            static_cast<float>(double(t[i]) * weights[f] + double(t[i + 1]) * weights[255 - f]);
        uint32_t advance = step;
        if (kFm) advance += static_cast<uint32_t>(Oscillator::roundToInt32(fmIn[k] * fmScale));
        phase = (phase + advance) & kPhaseMask;
    }
    r.phase = phase;
}

template <bool kFm>
void renderSampleHold(Running& r, float* out, const float* fmIn, int32_t count) {
    const uint32_t step = static_cast<uint32_t>(r.phaseStep);
    const double fmScale = double(r.fmDepth) * kPhaseScale;
    uint32_t phase = r.phase;
    uint32_t seed = r.noise.seed;
    float held = r.held;
    for (int32_t k = 0; k < count; ++k) {
        uint32_t advance = step;
        if (kFm) advance += static_cast<uint32_t>(Oscillator::roundToInt32(fmIn[k] * fmScale));
        phase += advance;
        // Past the end of a cycle, or below 0 through FM.
        if (phase > kPhaseMask) {
            phase &= kPhaseMask;
            seed *= 3u;
            held = heldValue(seed);
        }
        out[k] = held;
    }
    r.phase = phase;
    r.noise.seed = seed;
    r.held = held;
}

// The noise filter has either no feedback (pitch 0.5 and above: g2 = 0) or no previous-white
// term (below 0.5: g1 = 0). A zero term is left out of the sum: with finite states and a new
// value that is never 0 (the state stays odd), adding the signed zero it would give changes no
// bit of the result. Without feedback the loop carries no dependency from sample to sample.
enum NoiseForm { kNoiseGeneral, kNoiseLowPass, kNoiseNoFeedback };

template <bool kGated, NoiseForm kForm>
void renderNoise(Running& r, float* out, const float* fmIn, int32_t count) {
    const double g0 = r.noise.g0, g1 = r.noise.g1, g2 = r.g2;
    const double gateBelow = r.gateBelow;
    uint32_t seed = r.noise.seed;
    int32_t raw = r.noise.raw;
    float white = r.noise.white;
    float previous = r.noise.out;
    for (int32_t k = 0; k < count; ++k) {
        if (!kGated || double(fmIn[k]) < gateBelow) {
            seed *= 3u;
            raw = static_cast<int32_t>(seed);
        }
        const double w = raw * kNoiseScale;
        double o;
        if (kForm == kNoiseNoFeedback) {
            o = g1 * white + g0 * w;
        } else if (kForm == kNoiseLowPass) {
            o = g2 * previous + g0 * w;
        } else {
            o = g2 * previous + g1 * white + g0 * w;
        }
        out[k] = static_cast<float>(o);
        white = static_cast<float>(w);
        previous = static_cast<float>(o);
    }
    r.noise.seed = seed;
    r.noise.raw = raw;
    r.noise.white = white;
    r.noise.out = previous;
}

template <bool kGated>
void renderNoiseForm(Running& r, float* out, const float* fmIn, int32_t count) {
    if (r.g2 == 0.0) {
        renderNoise<kGated, kNoiseNoFeedback>(r, out, fmIn, count);
    } else if (r.noise.g1 == 0.0) {
        renderNoise<kGated, kNoiseLowPass>(r, out, fmIn, count);
    } else {
        renderNoise<kGated, kNoiseGeneral>(r, out, fmIn, count);
    }
}

// A wavetable's span in the loop of the instruction set in use.
void renderWaveSpan(Running& r, float* out, const float* fmIn, int32_t count,
                    const LaneKernels& kernels) {
    WaveSpan span{r.table, r.fmDepth > 0.0f ? fmIn : nullptr, double(r.fmDepth) * kPhaseScale,
                  static_cast<uint32_t>(r.phaseStep), r.phase};
    kernels.wave(span, out, count);
    r.phase = span.phase;
}

// The unfiltered noise without a gate runs in the loop of the instruction set in use.
void renderNoiseSpan(Running& r, float* out, const float* fmIn, int32_t count,
                     const LaneKernels* kernels) {
    if (kernels != nullptr && !r.gated && r.g2 == 0.0) {
        kernels->noise(r.noise, out, count);
    } else if (r.gated) {
        renderNoiseForm<true>(r, out, fmIn, count);
    } else {
        renderNoiseForm<false>(r, out, fmIn, count);
    }
}

// Eight taps around the position; taps at or past the end of the recording read 0. The sum runs
// from tap 0 to tap 7 in double precision on every path.
double recordingTaps(const int16_t* x, const double* k) {
    double acc = 0.0;
    for (int t = 0; t < 8; ++t) acc += double(x[t]) * k[t];
    return acc;
}

}  // namespace

namespace {

double recordingTapsNearEnd(const Recording& rec, uint32_t i, const double* k) {
    double acc = 0.0;
    for (uint32_t t = 0; t < 8; ++t) {
        const double x = i + t < static_cast<uint32_t>(rec.length) ? rec.samples[i + t] : 0;
        acc += x * k[t];
    }
    return acc;
}

template <bool kFm>
void renderRecording(Running& r, float* out, const float* fmIn, int32_t count, const Recording& rec,
                     const double (*kernel)[8]) {
    if (r.finished != 0) {
        std::fill(out, out + count, 0.0f);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(std::max(rec.length, 0));
    const uint32_t allTapsInside = length >= 8 ? length - 7 : 0;
    const uint32_t step = static_cast<uint32_t>(r.phaseStep);
    const double fmScale = double(r.fmDepth) * kRecordingFmScale;
    uint32_t phase = r.phase;
    uint32_t i = r.lastIndex;
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t p = phase >> 6;
        i = p >> 8;
        const double* taps = kernel[p & 255u];
        double v = 0.0;
        if (i < allTapsInside) {
            v = recordingTaps(rec.samples + i, taps);
        } else if (i < length) {
            v = recordingTapsNearEnd(rec, i, taps);
        }
        out[k] = static_cast<float>(v);
        uint32_t advance = step;
        if (kFm) advance += static_cast<uint32_t>(Oscillator::roundToInt32(fmIn[k] * fmScale));
        phase += advance;
    }
    r.phase = phase;
    r.lastIndex = i;
}

}  // namespace

// A span is at most one control block. With kernels, the wavetables, the unfiltered noise and the
// recordings run in the loops compiled for the instruction set in use.
void Oscillator::renderSpan(Running& r, float* out, const float* fmIn, int32_t count,
                            const LaneKernels* kernels) const {
    const bool fm = r.fmDepth > 0.0f;
    switch (shape) {
        case kTriangle:
        case kSine:
        case kSquare:
        case kSawtooth:
            if (kernels != nullptr) {
                renderWaveSpan(r, out, fmIn, count, *kernels);
            } else if (fm) {
                renderWave<true>(r, out, fmIn, count, waves->lerpWeights);
            } else {
                renderWave<false>(r, out, fmIn, count, waves->lerpWeights);
            }
            break;
        case kSampleHold:
            if (fm) {
                renderSampleHold<true>(r, out, fmIn, count);
            } else {
                renderSampleHold<false>(r, out, fmIn, count);
            }
            break;
        case kNoise:
            renderNoiseSpan(r, out, fmIn, count, kernels);
            break;
        default:
            if (kernels != nullptr && r.finished == 0) {
                RecordingSpan span{recording->samples,
                                   static_cast<uint32_t>(std::max(recording->length, 0)),
                                   waves->sincKernelWide,
                                   fm ? fmIn : nullptr,
                                   double(r.fmDepth) * kRecordingFmScale,
                                   static_cast<uint32_t>(r.phaseStep),
                                   r.phase,
                                   r.lastIndex};
                kernels->recording(span, out, count);
                r.phase = span.phase;
                r.lastIndex = span.lastIndex;
            } else if (fm) {
                renderRecording<true>(r, out, fmIn, count, *recording, waves->sincKernelWide);
            } else {
                renderRecording<false>(r, out, fmIn, count, *recording, waves->sincKernelWide);
            }
            break;
    }
}

void Oscillator::process(float* out, const float* fmIn, const float* pitchEnv, const float* fmEnv,
                         int32_t count) {
    if (count <= 0) return;
    const LaneKernels* kernels = laneKernels();
    Running r = load();
    int32_t open = blockRemaining;
    int32_t done = 0;
    if (open > 0) {
        // The rest of a control block opened by the previous call: no modulation is read,
        // except by the noise, which keeps no per-block values.
        done = std::min(count, open);
        if (shape == kNoise) setNoiseCoefficients(r, pitchEnv[0], fmEnv[0]);
        renderSpan(r, out, fmIn, done, kernels);
        open -= done;
        if (open == 0) endBlock(r);
    }
    if (shape == kNoise) {
        // Each whole block's coefficients, then its span, without the calls and the shape switch
        // of the other shapes' blocks.
        for (; count - done >= kControlBlock; done += kControlBlock) {
            setNoiseCoefficients(r, pitchEnv[done], fmEnv[done]);
            renderNoiseSpan(r, out + done, fmIn + done, kControlBlock, kernels);
        }
    }
    // The set-ups of several whole blocks first, so that their dependent chains (a table read
    // between conversions) overlap instead of each holding up its span. Not for the noise, whose
    // set-up is short and measured slower computed ahead, nor for a single block.
    while (shape != kNoise && count - done >= 2 * kControlBlock) {
        constexpr int32_t kAhead = 8;
        BlockStart starts[kAhead];
        const int32_t blocks = std::min(kAhead, (count - done) / kControlBlock);
        for (int32_t b = 0; b < blocks; ++b) {
            starts[b] =
                blockStart(pitchEnv[done + b * kControlBlock], fmEnv[done + b * kControlBlock]);
        }
        if (kernels != nullptr && shape <= kSawtooth) {
            // The wavetables' spans straight into their loop, without the shape switch.
            for (int32_t b = 0; b < blocks; ++b, done += kControlBlock) {
                applyBlockStart(r, starts[b]);
                renderWaveSpan(r, out + done, fmIn + done, kControlBlock, *kernels);
            }
            continue;
        }
        for (int32_t b = 0; b < blocks; ++b) {
            applyBlockStart(r, starts[b]);
            // Whole blocks inside one call stir the phase's low bits into the random state, as
            // the instrument always has; the step statistics do not change.
            if (shape == kSampleHold) r.noise.seed |= r.phase & 31u;
            renderSpan(r, out + done, fmIn + done, kControlBlock, kernels);
            endBlock(r);
            done += kControlBlock;
        }
    }
    while (count - done >= kControlBlock) {
        beginBlock(r, pitchEnv[done], fmEnv[done]);
        if (shape == kSampleHold) r.noise.seed |= r.phase & 31u;
        renderSpan(r, out + done, fmIn + done, kControlBlock, kernels);
        endBlock(r);
        done += kControlBlock;
    }
    if (done < count) {
        beginBlock(r, pitchEnv[done], fmEnv[done]);
        renderSpan(r, out + done, fmIn + done, count - done, kernels);
        open = kControlBlock - (count - done);
    }
    blockRemaining = open;
    store(r);
}

float Oscillator::plainSample(Running& r, float fm) const {
    switch (shape) {
        case kTriangle:
        case kSine:
        case kSquare:
        case kSawtooth: {
            const uint32_t i = r.phase >> 18;
            const uint32_t f = (r.phase >> 10) & 255u;
            const float* w = waves->lerpWeights;
            const float v =
                static_cast<float>(double(r.table[i]) * w[f] + double(r.table[i + 1]) * w[255 - f]);
            int32_t fmStep = 0;
            if (r.fmDepth > 0.0f) fmStep = roundToInt32(double(fm) * r.fmDepth * kPhaseScale);
            r.phase =
                (r.phase + static_cast<uint32_t>(r.phaseStep) + static_cast<uint32_t>(fmStep)) &
                kPhaseMask;
            return v;
        }
        case kSampleHold: {
            r.phase += static_cast<uint32_t>(r.phaseStep);
            if (r.fmDepth > 0.0f) {
                r.phase +=
                    static_cast<uint32_t>(roundToInt32(double(fm) * r.fmDepth * kPhaseScale));
            }
            if ((r.phase >> 27) != 0) {
                r.phase &= kPhaseMask;
                r.noise.seed *= 3u;
                r.held = heldValue(r.noise.seed);
            }
            return r.held;
        }
        case kNoise: {
            if (!r.gated || double(fm) < r.gateBelow) {
                r.noise.seed *= 3u;
                r.noise.raw = static_cast<int32_t>(r.noise.seed);
            }
            const double w = r.noise.raw * kNoiseScale;
            const float o = static_cast<float>(r.g2 * r.noise.out + r.noise.g1 * r.noise.white +
                                               r.noise.g0 * w);
            r.noise.white = static_cast<float>(w);
            r.noise.out = o;
            return o;
        }
        default: {
            if (r.finished != 0) return 0.0f;
            const uint32_t p = r.phase >> 6;
            const uint32_t f = p & 255u;
            const uint32_t i = p >> 8;
            double v = 0.0;
            for (uint32_t t = 0; t < 8; ++t) {
                const uint32_t at = i + t;
                const double x =
                    at < static_cast<uint32_t>(recording->length) ? recording->samples[at] : 0;
                v += x * waves->sincKernel[f][t];
            }
            r.lastIndex = i;
            r.phase += static_cast<uint32_t>(r.phaseStep);
            if (r.fmDepth > 0.0f) {
                r.phase +=
                    static_cast<uint32_t>(roundToInt32(double(fm) * r.fmDepth * kRecordingFmScale));
            }
            return static_cast<float>(v);
        }
    }
}

void Oscillator::processPlain(float* out, const float* fmIn, const float* pitchEnv,
                              const float* fmEnv, int32_t count) {
    if (count <= 0) return;
    Running r = load();
    for (int32_t k = 0; k < count; ++k) {
        if (blockRemaining == 0) {
            beginBlock(r, pitchEnv[k], fmEnv[k]);
            if (shape == kSampleHold && count - k >= kControlBlock) r.noise.seed |= r.phase & 31u;
            blockRemaining = kControlBlock;
        } else if (k == 0 && shape == kNoise) {
            setNoiseCoefficients(r, pitchEnv[0], fmEnv[0]);
        }
        out[k] = plainSample(r, fmIn[k]);
        if (--blockRemaining == 0) endBlock(r);
    }
    store(r);
}

}  // namespace drubel
