#include "renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "plugin/drumsynth.h"

namespace drubel::render {

namespace {

// An output quieter than this (-100 dBFS) counts as silent.
constexpr float kSilence = 1e-5f;
// Silence must last longer than the longest delay time (2 seconds) before the tail ends, or
// an echo still on its way would be cut.
constexpr double kSilenceHoldSeconds = 2.2;

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// "rendering [#####.....]  42%  0:03 elapsed, 0:04 left", redrawn at most ten times a second.
class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;
    ProgressBar(bool shown, int64_t total)
        : shown_(shown), total_(std::max<int64_t>(total, 1)), start_(Clock::now()) {}
    ~ProgressBar() {
        if (shown_ && drawn_) std::fputs("\r\033[K", stderr);
    }
    void update(int64_t done, bool tail) {
        if (!shown_) return;
        const Clock::time_point now = Clock::now();
        if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
        drawn_ = true;
        lastDraw_ = now;
        const double fraction = std::min(1.0, double(done) / double(total_));
        char bar[31];
        const int filled = int(fraction * 30);
        for (int i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
        bar[30] = '\0';
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        char left[32] = "tail";
        if (!tail) {
            const std::string text = clock(fraction > 0 ? elapsed * (1 - fraction) / fraction : 0);
            std::snprintf(left, sizeof left, "%s left", text.c_str());
        }
        std::fprintf(stderr, "\rrendering [%s] %3d%%  %s elapsed, %s\033[K", bar,
                     int(fraction * 100), clock(elapsed).c_str(), left);
        std::fflush(stderr);
    }

private:
    static std::string clock(double seconds) {
        const long s = long(seconds + 0.5);
        char text[24];
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
        return text;
    }
    bool shown_;
    int64_t total_;
    Clock::time_point start_;
    Clock::time_point lastDraw_{};
    bool drawn_ = false;
};

class Mixer {
public:
    Mixer(bool stems, int frames) : stems_(stems) {
        for (auto& o : outputs_) o.assign(frames, 0.0f);
        for (int i = 0; i < PluginHost::kOutputs; ++i) pointers_[i] = outputs_[i].data();
    }
    float** outputs() { return pointers_; }
    int channels() const { return stems_ ? PluginHost::kOutputs : 2; }

    // Interleaves `frames` rendered frames onto the end of `out`; returns the block's peak.
    float append(int frames, std::vector<float>& out) const {
        float peak = 0.0f;
        for (const auto& o : outputs_) peak = std::max(peak, blockPeak(o.data(), frames));
        size_t at = out.size();
        out.resize(at + static_cast<size_t>(frames) * static_cast<size_t>(channels()));
        float* w = out.data() + at;
        if (stems_) {
            for (int i = 0; i < frames; ++i) {
                for (const auto& o : outputs_) *w++ = o[i];
            }
            return peak;
        }
        for (int i = 0; i < frames; ++i) {
            const float centre =
                kCentreGain * (outputs_[4][i] + outputs_[5][i] + outputs_[6][i] + outputs_[7][i]);
            *w++ = outputs_[0][i] + outputs_[2][i] + centre;
            *w++ = outputs_[1][i] + outputs_[3][i] + centre;
        }
        return peak;
    }

private:
    // The largest magnitude, NaN left out (as std::max(peak, |x|) leaves it), kept in eight
    // running maxima so that the loop is not one long chain; the maximum of a set is the same
    // in any order.
    static float blockPeak(const float* x, int frames) {
        float m[8] = {};
        int i = 0;
        for (; i + 8 <= frames; i += 8) {
            for (int k = 0; k < 8; ++k) {
                const float a = std::fabs(x[i + k]);
                m[k] = m[k] < a ? a : m[k];
            }
        }
        for (; i < frames; ++i) m[0] = std::max(m[0], std::fabs(x[i]));
        float peak = 0.0f;
        for (float v : m) peak = std::max(peak, v);
        return peak;
    }

    bool stems_;
    std::vector<float> outputs_[PluginHost::kOutputs];
    float* pointers_[PluginHost::kOutputs];
};

}  // namespace

void requestStop() {
    stopRequested.store(true);
}

bool MemorySink::write(const float* interleaved, int64_t frames, std::string&) {
    samples.insert(samples.end(), interleaved, interleaved + frames * channels);
    return true;
}

bool renderPerformance(PluginHost& host, const Performance& performance,
                       const RenderSettings& settings, FrameSink& sink, RenderResult& result,
                       std::string& error) {
    result = RenderResult{};
    const double rate = host.sampleRate();
    const int block = host.blockSize();
    Mixer mixer(settings.stems, block);
    const int channels = mixer.channels();
    const int64_t tailEnd =
        performance.endSample + std::max<int64_t>(0, std::llround(settings.tailSeconds * rate));
    const auto holdFrames = static_cast<int64_t>(kSilenceHoldSeconds * rate);
    ProgressBar progress(settings.progress, performance.endSample);

    std::vector<float> interleaved;
    std::vector<float> held;  // silent frames of the tail, written only if sound follows
    std::vector<PluginHost::Midi> midi;
    size_t nextMessage = 0;
    size_t nextKit = 0;
    size_t nextTempo = 0;
    int64_t position = 0;
    int64_t silentRun = 0;
    while (position < tailEnd) {
        if (stopRequested.load()) {
            error = "interrupted";
            return false;
        }
        const bool inTail = position >= performance.endSample;
        while (nextKit < performance.kitChanges.size() &&
               performance.kitChanges[nextKit].sample <= position) {
            host.loadFactoryKit(performance.kitChanges[nextKit].factoryKit);
            ++nextKit;
        }
        int64_t end = std::min<int64_t>(position + block, tailEnd);
        if (!inTail) end = std::min(end, performance.endSample);
        if (nextKit < performance.kitChanges.size()) {
            end = std::min(end, performance.kitChanges[nextKit].sample);
        }
        // A block starts at each tempo change, so that its time info holds for all of it.
        while (nextTempo < performance.tempoChanges.size() &&
               performance.tempoChanges[nextTempo] <= position) {
            ++nextTempo;
        }
        if (nextTempo < performance.tempoChanges.size()) {
            end = std::min(end, performance.tempoChanges[nextTempo]);
        }
        const int frames = int(end - position);
        midi.clear();
        while (nextMessage < performance.messages.size() &&
               performance.messages[nextMessage].sample < end) {
            const TimedMessage& m = performance.messages[nextMessage++];
            midi.push_back({int(std::max<int64_t>(0, m.sample - position)),
                            {m.data[0], m.data[1], m.data[2]}});
        }
        const double seconds = position / rate;
        host.setTime(double(position), performance.tempo.ppqAt(seconds),
                     performance.tempo.tempoAt(seconds), position == 0);
        host.sendMidi(midi);
        host.process(mixer.outputs(), frames);

        interleaved.clear();
        const float peak = mixer.append(frames, interleaved);
        result.peak = std::max(result.peak, peak);
        position = end;
        progress.update(position, inTail);
        if (inTail && peak < kSilence) {
            held.insert(held.end(), interleaved.begin(), interleaved.end());
            silentRun += frames;
            if (silentRun >= holdFrames) break;
            continue;
        }
        if (!held.empty()) {
            if (!sink.write(held.data(), int64_t(held.size() / channels), error)) return false;
            result.frames += int64_t(held.size() / channels);
            held.clear();
        }
        silentRun = 0;
        if (!sink.write(interleaved.data(), frames, error)) return false;
        result.frames += frames;
    }
    return true;
}

}  // namespace drubel::render
