// General MIDI drum parts: every factory kit's role table plays each GM note on a sound of its
// role, a GM song plays only its drum channel, and program changes and other channels are left
// out. Also one channel only and songs without their program changes.
#include <gtest/gtest.h>

#include <sstream>

#include "filebytes.h"
#include "gmdrums.h"
#include "gmtables.h"
#include "kits/presets.h"
#include "params/parameters.h"
#include "params/utilities.h"
#include "rendertest.h"
#include "songfilter.h"

namespace drubel::render::test {
namespace {

std::string factorySoundName(int kit, int sound) {
    std::string name;
    for (int i = 0; i < kNameLength; ++i) {
        const int row = kNameFirst + i;
        const float value = factoryKit(kit).values[soundParamIndex(sound, row)];
        const int c = int(denormalizeParam(value, soundRecord(row)));
        if (c == 0) break;
        name += char(c);
    }
    return name;
}

TEST(GeneralMidi, EveryFactoryKitPlaysEachNoteOnASoundOfItsRole) {
    ASSERT_EQ(kNumGmTables, kNumFactoryKits);
    // What GM songs use most: kick, rim, snares, toms, hats, crash and ride sound in every kit.
    const int everyKit[] = {35, 36, 37, 38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 57};
    for (int k = 0; k < kNumFactoryKits; ++k) {
        RoleTable table;
        std::string error;
        ASSERT_TRUE(parseRoleTable(kGmTables[k], table, error)) << "kit " << k + 1 << ": " << error;
        const GmDrumMap map = gmDrumMap(factoryRoleTable(k));
        for (int note = kGmFirstNote; note <= kGmLastNote; ++note) {
            const int sound = map[size_t(note)];
            if (sound < 0) continue;
            const std::string name = factorySoundName(k, sound);
            bool fits = false;
            for (const std::string& role : gmRolesOfNote(note))
                fits = fits || nameFitsRole(name, role);
            EXPECT_TRUE(fits) << factoryKit(k).name << ": note " << note << " " << gmNoteName(note)
                              << " plays \"" << name << "\"";
        }
        for (int note : everyKit) {
            EXPECT_GE(map[size_t(note)], 0) << factoryKit(k).name << ": " << gmNoteName(note);
        }
        for (int note = 0; note < 128; ++note) {
            if (note < kGmFirstNote || note > kGmLastNote) {
                EXPECT_EQ(map[size_t(note)], -1);
            }
        }
    }
}

TEST(GeneralMidi, RoleTablesAndSoundNames) {
    struct Case {
        const char* text;
        const char* error;  // empty: valid
    };
    const Case cases[] = {
        {"# comment\nkick = 1\nsnare=3  # the snare\n", ""},
        {"kick = 0\n", "line 1: sound \"0\""},
        {"kick = 25\n", "not a number from 1 to 24"},
        {"\nbell = 2\n", "line 2: unknown role \"bell\""},
        {"kick\n", "sound \"\""},
    };
    for (const Case& c : cases) {
        RoleTable table;
        std::string error;
        EXPECT_EQ(parseRoleTable(c.text, table, error), *c.error == '\0') << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A kit known by its names: the first sound that fits a role plays it.
    const std::vector<std::string> names = {"Big Bass Drum", "Snare A", "Snare B", "HH closed",
                                            "Ride Bell",     "Low Tom", "Hi Tom"};
    const GmDrumMap map = gmDrumMap(roleTableByNames(names));
    EXPECT_EQ(map[36], 0);
    EXPECT_EQ(map[38], 1);
    EXPECT_EQ(map[40], 1);  // electric snare: the first snare
    EXPECT_EQ(map[42], 3);
    EXPECT_EQ(map[44], 3);  // pedal hi-hat falls back to the closed one
    EXPECT_EQ(map[53], 4);
    EXPECT_EQ(map[51], 4);  // the ride
    EXPECT_EQ(map[41], 5);
    EXPECT_EQ(map[50], 6);
    EXPECT_EQ(map[49], -1);  // no crash
}

// A GM song in miniature: program changes on channels 1 and 10, a melody on channel 1 and
// every GM drum note on channel 10, a sixteenth apart.
Bytes gmSong(bool withOtherChannels) {
    std::vector<Event> events;
    if (withOtherChannels) {
        events.push_back({0, {0xC9, 5}});
        events.push_back({0, {0xC0, 3}});
        events.push_back({0, {0xB9, 7, 100}});  // GM channel volume, a sound parameter here
    }
    for (int note = kGmFirstNote; note <= kGmLastNote; ++note) {
        events.push_back({note == kGmFirstNote ? 0u : 12u, {0x99, uint8_t(note), 110}});
        if (withOtherChannels) events.push_back({0, {0x90, uint8_t(note - 10), 90}});
        events.push_back({12, {0x89, uint8_t(note), 0}});
        if (withOtherChannels) events.push_back({0, {0x80, uint8_t(note - 10), 0}});
    }
    Bytes t = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
    Bytes data;
    for (const Event& e : events) {
        vlq(data, e.delta);
        data.insert(data.end(), e.bytes.begin(), e.bytes.end());
    }
    data.insert(data.end(), {0x00, 0xFF, 0x2F, 0x00});
    for (int s = 0; s < 4; ++s) t[size_t(4 + s)] = uint8_t(data.size() >> (24 - 8 * s));
    t.insert(t.end(), data.begin(), data.end());
    return midiFile(0, 96, {t});
}

TEST(GeneralMidi, OnlyTheDrumChannelPlaysEachNoteOnItsSound) {
    const Bytes file = gmSong(true);
    for (int k = 0; k < kNumFactoryKits; ++k) {
        MidiSong song;
        std::string error;
        ASSERT_TRUE(parseMidi(file.data(), file.size(), song, error)) << error;
        const std::vector<MidiMessage> original = song.messages;
        const GmDrumMap map = gmDrumMap(factoryRoleTable(k));
        SongFilter filter;
        filter.gm = &map;
        const SongCounts counts = filterSong(song, filter);
        EXPECT_EQ(counts.drumChannelNotes, 47);
        EXPECT_EQ(counts.otherNotes, 47);
        EXPECT_EQ(counts.playedNotes, 47);
        EXPECT_TRUE(counts.looksGeneralMidi());
        EXPECT_EQ(counts.programChanges, 0);
        int64_t silent = 0;
        for (int note = kGmFirstNote; note <= kGmLastNote; ++note) silent += map[size_t(note)] < 0;
        EXPECT_EQ(counts.unmappedNotes, silent);
        // What is left: channel 10's mapped notes, on and off, in their order.
        std::vector<MidiMessage> expected;
        for (MidiMessage m : original) {
            if ((m.data[0] & 0x0F) != 9 || (m.data[0] & 0xE0) != 0x80) continue;
            if (map[m.data[1]] < 0) continue;
            m.data[1] = uint8_t(36 + map[m.data[1]]);
            expected.push_back(m);
        }
        ASSERT_EQ(song.messages.size(), expected.size()) << factoryKit(k).name;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(song.messages[i].tick, expected[i].tick);
            EXPECT_EQ(std::vector<uint8_t>(song.messages[i].data, song.messages[i].data + 3),
                      std::vector<uint8_t>(expected[i].data, expected[i].data + 3));
        }
    }
}

TEST(GeneralMidi, RenderedDrumPartIgnoresOtherChannelsAndProgramChanges) {
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeFileBytes(dir.file("full.mid"), gmSong(true), error));
    ASSERT_TRUE(writeFileBytes(dir.file("drums.mid"), gmSong(false), error));
    std::vector<const char*> argv = {"drubel-render", "--gm", "-k", "909", "-o", nullptr, nullptr};
    const std::string full = dir.file("full.wav"), drums = dir.file("drums.wav");
    const std::string fullMid = dir.file("full.mid"), drumsMid = dir.file("drums.mid");
    std::ostringstream out, err;
    argv[5] = full.c_str();
    argv[6] = fullMid.c_str();
    ASSERT_EQ(runRender(int(argv.size()), argv.data(), out, err), kExitOk) << err.str();
    EXPECT_NE(out.str().find("kit: \"909 Kit\""), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("notes have no sound of their role"), std::string::npos);
    ASSERT_EQ(run({"-q", "--gm", "-k", "909", "-o", drums, drumsMid}), kExitOk);
    Bytes a, b;
    ASSERT_TRUE(readFileBytes(full, a, error));
    ASSERT_TRUE(readFileBytes(drums, b, error));
    EXPECT_GT(a.size(), 48000u * 8);
    EXPECT_TRUE(a == b) << "channel 1 or a program change changed the drum part";

    // Without --gm the summary suggests it.
    std::ostringstream plain, plainErr;
    const char* args[] = {"drubel-render", "-o", full.c_str(), fullMid.c_str()};
    ASSERT_EQ(runRender(4, args, plain, plainErr), kExitOk);
    EXPECT_NE(plain.str().find("kit: \"808 Kit\" (factory kit 1)"), std::string::npos);
    EXPECT_NE(plain.str().find("--gm plays only its drum part"), std::string::npos);
    EXPECT_NE(plain.str().find("changes programs 2 times"), std::string::npos);
}

TEST(SongFilter, OneChannelAndNoProgramChanges) {
    // Channel 1 changes to program 4 (the CR-78 Kit) and plays the kick; channel 2 the snare.
    const Bytes song = midiFile(0, 96,
                                {track({{0, {0xC0, 3}},
                                        {0, {0x90, 36, 100}},
                                        {0, {0x91, 38, 100}},
                                        {96, {0x80, 36, 0}},
                                        {0, {0x81, 38, 0}}})});
    const Bytes snareOnly = midiFile(0, 96, {track({{0, {0x91, 38, 100}}, {96, {0x81, 38, 0}}})});
    const Bytes noChange = midiFile(0, 96,
                                    {track({{0, {0x90, 36, 100}},
                                            {0, {0x91, 38, 100}},
                                            {96, {0x80, 36, 0}},
                                            {0, {0x81, 38, 0}}})});
    TempDir dir;
    std::string error;
    ASSERT_TRUE(writeFileBytes(dir.file("song.mid"), song, error));
    ASSERT_TRUE(writeFileBytes(dir.file("snare.mid"), snareOnly, error));
    ASSERT_TRUE(writeFileBytes(dir.file("same.mid"), noChange, error));
    auto render = [&](std::initializer_list<std::string> args, const std::string& name) {
        std::vector<std::string> all = {"-q", "-o", dir.file(name)};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<const char*> argv = {"drubel-render"};
        for (const std::string& a : all) argv.push_back(a.c_str());
        std::ostringstream out, err;
        EXPECT_EQ(runRender(int(argv.size()), argv.data(), out, err), kExitOk) << err.str();
        Bytes bytes;
        EXPECT_TRUE(readFileBytes(dir.file(name), bytes, error));
        return bytes;
    };
    const Bytes changed = render({dir.file("song.mid")}, "changed.wav");
    EXPECT_TRUE(render({"--channel", "2", dir.file("song.mid")}, "a.wav") ==
                render({dir.file("snare.mid")}, "b.wav"));
    EXPECT_TRUE(render({"--ignore-program-changes", dir.file("song.mid")}, "c.wav") ==
                render({dir.file("same.mid")}, "d.wav"));
    EXPECT_FALSE(changed == render({dir.file("same.mid")}, "e.wav"));  // the change played
}

}  // namespace
}  // namespace drubel::render::test
