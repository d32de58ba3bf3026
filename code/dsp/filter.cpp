// Voice filter and its LFO.
#include "dsp/filter.h"

#include <cmath>

#include "dsp/dsp.h"
#include "dsp/filterrun.h"
#include "shared/getrand.h"

namespace drubel {

namespace {

constexpr int32_t kUpdateInterval = kFilterUpdateInterval;

// A phase that sits just below 1 may round up to 1.0f; a NaN phase restarts at 0.
inline float storePhase(double phase) {
    float p = static_cast<float>(phase);
    return p >= 0.0f && p < 1.0f ? p : 0.0f;
}

// Only the fractional part of an advance moves the phase, so a huge or infinite advance from a
// hostile host tempo is reduced to it (or to 0) and the float field stays finite.
inline double wrapIncrement(double inc) {
    if (inc >= 0.0 && inc < 1.0) return inc;
    return std::isfinite(inc) && inc > 0.0 ? inc - std::floor(inc) : 0.0;
}

// Truncation toward zero that stays defined for NaN and out-of-range values (unknown code -1).
inline int32_t truncateCode(float v) {
    return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : -1;
}

}  // namespace

VoiceFilter::VoiceFilter() {
    setRateTables(nullptr);
    reset();
}

void VoiceFilter::setRateTables(const SampleRateTables* t) {
    tables = t != nullptr ? t : &sampleRateTables(44100.0f);
    sampleRate = tables->sampleRate > 1.0f ? tables->sampleRate : 44100.0f;
    computeFreeIncrement();
}

void VoiceFilter::setType(float value) {
    applyType(truncateCode(value));
}

void VoiceFilter::applyType(int32_t code) {
    lowGain = bandGain = highGain = directGain = 0.0f;
    type = code;
    const double r = resonance;
    // The three input weights always sum to 2.
    auto mix = [this](float m0, float m1, float m2) {
        inMix0 = m0;
        inMix1 = m1;
        inMix2 = m2;
    };
    switch (code) {
        case kFilterBandPass:
            mix(1.0f, 1.0f, 0.0f);
            bandGain = 1.0f;
            break;
        case kFilterShelving:
            directGain = 1.0f;
            if (r >= 0.5) {
                mix(0.5f, 1.0f, 0.5f);
                lowGain = static_cast<float>(2.0 * r - 1.0);
            } else {
                mix(2.0f, 0.0f, 0.0f);
                highGain = static_cast<float>(1.0 - 2.0 * r);
            }
            break;
        case kFilterHighPass:
            mix(2.0f, 0.0f, 0.0f);
            highGain = 1.0f;
            break;
        case kFilterNotch:
            mix(1.25f, 0.5f, 0.25f);
            lowGain = highGain = 1.0f;
            break;
        case kFilterBell:
            directGain = 1.0f;
            if (r >= 0.5) {
                mix(1.0f, 1.0f, 0.0f);
                bandGain = static_cast<float>(2.0 * r - 1.0);
            } else {
                mix(1.25f, 0.5f, 0.25f);
                lowGain = highGain = static_cast<float>(1.0 - 2.0 * r);
            }
            break;
        default:  // low pass, and any unknown code
            mix(0.5f, 1.0f, 0.5f);
            lowGain = 1.0f;
            break;
    }
}

void VoiceFilter::setCutoff(float value) {
    // A bigger jump glides with a bigger step: 0.25 to 0.5 of the distance per processing call.
    double step = 0.25 * std::exp2(std::fabs(static_cast<double>(value) - cutoffTarget));
    glideStep = static_cast<float>(step);
    glideKeep = static_cast<float>(1.0 - step);
    cutoffTarget = value;
}

void VoiceFilter::setResonance(float value) {
    resonance = value;
    if (isEqType(type)) applyType(type);
}

void VoiceFilter::setEnvAmount(float value) {
    envAmount = static_cast<float>(signedFourth(value));
    updateEnvelopeDepth();
}

void VoiceFilter::setEnvVelocity(float value) {
    envVelAmount = static_cast<float>(signedFourth(value));
    updateEnvelopeDepth();
}

void VoiceFilter::updateEnvelopeDepth() {
    double depth = static_cast<double>(envVelAmount) * velocity + envAmount;
    totalEnvAmount = static_cast<float>(depth < -1.0 ? -1.0 : (depth > 1.0 ? 1.0 : depth));
}

void VoiceFilter::setModSpeed(float value) {
    // The same setting (bit for bit) at the same rate gives the same increment: no power.
    if (sameBits(value, modSpeed)) {
        lfoIncrement = freeIncrement;
        return;
    }
    modSpeed = value;
    computeFreeIncrement();
}

void VoiceFilter::setModSync(float value) {
    modSync = value;
}

void VoiceFilter::setModDepth(float value) {
    modDepth = static_cast<float>(signedFourth(value));
}

// Kept in freeIncrement, so that a note start (reset) computes no power.
void VoiceFilter::computeFreeIncrement() {
    if (modSpeed == 0.0f) {
        freeIncrement = lfoIncrement = 0.0f;
        return;
    }
    double rate = 0.01 * std::pow(100000.0, static_cast<double>(modSpeed));  // 0.01 Hz to 1 kHz
    freeIncrement = lfoIncrement = static_cast<float>(rate * kUpdateInterval / sampleRate);
}

void VoiceFilter::trigger(float noteVelocity) {
    velocity = noteVelocity;
    if (modSync == -1.0f) {
        lfoPhase = 0.0f;  // "Key": the triangle starts at its top
    } else if (modSync == 0.0f && modSpeed == 0.0f) {
        // A stopped free LFO becomes a per-note random cutoff offset.
        lfoPhase = static_cast<float>(getrand() / static_cast<double>(kRandMax));
    }
    updateEnvelopeDepth();
    reset();
}

void VoiceFilter::reset() {
    updateCounter = 1;
    cutoffSmoothed = cutoffTarget;
    band = low = in1 = in2 = 0.0f;
    lfoIncrement = freeIncrement;
    double f;
    double q;
    cutoffCoefficients(tables->filterCoefficient, type, resonance, clampUnit(cutoffTarget), f, q);
    freqCoef = static_cast<float>(f);
    dampCoef = static_cast<float>(q);
}

void VoiceFilter::loadRun(FilterRun& run, const SongTime& time) const {
    run.f = freqCoef;
    run.q = dampCoef;
    run.band = band;
    run.low = low;
    run.in1 = in1;
    run.in2 = in2;
    run.mix0 = inMix0;
    run.mix1 = inMix1;
    run.mix2 = inMix2;
    run.lowGain = lowGain;
    run.bandGain = bandGain;
    run.highGain = highGain;
    run.directGain = directGain;
    run.phase = lfoPhase;
    run.increment = lfoIncrement;
    run.smoothedAtStart = run.smoothed = cutoffSmoothed;
    run.target = cutoffTarget;
    run.keep = glideKeep;
    run.step = glideStep;
    run.envDepth = totalEnvAmount;
    run.modDepth = modDepth;
    run.resonance = resonance;
    run.type = type;
    run.table = tables->filterCoefficient;

    if (modSync > 0.0f) {
        const double cyclesPerQuarter = kClocksPerQuarter / modSync;
        // Hosts send 0, negative or non-finite tempos while stopped or by mistake.
        double tempo = kFallbackTempo;
        if (std::isfinite(time.tempo) && time.tempo >= 0.0) tempo = time.tempo;
        run.increment =
            wrapIncrement(tempo / 60.0 * cyclesPerQuarter * kUpdateInterval / sampleRate);
        if (time.playing) {
            double position = time.quarters * cyclesPerQuarter;
            if (std::isfinite(position)) run.phase = fracUnit(position);
        }
    }
}

void VoiceFilter::storeRun(const FilterRun& run) {
    freqCoef = static_cast<float>(run.f);
    dampCoef = static_cast<float>(run.q);
    band = static_cast<float>(run.band);
    low = static_cast<float>(run.low);
    in1 = static_cast<float>(run.in1);
    in2 = static_cast<float>(run.in2);
    lfoPhase = storePhase(run.phase);
    lfoIncrement = static_cast<float>(run.increment);
    cutoffSmoothed = static_cast<float>(run.smoothed);
}

void VoiceFilter::process(float* buffer, const float* env, const SongTime& time, int32_t count) {
    if (count <= 0) return;
    FilterRun run;
    loadRun(run, time);
    // Runs between update points are filtered without the per-sample counter test.
    int32_t counter = updateCounter;
    int32_t n = 0;
    while (n < count) {
        if (counter == 1) {
            filterUpdate(run, env[n]);
            counter = kUpdateInterval + 1;
        }
        int32_t length = counter - 1 < count - n ? counter - 1 : count - n;
        float* p = buffer + n;
        for (int32_t k = 0; k < length; ++k) p[k] = filterSample(run, p[k]);
        n += length;
        counter -= length;
    }
    updateCounter = counter;
    storeRun(run);
}

void VoiceFilter::processReference(float* buffer, const float* env, const SongTime& time,
                                   int32_t count) {
    if (count <= 0) return;
    FilterRun run;
    loadRun(run, time);
    int32_t counter = updateCounter;
    for (int32_t n = 0; n < count; ++n) {
        if (--counter == 0) {
            filterUpdate(run, env[n]);
            counter = kUpdateInterval;
        }
        buffer[n] = filterSample(run, buffer[n]);
    }
    updateCounter = counter;
    storeRun(run);
}

VoiceFilter::State VoiceFilter::state() const {
    return State{cutoffSmoothed, freqCoef,     dampCoef,     band, low, in1, in2,
                 lfoPhase,       lfoIncrement, updateCounter};
}

}  // namespace drubel
