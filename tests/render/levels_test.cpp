// Output levels: --gain and --normalize scale what is written, and every format that would clip
// says how many samples it clipped and the peak; float WAV keeps the samples beyond full scale.
// Also the files for other programs: the SFZ instrument names every sample on its key, and the
// kit's exclusive groups.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "filebytes.h"
#include "kits/presets.h"
#include "params/parameters.h"
#include "params/utilities.h"
#include "rendertest.h"

namespace drubel::render::test {
namespace {

std::vector<float> fileSamples(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_NE(f, nullptr) << path;
    if (f == nullptr) return {};
    std::vector<float> x(size_t(info.frames * info.channels));
    sf_readf_float(f, x.data(), info.frames);
    sf_close(f);
    return x;
}

float filePeak(const std::string& path) {
    float peak = 0;
    for (float v : fileSamples(path)) peak = std::max(peak, std::fabs(v));
    return peak;
}

std::string summary(std::vector<std::string> args) {
    std::vector<const char*> argv = {"drubel-render"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    EXPECT_EQ(runRender(int(argv.size()), argv.data(), out, err), kExitOk) << err.str();
    return out.str();
}

TEST(Levels, GainNormalizeAndClippingInEveryFormat) {
    TempDir dir;
    std::string error;
    const Bytes song = midiFile(0, 96, {track({{0, {0x90, 36, 127}}, {48, {0x80, 36, 0}}})});
    ASSERT_TRUE(writeFileBytes(dir.file("kick.mid"), song, error));
    const std::string midi = dir.file("kick.mid");

    const std::string plainWav = dir.file("plain.wav");
    summary({"-k", "808", midi, "-o", plainWav});
    const float plain = filePeak(plainWav);
    ASSERT_GT(plain, 0.05f);
    ASSERT_LT(plain, 1.0f);

    summary({"-k", "808", midi, "-o", dir.file("quiet.wav"), "--gain", "-6"});
    EXPECT_NEAR(filePeak(dir.file("quiet.wav")) / plain, std::pow(10.0, -6.0 / 20), 1e-4);
    summary({"-k", "808", midi, "-o", dir.file("norm.flac"), "--normalize=-3"});
    EXPECT_NEAR(20 * std::log10(filePeak(dir.file("norm.flac"))), -3.0, 0.01);

    // 20 dB too loud: beyond full scale in every format.
    const double loud = plain * std::pow(10.0, 20.0 / 20);
    struct Case {
        std::vector<std::string> args;
        bool clipped;
    };
    const Case cases[] = {
        {{"-o", dir.file("loud.wav")}, false},
        {{"-o", dir.file("loud24.wav"), "--format", "24"}, true},
        {{"-o", dir.file("loud.flac")}, true},
        {{"-o", dir.file("stems.flac"), "--stems"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-k", "808", midi, "--gain", "20"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string text = summary(args);
        const std::regex clippedLine(
            "note: ([0-9]+) samples were clipped at full scale \\(peak "
            "\\+([0-9.]+) dBFS\\)");
        std::smatch m;
        const bool found = std::regex_search(text, m, clippedLine);
        EXPECT_EQ(found, c.clipped) << text;
        if (found) {
            EXPECT_GT(std::stol(m[1]), 10);
            if (c.args.size() < 3 || c.args[2] != "--stems") {
                // The same stereo samples as the float file, which keeps them.
                long beyond = 0;
                for (float v : fileSamples(dir.file("loud.wav"))) beyond += std::fabs(v) > 1.0f;
                EXPECT_EQ(std::stol(m[1]), beyond) << c.args[0];
            }
            EXPECT_NEAR(std::stod(m[2]), 20 * std::log10(loud), 0.1);
            EXPECT_LE(filePeak(c.args[1]), 1.0f);
        } else {
            EXPECT_NE(text.find("float WAV keeps it"), std::string::npos) << text;
            EXPECT_NEAR(filePeak(c.args[1]), loud, loud * 1e-4);
        }
    }
}

TEST(SoundExport, SfzNamesEverySampleOnItsKey) {
    TempDir dir;
    const std::string out = dir.file("kit");
    for (const bool gm : {false, true}) {
        std::vector<std::string> args = {"-q", "-k", "CR-78", "--export-sounds", out};
        if (gm) args.push_back("--gm");
        summary(args);
        std::ifstream sfz(out + "/04-CR-78-Kit.sfz");
        ASSERT_TRUE(sfz.good());
        const std::regex region("<region> sample=(\\S+) key=([0-9]+) pitch_keycenter=([0-9]+)");
        std::set<std::string> samples;
        std::set<int> keys;
        std::string line;
        while (std::getline(sfz, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, region)) continue;
            // A sound of an exclusive group (the kit's hi-hats) cuts the others of its group.
            const int sound = std::stoi(std::string(m[1]).substr(0, 2)) - 1;
            const int group = int(denormalizeParam(
                factoryKit(3).values[soundParamIndex(sound, kXorGroup)], soundRecord(kXorGroup)));
            const std::string cut = " group=" + std::to_string(group) + " off_by=";
            EXPECT_EQ(line.find(cut) != std::string::npos, group > 0) << line;
            EXPECT_EQ(m[2], m[3]) << line;  // each sample at its own pitch
            EXPECT_TRUE(keys.insert(std::stoi(m[2])).second) << "key twice: " << line;
            samples.insert(m[1]);
            std::ifstream wav(out + "/" + std::string(m[1]));
            EXPECT_TRUE(wav.good()) << "no file " << m[1];
        }
        if (!gm) {
            EXPECT_EQ(samples.size(), 24u);
            EXPECT_EQ(*keys.begin(), 36);
            EXPECT_EQ(*keys.rbegin(), 59);
            EXPECT_EQ(keys.size(), 24u);
            EXPECT_TRUE(samples.count("01-Kick.wav"));
            EXPECT_TRUE(samples.count("24-200--Clavinet.wav"));
        } else {
            EXPECT_TRUE(keys.count(35) && keys.count(36) && keys.count(42));
            EXPECT_FALSE(keys.count(71));  // a whistle: the kit has none
            EXPECT_GE(*keys.begin(), 35);
            EXPECT_LE(*keys.rbegin(), 81);
        }
        // A sound lasts as long as it rings, at most 10 s, 48 kHz float by default.
        SF_INFO info{};
        SNDFILE* f = sf_open((out + "/01-Kick.wav").c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        sf_close(f);
        EXPECT_EQ(info.samplerate, 48000);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        EXPECT_GT(info.frames, 4800);
        EXPECT_LE(info.frames, 480000);
        std::system(("rm -rf '" + out + "'").c_str());
    }
}

}  // namespace
}  // namespace drubel::render::test
