// Bad input to the command: each case ends with one line that names the file and the problem,
// a non-zero exit status, and no output file (not even a partial or temporary one).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "filebytes.h"
#include "presetfile.h"
#include "rendertest.h"

namespace drubel::render::test {
namespace {

Bytes programFile(int32_t id, int params) {
    return encodeProgram({"Other", std::vector<float>(size_t(params), 0.5f)}, id, 1);
}

TEST(BadInput, OneLineNamesTheFileAndNothingIsWritten) {
    TempDir dir;
    std::string error;
    const Bytes song = midiFile(0, 96, {track({{0, {0x90, 36, 100}}, {96, {0x80, 36, 0}}})});
    Bytes chunkPreset = programFile(0x33454472, 2118);
    std::copy_n("FPCh", 4, chunkPreset.begin() + 8);
    Bytes badMagic = programFile(0x33454472, 2118);
    std::copy_n("RIFF", 4, badMagic.begin());
    Bytes nanValue = programFile(0x33454472, 2118);
    std::fill_n(nanValue.begin() + 56, 4, 0xFF);
    const Bytes bank = encodeBank({{"A", std::vector<float>(2118, 0.5f)}}, 0x33454472, 1, 0);
    Bytes bigBank = bank;
    bigBank[27] = 17;  // more programs than the plug-in has
    const struct {
        const char* name;
        Bytes bytes;
    } files[] = {
        {"song.mid", song},
        {"cut.mid", Bytes(song.begin(), song.end() - 7)},
        {"text.mid", {'h', 'e', 'l', 'l', 'o'}},
        {"other.fxp", programFile(0x41424344, 2118)},
        {"fewer.fxp", programFile(0x33454472, 100)},
        {"cut.fxp", Bytes(bank.begin() + 156, bank.end() - 10)},
        {"chunk.fxp", chunkPreset},
        {"magic.fxp", badMagic},
        {"nan.fxp", nanValue},
        {"cut.fxb", Bytes(bank.begin(), bank.end() - 1)},
        {"big.fxb", bigBank},
        {"tiny.fxb", Bytes(bank.begin(), bank.begin() + 9)},
    };
    for (const auto& f : files) ASSERT_TRUE(writeFileBytes(dir.file(f.name), f.bytes, error));

    const std::string out = dir.file("out.wav");
    const std::string midi = dir.file("song.mid");
    struct Case {
        std::vector<std::string> args;
        std::string names;   // the line must contain this
        std::string reason;  // and this
    };
    const std::vector<Case> cases = {
        {{dir.file("missing.mid"), "-o", out}, "missing.mid", "No such file"},
        {{dir.file("cut.mid"), "-o", out}, "cut.mid", "truncated"},
        {{dir.file("text.mid"), "-o", out}, "text.mid", "not a standard MIDI file"},
        {{midi, "-p", dir.file("other.fxp"), "-o", out}, "other.fxp", "another plug-in"},
        {{midi, "-p", dir.file("fewer.fxp"), "-o", out}, "fewer.fxp", "100 parameters"},
        {{midi, "-p", dir.file("cut.fxp"), "-o", out}, "cut.fxp", "truncated"},
        {{midi, "-p", dir.file("chunk.fxp"), "-o", out}, "chunk.fxp", "chunk"},
        {{midi, "-p", dir.file("magic.fxp"), "-o", out}, "magic.fxp", "CcnK"},
        {{midi, "-p", dir.file("nan.fxp"), "-o", out}, "nan.fxp", "not a number"},
        {{midi, "-p", dir.file("cut.fxb"), "-o", out}, "cut.fxb", "truncated"},
        {{midi, "-p", dir.file("big.fxb"), "-o", out}, "big.fxb", "17 programs"},
        {{midi, "-p", dir.file("tiny.fxb"), "-o", out}, "tiny.fxb", "truncated"},
        {{midi, "-p", dir.file("none.fxb"), "-o", out}, "none.fxb", "No such file"},
        {{midi, "-o", dir.file("no/such/dir.wav")}, "no/such/dir.wav", "cannot write"},
        {{midi, "-o", dir.file("out.mp3")}, "out.mp3", "unknown audio file type"},
        {{midi, "-k", "Jazz", "-o", out}, "Jazz", "unknown factory kit"},
        {{midi, "-r", "0", "-o", out}, "sample rate 0", "out of range"},
        {{midi, "-b", "0", "-o", out}, "block size 0", "out of range"},
        {{midi, "--tail", "nan", "-o", out}, "tail nan", "is not a number"},
        {{midi, "-r", "abc", "-o", out}, "sample rate abc", "is not a number"},
        {{midi, "-r", "99999999999999999999", "-o", out}, "sample rate 9", "out of range"},
        {{midi, "--gain", "6dB", "-o", out}, "gain 6dB", "is not a number"},
        {{midi, "--normalize=3", "-o", out}, "normalize level 3", "out of range"},
        {{midi, "--channel", "17", "-o", out}, "channel 17", "out of range"},
        {{midi, "-o", dir.path}, dir.path, "is a directory"},
        {{midi, "-o", dir.file("song.mid/x.wav")}, "song.mid/x.wav", "cannot write"},
        {{"--export-sounds", dir.file("song.mid")}, "song.mid", "not a directory"},
        {{"--sound", "3", "--note", "70", "-o", out}, "sound 3", "note 38"},
        {{"--sound", "1", "--picture", dir.file("p.jpg"), "-o", out}, "p.jpg", "PNG"},
        {{"--bogus"}, "--bogus", "unknown option"},
        {{"-k", "1", "-p", dir.file("other.fxp")}, "--kit and --preset", "both"},
    };
    const std::vector<std::string> before = dir.files();
    for (const Case& c : cases) {
        std::string err;
        std::vector<const char*> argv = {"drubel-render"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        std::ostringstream outText, errText;
        const int status = runRender(int(argv.size()), argv.data(), outText, errText);
        err = errText.str();
        EXPECT_NE(status, kExitOk) << c.names;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.names), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(dir.files(), before) << "left a file behind: " << c.names;
    }
}

TEST(BadInput, AFailedWriteLeavesAnOlderOutputUntouched) {
    TempDir dir;
    std::string error;
    const Bytes old = {'o', 'l', 'd'};
    ASSERT_TRUE(writeFileBytes(dir.file("out.wav"), old, error));
    ASSERT_TRUE(writeFileBytes(dir.file("cut.mid"), {'M', 'T', 'h', 'd', 0, 0}, error));
    EXPECT_EQ(run({dir.file("cut.mid"), "-o", dir.file("out.wav")}), kExitFailure);
    Bytes now;
    ASSERT_TRUE(readFileBytes(dir.file("out.wav"), now, error));
    EXPECT_EQ(now, old);
}

}  // namespace
}  // namespace drubel::render::test
