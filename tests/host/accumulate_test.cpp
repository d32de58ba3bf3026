// The accumulating process adds the instrument's sound to what the host's buffers hold, sample
// for sample what processReplacing writes into cleared buffers; the host's own content never
// passes the DC blockers and output stages.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "params/parameters.h"
#include "testhost.h"

namespace drubel::test {
namespace {

TEST(Accumulate, AddsTheSoundToTheHostsContent) {
    TestHost replacing;
    TestHost adding;
    for (TestHost* host : {&replacing, &adding}) {
        ASSERT_NE(host->load(), nullptr);
        host->start(44100.0f, 256);
        host->setParameter(soundParamIndex(1, kOutput), 0.4f);  // sound 2 on output "5"
        host->sendMidi({{0x90, 36, 100, 10}, {0x90, 37, 90, 100}});
    }
    // Blocks within the work block and one that renders in pieces.
    for (VstInt32 frames : {64, 256, 700, 1}) {
        replacing.render(frames);
        std::array<std::vector<float>, TestHost::kOutputs> buffers;
        float* pointers[TestHost::kOutputs];
        for (int o = 0; o < TestHost::kOutputs; ++o) {
            buffers[o].resize(frames);
            for (VstInt32 i = 0; i < frames; ++i) buffers[o][i] = 0.25f - 0.01f * ((i + o) % 7);
            pointers[o] = buffers[o].data();
        }
        adding.effect->process(adding.effect, nullptr, pointers, frames);
        for (int o = 0; o < TestHost::kOutputs; ++o) {
            for (VstInt32 i = 0; i < frames; ++i) {
                const float host = 0.25f - 0.01f * ((i + o) % 7);
                ASSERT_EQ(buffers[o][i], host + replacing.outputs[o][i])
                    << "output " << o << " sample " << i << " of " << frames;
            }
        }
    }
}

}  // namespace
}  // namespace drubel::test
