// Song time: seconds of a MIDI tick, and the quarter-note position and tempo at a moment, so
// that the host time info follows the song's tempo changes.
#pragma once

#include <cstdint>
#include <vector>

#include "midifile.h"

namespace drubel::render {

class TempoMap {
public:
    TempoMap();  // 120 beats per minute throughout
    explicit TempoMap(const MidiSong& song);

    double secondsAt(int64_t tick) const;
    double ppqAt(double seconds) const;
    double tempoAt(double seconds) const;  // beats per minute
    // Where the tempo changes, in seconds from the start.
    std::vector<double> changeSeconds() const;

private:
    struct Segment {
        int64_t tick;
        double seconds;
        double ppq;
        double microsPerQuarter;
    };
    const Segment& segmentAtSeconds(double seconds) const;

    std::vector<Segment> segments;  // the first starts at tick 0
    double ticksPerQuarter = 96;
    double ticksPerSecond = 0;  // > 0 for SMPTE time, where the tempo events do not count
};

}  // namespace drubel::render
