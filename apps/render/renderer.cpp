#include "renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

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

class ProgressBar {
public:
    ProgressBar(bool shown, int64_t total) : shown_(shown), total_(std::max<int64_t>(total, 1)) {}
    ~ProgressBar() {
        if (shown_ && drawn_ >= 0) std::fputs("\r\033[K", stderr);
    }
    void update(int64_t done, bool tail) {
        if (!shown_) return;
        const int percent = int(std::min<int64_t>(100, done * 100 / total_));
        const int state = tail ? 101 : percent;
        if (state == drawn_) return;
        drawn_ = state;
        char bar[41];
        const int filled = percent * 40 / 100;
        for (int i = 0; i < 40; ++i) bar[i] = i < filled ? '#' : '.';
        bar[40] = '\0';
        std::fprintf(stderr, "\rrendering [%s] %3d%%%s", bar, percent, tail ? " tail" : "");
        std::fflush(stderr);
    }

private:
    bool shown_;
    int64_t total_;
    int drawn_ = -1;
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
        for (const auto& o : outputs_) {
            for (int i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(o[i]));
        }
        if (stems_) {
            for (int i = 0; i < frames; ++i) {
                for (const auto& o : outputs_) out.push_back(o[i]);
            }
            return peak;
        }
        for (int i = 0; i < frames; ++i) {
            const float centre =
                kCentreGain * (outputs_[4][i] + outputs_[5][i] + outputs_[6][i] + outputs_[7][i]);
            out.push_back(outputs_[0][i] + outputs_[2][i] + centre);
            out.push_back(outputs_[1][i] + outputs_[3][i] + centre);
        }
        return peak;
    }

private:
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
