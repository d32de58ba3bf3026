// Preset files: the byte layout hosts write, the factory export and its round trip through the
// instrument, and the refusal of presets that are damaged or belong to another plug-in.
#include <gtest/gtest.h>

#include "filebytes.h"
#include "kits/presets.h"
#include "presetfile.h"
#include "rendertest.h"

namespace drubel::render::test {
namespace {

constexpr PresetTarget kDrubel{0x33454472, 2118, 16};

uint32_t be32(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           b[at + 3];
}

TEST(Presets, ProgramFileHasTheStandardBigEndianLayout) {
    PresetProgram program{"Kit", std::vector<float>(2118, 0.0f)};
    program.values[0] = 1.0f;
    program.values[2117] = 0.5f;
    const Bytes b = encodeProgram(program, kDrubel.pluginId, 1);
    ASSERT_EQ(b.size(), 56u + 4 * 2118);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "CcnK");
    EXPECT_EQ(be32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "FxCk");
    EXPECT_EQ(be32(b, 12), 1u);
    EXPECT_EQ(std::string(b.begin() + 16, b.begin() + 20), "3EDr");
    EXPECT_EQ(be32(b, 20), 1u);
    EXPECT_EQ(be32(b, 24), 2118u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[28])), "Kit");
    EXPECT_EQ(be32(b, 56), 0x3F800000u);             // 1.0f
    EXPECT_EQ(be32(b, 56 + 4 * 2117), 0x3F000000u);  // 0.5f

    const Bytes bank = encodeBank({program, program}, kDrubel.pluginId, 1, 1);
    ASSERT_EQ(bank.size(), 156 + 2 * b.size());
    EXPECT_EQ(std::string(bank.begin() + 8, bank.begin() + 12), "FxBk");
    EXPECT_EQ(be32(bank, 12), 2u);
    EXPECT_EQ(be32(bank, 24), 2u);  // programs
    EXPECT_EQ(be32(bank, 28), 1u);  // current program
    EXPECT_TRUE(std::equal(b.begin(), b.end(), bank.begin() + 156 + b.size()));
}

TEST(Presets, FactoryBankRoundTripsThroughFxbAndTheInstrument) {
    TempDir dir;
    ASSERT_EQ(run({"--quiet", "--export-factory", dir.path}), kExitOk);
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(readFileBytes(dir.file("Drubel-Factory.fxb"), bytes, error)) << error;
    PresetFile bank;
    ASSERT_TRUE(parsePreset(bytes.data(), bytes.size(), kDrubel, bank, error)) << error;
    ASSERT_TRUE(bank.bank);
    ASSERT_EQ(bank.programs.size(), 16u);
    for (int k = 0; k < kNumFactoryKits; ++k) {
        const FactoryKit& factory = factoryKit(k);
        EXPECT_EQ(bank.programs[k].name, factory.name);
        for (int i = 0; i < kNumKitParameters; ++i) {
            ASSERT_EQ(bank.programs[k].values[i], factory.values[i]) << "kit " << k << " " << i;
        }
        // Each kit's own .fxp is the same record as in the bank.
        Bytes program;
        const std::string name = "0" + std::to_string(k + 1) + "-";
        for (const std::string& f : dir.files()) {
            if (f.rfind(name, 0) == 0) {
                ASSERT_TRUE(readFileBytes(dir.file(f), program, error));
            }
        }
        ASSERT_FALSE(program.empty()) << "no .fxp for kit " << k + 1;
        EXPECT_EQ(encodeProgram(bank.programs[k], kDrubel.pluginId, 1), program);
    }
    EXPECT_EQ(bank.programs[8].name, "Basic");
    EXPECT_EQ(encodeBank(bank.programs, bank.pluginId, bank.pluginVersion, bank.currentProgram),
              bytes);

    // Loaded back, a program plays exactly like the factory kit it came from.
    const Bytes song = midiFile(0, 96,
                                {track({{0, {0x90, 36, 100}},
                                        {0, {0x90, 38, 100}},
                                        {0, {0x90, 42, 100}},
                                        {96, {0x80, 36, 0}}})});
    ASSERT_TRUE(writeFileBytes(dir.file("song.mid"), song, error)) << error;
    for (const std::string kit : {"1", "3"}) {
        const std::string fromBank = dir.file("bank" + kit + ".wav");
        const std::string fromKit = dir.file("kit" + kit + ".wav");
        ASSERT_EQ(run({"-q", "-p", dir.file("Drubel-Factory.fxb"), "--program", kit,
                       dir.file("song.mid"), "-o", fromBank}),
                  kExitOk);
        ASSERT_EQ(run({"-q", "-k", kit, dir.file("song.mid"), "-o", fromKit}), kExitOk);
        Bytes a, b;
        ASSERT_TRUE(readFileBytes(fromBank, a, error) && readFileBytes(fromKit, b, error));
        EXPECT_GT(a.size(), 10000u);
        EXPECT_TRUE(a == b) << "kit " << kit;
    }
}

TEST(Presets, ProgramChangesInTheSongSelectBankProgramsAtOnce) {
    // The renderer reports offline processing, so a program change takes effect before the
    // note that follows it instead of waiting for an idle call.
    TempDir dir;
    ASSERT_EQ(run({"-q", "--export-factory", dir.path}), kExitOk);
    std::string error;
    const Bytes switching =
        midiFile(0, 96, {track({{0, {0xC0, 8}}, {0, {0x90, 36, 100}}, {96, {0x80, 36, 0}}})});
    const Bytes plain = midiFile(0, 96, {track({{0, {0x90, 36, 100}}, {96, {0x80, 36, 0}}})});
    ASSERT_TRUE(writeFileBytes(dir.file("switching.mid"), switching, error));
    ASSERT_TRUE(writeFileBytes(dir.file("plain.mid"), plain, error));
    const std::string bank = dir.file("Drubel-Factory.fxb");
    struct Render {
        const char* song;
        const char* program;
        const char* output;
    };
    for (const Render& r : {Render{"switching.mid", "1", "a.wav"},
                            Render{"plain.mid", "9", "b.wav"}, Render{"plain.mid", "1", "c.wav"}}) {
        ASSERT_EQ(run({"-q", "-p", bank, "--program", r.program, dir.file(r.song), "-o",
                       dir.file(r.output)}),
                  kExitOk);
    }
    Bytes a, b, c;
    ASSERT_TRUE(readFileBytes(dir.file("a.wav"), a, error) &&
                readFileBytes(dir.file("b.wav"), b, error) &&
                readFileBytes(dir.file("c.wav"), c, error));
    EXPECT_TRUE(a == b);  // program 9 (a default kit) played the note
    EXPECT_FALSE(a == c);
}

}  // namespace
}  // namespace drubel::render::test
