// MIDI from a thread other than the audio thread (the panel's keys): it waits for the audio
// thread's next block and then plays exactly as if the host had sent it on the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "testhost.h"

namespace drubel::test {

namespace {

void fromOtherThread(TestHost& host, const std::vector<TestHost::Midi>& messages) {
    std::thread sender([&] { host.sendMidi(messages); });
    sender.join();
}

}  // namespace

TEST(Threads, NotesFromAnotherThreadPlayLikeTheAudioThreadsOwn) {
    const struct {
        const char* name;
        std::vector<TestHost::Midi> messages;
    } cases[] = {
        {"note at 0", {{0x90, 36, 127, 0}}},
        {"note at 100", {{0x90, 38, 90, 100}}},
        {"note and its release", {{0x90, 40, 100, 5}, {0x80, 40, 0, 200}}},
        {"chromatic with bend", {{0xE2, 0, 80, 0}, {0x92, 67, 100, 17}}},
        {"controller then note", {{0xB0, 13, 90, 0}, {0x90, 36, 100, 0}}},
    };
    for (const auto& c : cases) {
        TestHost queued, direct;
        for (TestHost* h : {&queued, &direct}) {
            ASSERT_NE(h->load(), nullptr);
            h->start(44100.0f, 256);
            h->render(256);  // the main thread is now the audio thread
        }
        fromOtherThread(queued, c.messages);
        direct.sendMidi(c.messages);
        float peak = 0.0f;
        for (int block = 0; block < 40; ++block) {
            queued.render(256);
            direct.render(256);
            for (int o = 0; o < TestHost::kOutputs; ++o) {
                ASSERT_EQ(queued.outputs[o], direct.outputs[o]) << c.name << " block " << block;
                for (float x : direct.outputs[o]) peak = std::max(peak, std::fabs(x));
            }
        }
        EXPECT_GT(peak, 0.01f) << c.name;
    }
}

// Hosts with a pool of audio threads run each cycle (events, then the block) on whichever thread
// is free; the sound is the same as from a host with one audio thread. Two threads, both alive,
// take turns, so that every cycle starts on a thread other than the previous block's.
TEST(Threads, AHostThatMovesItsAudioThreadSoundsTheSame) {
    TestHost moving, fixed;
    for (TestHost* h : {&moving, &fixed}) {
        ASSERT_NE(h->load(), nullptr);
        h->start(44100.0f, 128);
    }
    auto events = [](int block) {
        return std::vector<TestHost::Midi>{
            {0x90, static_cast<unsigned char>(36 + block % 24), 100, block % 128},
            {0x80, static_cast<unsigned char>(36 + (block + 12) % 24), 0, 64},
            // Oscillator 1's pitch and FM controllers (the filter LFO and the noise draw from
            // the process-wide random numbers, which the two instances would share).
            {0xB0, static_cast<unsigned char>(13 + block % 7), 70, 0}};
    };
    for (int pair = 0; pair < 30; ++pair) {
        std::array<std::vector<float>, TestHost::kOutputs> first;
        std::atomic<int> turn{0};
        std::thread a([&] {
            moving.sendMidi(events(2 * pair));
            moving.render(128);
            first = moving.outputs;
            turn.store(1);
            while (turn.load() != 2) std::this_thread::yield();
        });
        std::thread b([&] {
            while (turn.load() != 1) std::this_thread::yield();
            moving.sendMidi(events(2 * pair + 1));
            moving.render(128);
            turn.store(2);
        });
        a.join();
        b.join();
        for (int half = 0; half < 2; ++half) {
            fixed.sendMidi(events(2 * pair + half));
            fixed.render(128);
            const auto& heard = half == 0 ? first : moving.outputs;
            for (int o = 0; o < TestHost::kOutputs; ++o) {
                ASSERT_EQ(heard[o], fixed.outputs[o]) << "block " << 2 * pair + half;
            }
        }
    }
}

TEST(Threads, BeforeTheFirstBlockEventsTakeEffectAtOnce) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.start();
    // No block yet: a MIDI program change from any thread is pending at once.
    fromOtherThread(host, {{0xC0, 3, 0, 0}});
    host.dispatch(vst2::effIdle);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 3);
    // Once the main thread renders, another thread's events wait for its next block.
    host.render(64);
    fromOtherThread(host, {{0xC0, 5, 0, 0}});
    host.dispatch(vst2::effIdle);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 3);
    host.render(64);
    host.dispatch(vst2::effIdle);
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 5);
}

TEST(Threads, AFloodFromAnotherThreadIsCutNotFatal) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.start(44100.0f, 64);
    host.render(64);
    std::vector<TestHost::Midi> flood;
    for (int e = 0; e < 5000; ++e) {
        flood.push_back({0x90, static_cast<unsigned char>(36 + e % 24), 100, e % 64});
    }
    for (int round = 0; round < 3; ++round) fromOtherThread(host, flood);
    float peak = 0.0f;
    for (int block = 0; block < 20; ++block) {
        host.render(64);
        for (const auto& o : host.outputs) {
            for (float x : o) {
                ASSERT_TRUE(std::isfinite(x));
                peak = std::max(peak, std::fabs(x));
            }
        }
    }
    EXPECT_GT(peak, 0.01f);
}

}  // namespace drubel::test
