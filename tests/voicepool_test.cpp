// Which voice a note takes: the group voices at the top of the pool, round robin with a
// preference for the quietest voice below them, small pools, solo, and which voices a note-off
// reaches.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "plugin/drumsynth.h"
#include "support/midilist.h"

namespace drubel {
namespace {

using vst2::VstInt32;
using vst2::VstIntPtr;

VstIntPtr hostCallback(vst2::AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

struct Message {
    unsigned char status, data1, data2;
    VstInt32 delta;
};

class VoicePool : public ::testing::Test {
protected:
    void SetUp() override {
        plugin = std::make_unique<PercussionPlugin>(&hostCallback);
        plugin->setBlockSize(256);
        plugin->resume();
        ASSERT_EQ(plugin->workBlockSize(), 256);
    }

    PercussionPlugin& p() { return *plugin; }

    void send(const std::vector<Message>& messages) {
        test::MidiList<8> events;
        for (const Message& m : messages) events.add(m.status, m.data1, m.data2, m.delta);
        p().processEvents(events.list());
    }

    void note(int number, int channel = 0, VstInt32 delta = 0) {
        send({{static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(number), 100,
               delta}});
    }

    void render(int frames) {
        std::array<std::vector<float>, 8> out;
        float* pointers[8];
        for (int o = 0; o < 8; ++o) {
            out[o].assign(frames, 0.0f);
            pointers[o] = out[o].data();
        }
        for (int done = 0; done < frames; done += 256) {
            float* piece[8];
            for (int o = 0; o < 8; ++o) piece[o] = pointers[o] + done;
            p().processReplacing(nullptr, piece, std::min(256, frames - done));
        }
    }

    void setVoices(int n) {
        p().setParameter(globalParamIndex(kNumberOfVoices), static_cast<float>(n - 1) / 63);
    }
    void setSound(int s, int row, float v) { p().setParameter(soundParamIndex(s, row), v); }
    void holding(int s) {
        setSound(s, kEnv2Decay, 1.0f);
        setSound(s, kEnv2Release, 0.05f);
    }

    // The voices holding a scheduled start of sound s.
    std::vector<int> scheduled(int s) {
        std::vector<int> found;
        for (int v = 0; v < kNumVoices; ++v) {
            if (p().voice(v).startOffset >= 0 && p().voice(v).pendingSound == &p().sound(s)) {
                found.push_back(v);
            }
        }
        return found;
    }
    int scheduledCount() {
        int n = 0;
        for (int v = 0; v < kNumVoices; ++v) n += p().voice(v).startOffset >= 0;
        return n;
    }

    std::unique_ptr<PercussionPlugin> plugin;
};

}  // namespace

// Group g takes voice trunc(N - g); pools smaller than the group number fall back to voice 0.
TEST_F(VoicePool, GroupNotesTakeTheTopVoices) {
    struct Case {
        int voices, group, voice;
    };
    const Case cases[] = {{24, 1, 23}, {24, 2, 22}, {24, 3, 21}, {64, 1, 63},
                          {64, 3, 61}, {4, 3, 1},   {3, 3, 0},   {3, 1, 2},
                          {2, 3, 0},   {2, 2, 0},   {1, 1, 0},   {1, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.voices << " voices, group " << c.group);
        setVoices(c.voices);
        setSound(7, kXorGroup, static_cast<float>(c.group) / 3);
        note(43, 0, 5);
        EXPECT_EQ(scheduled(7), std::vector<int>{c.voice});
        EXPECT_EQ(scheduledCount(), 1);
        EXPECT_EQ(p().voice(c.voice).startOffset, 5);
        render(256);
        EXPECT_EQ(scheduledCount(), 0);
        render(40000);
    }
}

// A second note of a group lands on the same voice and replaces the scheduled start.
TEST_F(VoicePool, GroupMembersShareTheirVoice) {
    setSound(6, kXorGroup, 1.0f / 3);
    setSound(10, kXorGroup, 1.0f / 3);
    note(42, 0, 3);
    note(46, 0, 9);
    EXPECT_EQ(scheduled(10), std::vector<int>{23});
    EXPECT_TRUE(scheduled(6).empty());
    EXPECT_EQ(p().voice(23).startOffset, 9);
}

// The cursor starts after voice 0 and wraps below the group voices; when no voice is quieter
// than 1.0 the next one in turn is taken.
TEST_F(VoicePool, UngroupedNotesGoRoundTheVoicesBelowTheGroups) {
    struct Case {
        int voices;
        std::vector<int> order;  // voice of each of 23 notes
    };
    std::vector<int> pool24;
    for (int v = 1; v <= 20; ++v) pool24.push_back(v);
    pool24.insert(pool24.end(), {0, 1, 2});
    const Case cases[] = {
        {24, pool24},
        {6, {1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}},
        {4, std::vector<int>(23, 0)},
        {3, std::vector<int>(23, 0)},
        {1, std::vector<int>(23, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voices);
        auto fresh = std::make_unique<PercussionPlugin>(&hostCallback);
        plugin.swap(fresh);
        p().setBlockSize(256);
        p().resume();
        setVoices(c.voices);
        for (int i = 0; i < 23; ++i) {
            note(37 + i % 22, 0, i + 1);  // the offset tells which voice took the note
            int taken = -1;
            for (int v = 0; v < kNumVoices; ++v) {
                if (p().voice(v).startOffset == i + 1) taken = v;
            }
            EXPECT_EQ(taken, c.order[i]) << "note " << i;
        }
        for (int v = c.voices; v < kNumVoices; ++v) EXPECT_LT(p().voice(v).startOffset, 0) << v;
    }
}

// Among the pool voices, the quietest one below 1.0 wins over round-robin order; held notes at
// full level and notes in their attack are passed over while such a voice exists.
TEST_F(VoicePool, TheQuietestVoiceIsTaken) {
    setVoices(8);  // pool: voices 0 to 4
    for (int s : {1, 2, 3}) holding(s);
    setSound(4, kEnv2Decay, 0.45f);  // decays from the start
    setSound(5, kEnv2Decay, 0.6f);   // decays more slowly
    setSound(6, kEnv2Attack, 1.0f);  // a long attack
    // Voices 1 to 4 and 0 in turn.
    note(37);  // voice 1: held
    note(41);  // voice 2: decaying slowly
    note(40);  // voice 3: decaying fast
    note(42);  // voice 4: in its attack
    note(38);  // voice 0: held
    render(4096);
    const float held = p().voice(1).activity();
    EXPECT_GE(held, 1.0f);
    EXPECT_GE(p().voice(0).activity(), 1.0f);
    EXPECT_GT(p().voice(4).activity(), 1.0f);
    const float slow = p().voice(2).activity();
    const float fast = p().voice(3).activity();
    ASSERT_GT(slow, fast);
    ASSERT_GT(fast, 0.0f);
    ASSERT_LT(slow, 1.0f);

    note(39);  // round robin would say voice 1
    EXPECT_EQ(scheduled(3), std::vector<int>{3});
    note(43);  // voice 3 now holds a start: the slower decay is the quietest left
    EXPECT_EQ(scheduled(7), std::vector<int>{2});
    note(44);  // nothing below 1.0: next in turn after the cursor
    EXPECT_EQ(scheduled(8), std::vector<int>{3});
}

// An idle voice is taken before any sounding one, wherever the scan starts.
TEST_F(VoicePool, AnIdleVoiceBeatsADecayingOne) {
    setVoices(7);  // pool: voices 0 to 3
    for (int s : {1, 2, 3}) holding(s);
    setSound(4, kEnv2Decay, 0.6f);
    note(40);  // voice 1: decays
    note(37);  // voice 2: held
    note(38);  // voice 3: held, then released
    note(39);  // voice 0: held
    render(1024);
    send({{0x80, 38, 0, 0}});
    render(8192);
    ASSERT_EQ(p().voice(3).activity(), 0.0f);
    ASSERT_GT(p().voice(1).activity(), 0.0f);
    ASSERT_LT(p().voice(1).activity(), 1.0f);
    note(41);  // the scan meets voice 1 first
    EXPECT_EQ(scheduled(5), std::vector<int>{3});
}

TEST_F(VoicePool, SoloPlaysOnlyTheSelectedSound) {
    p().setSoloSelectedSound(true);
    p().setParameter(globalParamIndex(kSelectedSound), 5.0f / 23);
    holding(5);
    note(36);
    note(40);
    EXPECT_EQ(scheduledCount(), 0);
    note(41);
    EXPECT_EQ(scheduled(5).size(), 1u);
    render(2048);
    // Note-offs ignore solo.
    p().setParameter(globalParamIndex(kSelectedSound), 0.0f);
    const int v = 1;
    ASSERT_GT(p().voice(v).activity(), 0.5f);
    send({{0x80, 41, 0, 0}});
    render(8192);
    EXPECT_EQ(p().voice(v).activity(), 0.0f);
}

// A note-off reaches every voice whose latest start has the note's sound and key offset; note 48
// and note 60 on channel 1 are the same sound at the same key.
TEST_F(VoicePool, NoteOffsMatchSoundAndKey) {
    holding(12);
    holding(13);
    note(48);     // voice 1: sound 13, key 0
    note(60);     // voice 2: sound 13, key 0
    note(62);     // voice 3: sound 13, key 2
    note(61, 1);  // voice 4: sound 14, key 1
    note(49);     // voice 5: sound 14, key 0
    render(1024);
    send({{0x80, 60, 0, 0}, {0x81, 61, 0, 0}});
    render(8192);
    const bool released[] = {true, true, false, true, false};
    for (int i = 0; i < 5; ++i) {
        if (released[i]) {
            EXPECT_EQ(p().voice(i + 1).activity(), 0.0f) << i + 1;
        } else {
            EXPECT_GT(p().voice(i + 1).activity(), 0.5f) << i + 1;
        }
    }
}

}  // namespace drubel
