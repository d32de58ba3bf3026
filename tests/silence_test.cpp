// Silence costs almost nothing: the output stages fill steady blocks from what they learnt and
// the delay skips a line of zeros. Each shortcut must give the bits of the full computation: the
// stages against their plain loops, the delay against one fed a send of -0 (which writes the same
// +0 samples but never counts as silent, so it always computes).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dsp/cbass.h"
#include "dsp/cintdif.h"
#include "dsp/delay.h"

namespace drubel {
namespace {

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A burst, then long stretches of constant input (silence, then a held offset), in blocks whose
// sizes cycle through the table.
template <typename Stage>
void expectSteadyBlocksExact(Stage& fast, Stage& plain) {
    const int32_t sizes[] = {512, 1, 7, 64, 1000, 33, 256, 4096, 2};
    const float levels[] = {0.0f, 0.0f, 0.25f, 0.0f};
    int32_t call = 0;
    for (float level : levels) {
        for (int32_t done = 0; done < 400000; ++call) {
            const int32_t n = sizes[call % 9];
            std::vector<float> a(static_cast<size_t>(n), level);
            if (call == 0) {
                for (int32_t i = 0; i < n; ++i) a[i] = 0.5f * static_cast<float>(i % 13) - 2.0f;
            }
            std::vector<float> b = a;
            fast.process(a.data(), n);
            plain.processReference(b.data(), n);
            ASSERT_TRUE(sameBits(a, b)) << "block " << call << " of " << n;
            done += n;
        }
    }
}

TEST(SteadyBlocks, DcBlockerInSilenceGivesThePlainLoopsBits) {
    CIntDif fast;
    CIntDif plain;
    expectSteadyBlocksExact(fast, plain);
    // A new pole forgets what was learnt.
    fast.setPole(0.999f);
    plain.setPole(0.999f);
    expectSteadyBlocksExact(fast, plain);
}

TEST(SteadyBlocks, OutputStageInSilenceGivesThePlainLoopsBits) {
    CBass fast;
    CBass plain;
    for (CBass* s : {&fast, &plain}) {
        s->setCoefficient(0.1f);
        s->setSmoothGain(0.3f);
        s->setDryGain(0.2f);
    }
    expectSteadyBlocksExact(fast, plain);
    fast.setCoefficient(0.01f);
    plain.setCoefficient(0.01f);
    expectSteadyBlocksExact(fast, plain);
}

// Echoes, seconds of silence (the line empties, then the shortcut runs), then echoes again: the
// sweep and the write position must have moved as in the full computation.
TEST(SilentDelay, SkipsOnlyWhatTheFullComputationWouldGiveAnyway) {
    struct Case {
        float rate, modDepth, feedback;
        int32_t block;
    };
    const Case cases[] = {{48000.0f, 0.0f, 0.1f, 256},
                          {44100.0f, 0.6f, 0.05f, 100},
                          {8000.0f, 1.0f, 0.0f, 1},
                          {96000.0f, 0.3f, 0.1f, 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, block " << c.block);
        DelayEffect skipping;
        DelayEffect computing;
        for (DelayEffect* d : {&skipping, &computing}) {
            d->setSampleRate(c.rate);
            d->setTime(0.2f);
            d->setFeedback(c.feedback);
            d->setModSpeed(0.7f);
            d->setModDepth(c.modDepth);
            d->setHiCut(0.8f);
            d->setLoCut(0.2f);
        }
        const int32_t total = static_cast<int32_t>(c.rate * 9.0f);
        const int32_t burstEnd = static_cast<int32_t>(c.rate * 0.05f);
        const int32_t again = static_cast<int32_t>(c.rate * 8.0f);
        for (int32_t done = 0; done < total; done += c.block) {
            const int32_t n = std::min(c.block, total - done);
            std::vector<float> send(static_cast<size_t>(n), 0.0f);
            for (int32_t i = 0; i < n; ++i) {
                const int32_t t = done + i;
                if (t < burstEnd || (t >= again && t < again + burstEnd)) {
                    send[i] =
                        static_cast<float>((static_cast<int64_t>(t) * 7919) % 200 - 100) / 100.0f;
                }
            }
            std::vector<float> negativeZeroSend = send;
            for (float& s : negativeZeroSend) {
                if (s == 0.0f) s = -0.0f;
            }
            // Outputs already holding -0 and other values, as a host's accumulating call may.
            std::vector<float> left(static_cast<size_t>(n), -0.0f);
            std::vector<float> right(static_cast<size_t>(n), 0.125f);
            std::vector<float> left2 = left;
            std::vector<float> right2 = right;
            skipping.process(left.data(), right.data(), send.data(), SongTime{}, n);
            computing.process(left2.data(), right2.data(), negativeZeroSend.data(), SongTime{}, n);
            ASSERT_TRUE(sameBits(left, left2)) << "at sample " << done;
            ASSERT_TRUE(sameBits(right, right2)) << "at sample " << done;
        }
    }
}

}  // namespace
}  // namespace drubel
