// The envelope's per-sample recurrence, and a 32-sample chunked rendering that checks thresholds
// once per chunk. Every curve is monotonic, so a chunk whose last sample has not crossed its
// threshold crossed nothing; a chunk that did is rendered again sample by sample.
#include "dsp/adenvelope.h"

#include <cmath>

#include "dsp/dsp.h"

namespace drubel {

namespace {

constexpr int32_t kChunk = 32;
// Below this a tail counts as silent and the envelope falls idle.
constexpr double kSilence = 1e-7;
// Curve and tail thresholds never go below this, so a curve that lands on 0 still hands over.
constexpr float kMinEndLevel = 1e-7f;
// Attack steps above this finish within one chunk, so chunking them would only render twice.
constexpr float kChunkAttackStepLimit = 1.0f / kChunk;

}  // namespace

AdEnvelope::AdEnvelope()
    : pendingRelease_(-1),
      attackStep_(1.0f),
      decayValue_(0.0001f),
      releaseValue_(0.0001f),
      shape_(0.0f),
      state_(kIdle),
      level_(0.0f),
      endLevel_(0.0f),
      multiplier_(1.0f),
      subtrahend_(0.0f),
      sampleRate_(44100.0f),
      attackValue_(0.0f) {
    setAttack(0.0f);
    computeCoefficients(shape_);
}

void AdEnvelope::setSampleRate(float rate) {
    sampleRate_ = rate > 1.0f ? rate : 44100.0f;
    computeAttackStep();
    computeCoefficients(shape_);
}

void AdEnvelope::setAttack(float a) {
    // The same setting (bit for bit) gives the same step: no power to compute again.
    if (sameBits(a, attackValue_)) return;
    attackValue_ = a;
    computeAttackStep();
}

void AdEnvelope::setDecay(float d) {
    decayValue_ = d;
    computeCoefficients(shape_);
}

void AdEnvelope::setShape(float v) {
    shape_ = curvature(v);
    computeCoefficients(shape_);
}

void AdEnvelope::setRelease(float r) {
    releaseValue_ = r;
    computeCoefficients(shape_);
}

void AdEnvelope::setSettings(float attack, float decay, float shape, float release) {
    setSettingsForTrigger(attack, decay, shape, release);
    computeCoefficients(shape_);
}

void AdEnvelope::setSettingsForTrigger(float attack, float decay, float shape, float release) {
    setAttack(attack);
    decayValue_ = decay;
    shape_ = curvature(shape);
    releaseValue_ = release;
}

void AdEnvelope::scheduleRelease(int32_t offset) {
    if (releaseValue_ > 0.0f) pendingRelease_ = offset;
}

void AdEnvelope::trigger() {
    state_ = kAttack;
    level_ = 0.0f;
    computeCoefficients(shape_);
}

void AdEnvelope::reset() {
    pendingRelease_ = -1;
    state_ = kIdle;
    level_ = 0.0f;
    endLevel_ = 0.0f;
    computeCoefficients(shape_);
}

void AdEnvelope::computeAttackStep() {
    if (attackValue_ == 0.0f) {
        attackStep_ = 1.0f;
        return;
    }
    // 0.1 ms to 8 s.
    double seconds = 0.0001 * cachedPow(powers_, 80000.0, static_cast<double>(attackValue_));
    double step = 1.0 / (seconds * sampleRate_);
    // Written so that a NaN setting falls back to a one-sample attack.
    if (!(step < 1.0)) step = 1.0;
    if (step < 0.0) step = 0.0;
    attackStep_ = static_cast<float>(step);
}

// s is the curvature setting (0..3), or 0 for the exponential tail after a curve.
void AdEnvelope::computeCoefficients(float s) {
    const bool releasing = state_ == kReleaseTail || state_ == kReleaseCurve;
    const double time = releasing && releaseValue_ > 0.0f ? releaseValue_ : decayValue_;
    // Samples: 10 ms to 16 s.
    const bool hold = decayValue_ == 1.0f && releaseValue_ > 0.0f &&
                      (state_ == kDecayTail || state_ == kDecayCurve || state_ == kAttack);
    // The set used last first: a note's attack end asks again for its trigger's set.
    auto matches = [&](const CachedCoefficients& k) {
        return k.valid && k.hold == hold && sameBits(k.time, time) && sameBits(k.s, s) &&
               sameBits(k.rate, sampleRate_);
    };
    for (int32_t n = 0; n < kCachedSets; ++n) {
        const int32_t i = n == 0 ? lastCached_ : n - (n <= lastCached_ ? 1 : 0);
        const CachedCoefficients& k = cached_[i];
        if (matches(k)) {
            lastCached_ = i;
            endLevel_ = k.endLevel;
            multiplier_ = k.multiplier;
            subtrahend_ = k.subtrahend;
            return;
        }
    }
    double samples = cachedPow(powers_, 1600.0, time) * 0.01 * sampleRate_;
    if (!(samples > 0.0)) samples = 0.0001;
    double end = 0.0;
    double m;
    double c;
    if (hold) {
        m = 1.0;
        c = 0.0;
    } else {
        double k;
        if (s > 2.0f) {
            // The slow-start curve is cut at end, in the time it takes to get there.
            end = s / 2.0 - 1.0;
            samples *= 1.0 - end;
            k = -2.0;
        } else if (s > 1.0f) {
            k = 2.0 - 2.0 * s;
        } else {
            k = 10.0 - 10.0 * s;
        }
        // Long times put m within a few single-precision steps of 1, so the stored multiplier
        // can be off by several percent of (m - 1). c is therefore derived from the stored m,
        // with p = m^T in place of 10^-k: y <- y * m - c from y = 1 then still reaches 0 after
        // T steps. From the ideal m, a slow-start curve at 96 kHz and above could miss 0 and
        // grow without bound. A multiplier that rounds to 1 itself leaves no curve to follow
        // (p = 1 makes c = 0 / 0), and a note on it would never end: such a curve is within a
        // float step of the straight line, so it runs as the straight line of the same time.
        const float stored = static_cast<float>(cachedPow(powers_, 10.0, -k / samples));
        if ((k >= -0.001 && k <= 0.001) || stored == 1.0f) {
            m = 1.0;
            c = 1.0 / samples;
        } else {
            m = stored;
            const double p = cachedPow(powers_, m, samples);
            c = -p * (m - 1.0) / (1.0 - p);
        }
    }
    endLevel_ = end < kMinEndLevel ? kMinEndLevel : static_cast<float>(end);
    multiplier_ = static_cast<float>(m);
    subtrahend_ = static_cast<float>(c);
    lastCached_ = nextCached_;
    CachedCoefficients& k = cached_[nextCached_];
    nextCached_ = (nextCached_ + 1) % kCachedSets;
    k = CachedCoefficients{true, hold, time, s, sampleRate_, endLevel_, multiplier_, subtrahend_};
}

void AdEnvelope::enterRelease() {
    state_ = shape_ > 1.0f ? kReleaseCurve : kReleaseTail;
    computeCoefficients(shape_);
}

float AdEnvelope::result() const {
    return state_ == kAttack ? 2.0f - level_ : level_;
}

void AdEnvelope::renderSamples(float* buffer, int32_t count, double& level) {
    double lv = level;
    double m = multiplier_;
    double c = subtrahend_;
    double end = endLevel_;
    const double step = attackStep_;
    int32_t st = state_;
    for (int32_t i = 0; i < count; ++i) {
        switch (st) {
            case kAttack:
                lv += step;
                // The written sample keeps the overshoot.
                buffer[i] = static_cast<float>(lv);
                if (lv >= 1.0) {
                    lv = 1.0;
                    st = shape_ > 1.0f ? kDecayCurve : kDecayTail;
                    state_ = st;
                    computeCoefficients(shape_);
                    m = multiplier_;
                    c = subtrahend_;
                    end = endLevel_;
                }
                break;
            case kDecayCurve:
            case kReleaseCurve:
                lv = lv * m - c;
                buffer[i] = static_cast<float>(lv);
                if (lv <= end) {
                    st = st == kDecayCurve ? kDecayTail : kReleaseTail;
                    state_ = st;
                    computeCoefficients(0.0f);
                    m = multiplier_;
                    c = subtrahend_;
                    end = endLevel_;
                }
                break;
            case kDecayTail:
            case kReleaseTail:
                lv = lv * m - c;
                buffer[i] = static_cast<float>(lv);
                if (lv <= kSilence) {
                    buffer[i] = 0.0f;
                    lv = 0.0;
                    st = kIdle;
                }
                break;
            default:
                buffer[i] = 0.0f;
                lv = 0.0;
                break;
        }
    }
    state_ = st;
    level = lv;
}

void AdEnvelope::renderChunk(float* chunk, double& level) {
    const double start = level;
    double lv = start;
    bool crossed;
    switch (state_) {
        case kAttack: {
            if (attackStep_ > kChunkAttackStepLimit) {
                renderSamples(chunk, kChunk, level);
                return;
            }
            const double step = attackStep_;
            for (int32_t i = 0; i < kChunk; ++i) {
                lv += step;
                chunk[i] = static_cast<float>(lv);
            }
            crossed = lv >= 1.0;
            break;
        }
        case kDecayCurve:
        case kReleaseCurve:
        case kDecayTail:
        case kReleaseTail: {
            const double m = multiplier_;
            const double c = subtrahend_;
            const bool curve = state_ == kDecayCurve || state_ == kReleaseCurve;
            const double threshold = curve ? static_cast<double>(endLevel_) : kSilence;
            for (int32_t i = 0; i < kChunk; ++i) {
                lv = lv * m - c;
                chunk[i] = static_cast<float>(lv);
            }
            crossed = lv <= threshold;
            break;
        }
        default:
            for (int32_t i = 0; i < kChunk; ++i) chunk[i] = 0.0f;
            level = 0.0;
            return;
    }
    if (crossed) {
        level = start;
        renderSamples(chunk, kChunk, level);
    } else {
        level = lv;
    }
}

float AdEnvelope::process(float* buffer, int32_t count) {
    if (count <= 0) return result();
    double lv = level_;
    int32_t done = 0;
    if (pendingRelease_ >= 0) {
        done = pendingRelease_ < count ? pendingRelease_ : count;
        pendingRelease_ = -1;
        renderSamples(buffer, done, lv);
        enterRelease();
    }
    for (; count - done >= kChunk; done += kChunk) renderChunk(buffer + done, lv);
    renderSamples(buffer + done, count - done, lv);
    level_ = static_cast<float>(lv);
    return result();
}

float AdEnvelope::processPlain(float* buffer, int32_t count) {
    if (count <= 0) return result();
    double lv = level_;
    int32_t done = 0;
    if (pendingRelease_ >= 0) {
        done = pendingRelease_ < count ? pendingRelease_ : count;
        pendingRelease_ = -1;
        renderSamples(buffer, done, lv);
        enterRelease();
    }
    renderSamples(buffer + done, count - done, lv);
    level_ = static_cast<float>(lv);
    return result();
}

double AdEnvelope::beginLanes(float* buffer, int32_t count, int32_t& done) {
    double lv = level_;
    done = 0;
    if (pendingRelease_ >= 0 && count > 0) {
        done = pendingRelease_ < count ? pendingRelease_ : count;
        pendingRelease_ = -1;
        renderSamples(buffer, done, lv);
        enterRelease();
    }
    return lv;
}

// The chunk renderChunk would render in one loop; the attack's y + step is y * 1 - (-step),
// which IEEE arithmetic gives exactly, and idle is 0 * 0 - 0 from level 0. The thresholds are
// renderChunk's: the attack crosses at level >= 1, a curve and a tail at level <= their end,
// which is -level >= -end (negation is exact, and a NaN crosses neither), idle never.
bool AdEnvelope::laneRecurrence(double& level, double& m, double& c, double& sign,
                                double& limit) const {
    sign = -1.0;
    switch (state_) {
        case kAttack:
            if (attackStep_ > kChunkAttackStepLimit) return false;
            m = 1.0;
            c = -static_cast<double>(attackStep_);
            sign = 1.0;
            limit = 1.0;
            return true;
        case kDecayCurve:
        case kReleaseCurve:
            m = multiplier_;
            c = subtrahend_;
            limit = -static_cast<double>(endLevel_);
            return true;
        case kDecayTail:
        case kReleaseTail:
            m = multiplier_;
            c = subtrahend_;
            limit = -kSilence;
            return true;
        default:
            level = 0.0;
            m = 0.0;
            c = 0.0;
            sign = 1.0;
            limit = HUGE_VAL;
            return true;
    }
}

bool AdEnvelope::foldAttack(double& level) {
    if (state_ != kAttack || attackStep_ != 1.0f || level != 0.0) return false;
    const float end = endLevel_;
    const float multiplier = multiplier_;
    const float subtrahend = subtrahend_;
    // renderSamples' hand-over at the attack's end.
    state_ = shape_ > 1.0f ? kDecayCurve : kDecayTail;
    computeCoefficients(shape_);
    const double m = multiplier_;
    const double c = subtrahend_;
    double start = (1.0 + c) / m;
    for (int tries = 0; tries < 8 && std::isfinite(start); ++tries) {
        const double first = start * m - c;
        if (first == 1.0) {
            level = start;
            return true;
        }
        start = std::nextafter(start, first < 1.0 ? HUGE_VAL : -HUGE_VAL);
    }
    state_ = kAttack;
    endLevel_ = end;
    multiplier_ = multiplier;
    subtrahend_ = subtrahend;
    return false;
}

float AdEnvelope::endLanes(float* buffer, int32_t count, double level) {
    if (count > 0) renderSamples(buffer, count, level);
    level_ = static_cast<float>(level);
    return result();
}

}  // namespace drubel
