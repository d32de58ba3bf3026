// Helpers of the renderer tests: MIDI files built byte by byte, renders kept in memory,
// temporary directories and measurements on rendered channels.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "cli.h"
#include "midifile.h"
#include "performance.h"
#include "pluginhost.h"
#include "renderer.h"

namespace drubel::render::test {

using Bytes = std::vector<uint8_t>;

inline void vlq(Bytes& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = v & 0x7F;
        v >>= 7;
    } while (v != 0);
    while (n-- > 0) out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

struct Event {
    uint32_t delta;
    Bytes bytes;  // as stored: running status leaves the status out
};

inline Event tempo(uint32_t delta, double bpm) {
    const auto us = uint32_t(std::lround(60e6 / bpm));
    return {delta, {0xFF, 0x51, 3, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}};
}

// A track chunk with an end-of-track event after the given events.
Bytes track(std::initializer_list<Event> events, bool endOfTrack = true);

Bytes midiFile(int format, int division, std::initializer_list<Bytes> tracks);

// Runs the command with these arguments; the error text goes to `errText`.
int run(std::initializer_list<std::string> args, std::string* errText = nullptr);

// A render kept in memory, one vector per channel.
struct Render {
    std::vector<std::vector<float>> channels;
    int64_t frames() const { return channels.empty() ? 0 : int64_t(channels[0].size()); }
};

inline Render renderSong(const Bytes& file, bool stems, int block = 512, double rate = 48000,
                         double tail = 10.0) {
    MidiSong song;
    std::string error;
    EXPECT_TRUE(parseMidi(file.data(), file.size(), song, error)) << error;
    PluginHost host;
    EXPECT_TRUE(host.open(float(rate), block, error)) << error;
    RenderSettings settings;
    settings.stems = stems;
    settings.tailSeconds = tail;
    MemorySink sink;
    sink.channels = stems ? 8 : 2;
    RenderResult result;
    EXPECT_TRUE(renderPerformance(host, songPerformance(song, rate), settings, sink, result, error))
        << error;
    Render r;
    r.channels.resize(size_t(sink.channels));
    for (size_t i = 0; i < sink.samples.size(); ++i) {
        r.channels[i % size_t(sink.channels)].push_back(sink.samples[i]);
    }
    return r;
}

inline double rms(const std::vector<float>& x, double fromSeconds, double toSeconds,
                  double rate = 48000) {
    const auto from = size_t(fromSeconds * rate);
    const size_t to = std::min(x.size(), size_t(toSeconds * rate));
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// First sample at or after `from` whose magnitude exceeds `threshold`; -1 if none.
inline int64_t onset(const std::vector<float>& x, float threshold, int64_t from = 0) {
    for (size_t i = size_t(from); i < x.size(); ++i) {
        if (std::fabs(x[i]) > threshold) return int64_t(i);
    }
    return -1;
}

// A fresh directory under TMPDIR, removed with its files at the end of the test.
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr ? base : "/tmp") + "/drubel-render-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path = mkdtemp(name.data()) != nullptr ? name.data() : "";
    }
    ~TempDir() {
        for (const std::string& f : files()) unlink((path + "/" + f).c_str());
        rmdir(path.c_str());
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            closedir(d);
        }
        return names;
    }
    std::string path;
};

}  // namespace drubel::render::test
