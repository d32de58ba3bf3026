// The offline render loop: feeds the performance to the instrument block by block with the
// song's time info (a block never spans a kit or tempo change), mixes or keeps the eight outputs,
// and after the end of the performance renders on until delays and voices have fallen silent,
// within a cap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "performance.h"
#include "pluginhost.h"

namespace drubel::render {

struct RenderSettings {
    bool stems = false;         // eight channels instead of the stereo mix
    double tailSeconds = 10.0;  // longest tail after the end of the performance
    bool progress = false;      // progress bar on stderr
};

// Receives interleaved frames of 2 (mix) or 8 (stems) channels as they are rendered.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual bool write(const float* interleaved, int64_t frames, std::string& error) = 0;
};

// Frames kept in memory (tests, pictures).
class MemorySink : public FrameSink {
public:
    bool write(const float* interleaved, int64_t frames, std::string& error) override;
    std::vector<float> samples;
    int channels = 2;
};

struct RenderResult {
    int64_t frames = 0;
    float peak = 0.0f;
};

// Outputs 1-2 and 3-4 are summed as pairs, 5 to 8 added to both sides at the centre of a
// constant-power pan.
constexpr float kCentreGain = 0.70710678f;

// Set from a signal handler (Ctrl-C): the render stops with an error and writes no file.
void requestStop();

bool renderPerformance(PluginHost& host, const Performance& performance,
                       const RenderSettings& settings, FrameSink& sink, RenderResult& result,
                       std::string& error);

}  // namespace drubel::render
