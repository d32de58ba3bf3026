// The MIDI file reader and the tempo map: both formats, running status, skipped meta and
// system exclusive events, tempo changes, and damaged files.
#include <gtest/gtest.h>

#include "rendertest.h"
#include "tempomap.h"

namespace drubel::render::test {
namespace {

TEST(MidiFile, MergesTracksWithRunningStatusAndTempoChanges) {
    // Track 1: 120 BPM, then 60 BPM from beat 2. Track 2: notes with running status, a
    // sysex message and a text event between them, which are skipped and end running status.
    const Bytes file = midiFile(1, 96,
                                {track({tempo(0, 120), tempo(192, 60)}),
                                 track({{0, {0x99, 36, 100}},
                                        {96, {38, 90}},  // running status: note-on 38
                                        {0, {0xF0, 2, 0x7E, 0xF7}},
                                        {0, {0xFF, 0x01, 3, 'a', 'b', 'c'}},
                                        {96, {0xB9, 46, 3}},
                                        {96, {0xC9, 2}},
                                        {0, {5}}})});  // running status of a one-byte message
    MidiSong song;
    std::string error;
    ASSERT_TRUE(parseMidi(file.data(), file.size(), song, error)) << error;
    EXPECT_EQ(song.format, 1);
    ASSERT_EQ(song.messages.size(), 5u);
    const int64_t ticks[] = {0, 96, 192, 288, 288};
    const uint8_t expected[][3] = {
        {0x99, 36, 100}, {0x99, 38, 90}, {0xB9, 46, 3}, {0xC9, 2, 0}, {0xC9, 5, 0}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(song.messages[i].tick, ticks[i]) << i;
        for (int b = 0; b < 3; ++b) EXPECT_EQ(song.messages[i].data[b], expected[i][b]) << i;
    }
    EXPECT_EQ(song.endTick, 288);

    const TempoMap map(song);
    EXPECT_DOUBLE_EQ(map.secondsAt(96), 0.5);
    EXPECT_DOUBLE_EQ(map.secondsAt(192), 1.0);
    EXPECT_DOUBLE_EQ(map.secondsAt(288), 2.0);
    EXPECT_DOUBLE_EQ(map.ppqAt(0.75), 1.5);
    EXPECT_DOUBLE_EQ(map.ppqAt(1.5), 2.5);
    EXPECT_DOUBLE_EQ(map.tempoAt(0.9), 120.0);
    EXPECT_DOUBLE_EQ(map.tempoAt(1.0), 60.0);
}

TEST(MidiFile, FormatZeroAndSmpteTime) {
    // 25 frames of 40 ticks: 1000 ticks per second; tempo events do not change that.
    const Bytes file =
        midiFile(0, 0xE728, {track({tempo(0, 60), {0, {0x90, 40, 1}}, {500, {0x80, 40, 0}}})});
    MidiSong song;
    std::string error;
    ASSERT_TRUE(parseMidi(file.data(), file.size(), song, error)) << error;
    ASSERT_EQ(song.messages.size(), 2u);
    EXPECT_DOUBLE_EQ(TempoMap(song).secondsAt(song.messages[1].tick), 0.5);
}

TEST(MidiFile, RefusesDamagedFiles) {
    const Bytes good = midiFile(0, 96, {track({{0, {0x90, 36, 100}}, {96, {0x80, 36, 0}}})});
    Bytes hugeChunk = good;
    hugeChunk[18] = 0x7F;  // track length far beyond the file
    Bytes truncated(good.begin(), good.end() - 6);
    Bytes twoTracks = good;
    twoTracks[11] = 2;
    struct Case {
        const char* what;
        Bytes bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "no MThd"},
        {"other file", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "no MThd"},
        {"short header", Bytes(good.begin(), good.begin() + 10), "truncated MIDI header"},
        {"format 2", midiFile(2, 96, {track({})}), "format 2"},
        {"division 0", midiFile(0, 0, {track({})}), "division"},
        {"chunk past the end", hugeChunk, "truncated chunk"},
        {"truncated track", truncated, "truncated chunk"},
        {"missing track", twoTracks, "2 tracks announced, 1 found"},
        {"no running status", midiFile(0, 96, {track({{0, {36, 100}}})}), "running status"},
        {"cut note", midiFile(0, 96, {track({{0, {0x90, 36}}}, false)}), "truncated channel"},
        {"status as data", midiFile(0, 96, {track({{0, {0x90, 36, 0x90}}})}), "status byte"},
        {"cut meta", midiFile(0, 96, {track({{0, {0xFF, 0x51, 3, 7}}}, false)}), "meta"},
        {"long delta", midiFile(0, 96, {track({{0xFFFFFFFF, {0x90, 36, 1}}})}), "delta"},
        {"tempo 0", midiFile(0, 96, {track({{0, {0xFF, 0x51, 3, 0, 0, 0}}})}), "tempo"},
        {"system message", midiFile(0, 96, {track({{0, {0xF8}}})}), "unexpected status"},
    };
    for (const Case& c : cases) {
        MidiSong song;
        std::string error;
        EXPECT_FALSE(parseMidi(c.bytes.data(), c.bytes.size(), song, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace drubel::render::test
