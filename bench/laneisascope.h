// The lane kernels' instruction set for one benchmark: set for its run, the previous one back
// after it, and the benchmark skipped where this CPU does not have the set.
#pragma once

#include <benchmark/benchmark.h>

#include "dsp/lanes.h"

namespace drubel {

class LaneIsaScope {
public:
    LaneIsaScope(benchmark::State& state, LaneIsa isa)
        : previous_(laneIsa()), supported_(setLaneIsa(isa) == isa) {
        if (!supported_) state.SkipWithError("instruction set not supported");
    }
    ~LaneIsaScope() { setLaneIsa(previous_); }
    LaneIsaScope(const LaneIsaScope&) = delete;
    LaneIsaScope& operator=(const LaneIsaScope&) = delete;
    bool supported() const { return supported_; }

private:
    LaneIsa previous_;
    bool supported_;
};

}  // namespace drubel
