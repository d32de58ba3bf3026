#include "tempomap.h"

#include <algorithm>

namespace drubel::render {

namespace {
constexpr double kDefaultMicros = 500000.0;  // 120 beats per minute
}

TempoMap::TempoMap() {
    segments.push_back({0, 0.0, 0.0, kDefaultMicros});
}

TempoMap::TempoMap(const MidiSong& song)
    : ticksPerQuarter(song.ticksPerQuarter), ticksPerSecond(song.ticksPerSecond) {
    segments.push_back({0, 0.0, 0.0, kDefaultMicros});
    if (ticksPerSecond > 0) return;
    for (const TempoChange& change : song.tempos) {
        Segment& last = segments.back();
        if (change.tick == last.tick) {
            last.microsPerQuarter = change.microsPerQuarter;  // the later one wins
            continue;
        }
        const double quarters = double(change.tick - last.tick) / ticksPerQuarter;
        segments.push_back({change.tick, last.seconds + quarters * last.microsPerQuarter * 1e-6,
                            last.ppq + quarters, double(change.microsPerQuarter)});
    }
}

double TempoMap::secondsAt(int64_t tick) const {
    if (ticksPerSecond > 0) return tick / ticksPerSecond;
    auto next = std::upper_bound(segments.begin(), segments.end(), tick,
                                 [](int64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *(next - 1);
    return s.seconds + double(tick - s.tick) / ticksPerQuarter * s.microsPerQuarter * 1e-6;
}

const TempoMap::Segment& TempoMap::segmentAtSeconds(double seconds) const {
    auto next = std::upper_bound(segments.begin(), segments.end(), seconds,
                                 [](double t, const Segment& s) { return t < s.seconds; });
    return next == segments.begin() ? segments.front() : *(next - 1);
}

double TempoMap::ppqAt(double seconds) const {
    const Segment& s = segmentAtSeconds(seconds);
    return s.ppq + (seconds - s.seconds) * 1e6 / s.microsPerQuarter;
}

std::vector<double> TempoMap::changeSeconds() const {
    std::vector<double> seconds;
    for (size_t i = 1; i < segments.size(); ++i) seconds.push_back(segments[i].seconds);
    return seconds;
}

double TempoMap::tempoAt(double seconds) const {
    return 60e6 / segmentAtSeconds(seconds).microsPerQuarter;
}

}  // namespace drubel::render
