// The LV2 plug-in in a lilv host, held against the VST 2 plug-in loaded beside it: the same MIDI,
// rate and kit give the same samples; presets, block lengths, the notify port and a saved state
// behave as hosts expect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kits/presets.h"
#include "lv2host.h"
#include "params/utilities.h"
#include "temphome.h"
#include "testhost.h"

namespace drubel::test {
namespace {

using Outputs = std::array<std::vector<float>, 8>;

struct Event {
    uint32_t frame;
    uint8_t status, data1, data2;
};

// Every sound once, a chromatic note of sound 15, note-offs, over one second at 44100 Hz.
std::vector<Event> kitScript() {
    std::vector<Event> events;
    for (int s = 0; s < kNumSounds; ++s) {
        const uint32_t at = 1200 * s + 17 * (s % 5);
        events.push_back({at, 0x90, static_cast<uint8_t>(36 + s), static_cast<uint8_t>(60 + s)});
        events.push_back({at + 700, 0x80, static_cast<uint8_t>(36 + s), 0});
    }
    events.push_back({5000, 0x92, 64, 110});
    events.push_back({9000, 0x82, 64, 0});
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return events;
}
constexpr uint32_t kScriptFrames = 44100;

// A copy of the VST 2 plug-in loaded afresh, as a new host process loads it: its oscillators draw
// the noise seeds of a fresh process, as those of each LV2 instance here do (lv2host.h).
void* freshVstLibrary() {
    static int copies = 0;
    const std::string path = TempHome::folder() + "/drubel-" + std::to_string(++copies) + ".so";
    std::filesystem::copy_file(DRUBEL_PLUGIN_PATH, path);
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Blocks of the given lengths in turn, announced as the block size `bound`; the transport plays
// at 120 bpm.
Outputs renderVst(const std::vector<Event>& events, uint32_t frames,
                  const std::function<void(TestHost&)>& setup,
                  const std::vector<uint32_t>& blocks = {256}, int32_t bound = 256,
                  float rate = 44100.0f) {
    TestHost host;
    host.libraryHandle = freshVstLibrary();
    Outputs out;
    if (host.load() == nullptr) return out;
    host.start(rate, bound);
    host.timeInfo.flags |= vst2::kVstTransportPlaying;
    setup(host);
    size_t next = 0;
    for (uint32_t start = 0, b = 0; start < frames; ++b) {
        const uint32_t n = std::min<uint32_t>(blocks[b % blocks.size()], frames - start);
        std::vector<TestHost::Midi> midi;
        for (; next < events.size() && events[next].frame < start + n; ++next) {
            const Event& e = events[next];
            midi.push_back({e.status, e.data1, e.data2, static_cast<VstInt32>(e.frame - start)});
        }
        if (!midi.empty()) host.sendMidi(midi);
        host.render(static_cast<VstInt32>(n));
        for (int o = 0; o < 8; ++o) {
            out[o].insert(out[o].end(), host.outputs[o].begin(), host.outputs[o].end());
        }
        start += n;
    }
    return out;
}

// The same for the LV2 plug-in, whose transport position comes as an event.
Outputs renderLv2(Lv2Host& host, const std::vector<Event>& events, uint32_t frames,
                  const std::vector<uint32_t>& blocks) {
    Outputs out;
    host.position(0, 120.0f, 1.0f);
    size_t next = 0;
    for (uint32_t start = 0, b = 0; start < frames; ++b) {
        const uint32_t n = std::min<uint32_t>(blocks[b % blocks.size()], frames - start);
        for (; next < events.size() && events[next].frame < start + n; ++next) {
            const Event& e = events[next];
            host.midi(e.frame - start, e.status, e.data1, e.data2);
        }
        host.run(n);
        for (int o = 0; o < 8; ++o) {
            out[o].insert(out[o].end(), host.outputs[o].begin(), host.outputs[o].begin() + n);
        }
        start += n;
    }
    return out;
}

// Where two renders first differ, or an empty text.
std::string firstDifference(const Outputs& a, const Outputs& b) {
    for (int o = 0; o < 8; ++o) {
        if (a[o].size() != b[o].size()) return "output " + std::to_string(o + 1) + " length";
        for (size_t i = 0; i < a[o].size(); ++i) {
            if (a[o][i] != b[o][i]) {
                return "output " + std::to_string(o + 1) + " sample " + std::to_string(i) + ": " +
                       std::to_string(a[o][i]) + " against " + std::to_string(b[o][i]);
            }
        }
    }
    return "";
}

double energy(const Outputs& out) {
    double sum = 0.0;
    for (const auto& o : out) {
        for (float v : o) sum += static_cast<double>(v) * v;
    }
    return sum;
}

void loadFactoryValues(TestHost& host, int k) {
    for (int i = 0; i < kNumKitParameters; ++i) host.setParameter(i, factoryKit(k).values[i]);
}

TEST(Lv2Bundle, PluginAndItsEightPresetsAreListed) {
    Lv2World world;
    ASSERT_NE(world.plugin, nullptr);
    EXPECT_EQ(lilv_plugin_get_num_ports(world.plugin), static_cast<uint32_t>(lv2::kNumPorts));
    ASSERT_EQ(world.presets.size(), static_cast<size_t>(kNumFactoryKits));
    for (int k = 0; k < kNumFactoryKits; ++k)
        EXPECT_EQ(world.presets.count(factoryKit(k).name), 1u);
}

class Lv2FactoryKit : public ::testing::TestWithParam<int> {};

// A preset loaded by the host plays exactly as the same kit sent to the VST 2 plug-in.
TEST_P(Lv2FactoryKit, PresetRendersAsTheVst2PlugIn) {
    const int k = GetParam();
    const Outputs vst =
        renderVst(kitScript(), kScriptFrames, [k](TestHost& h) { loadFactoryValues(h, k); });
    Lv2Host host;
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(host.loadPreset(factoryKit(k).name));
    const Outputs lv2 = renderLv2(host, kitScript(), kScriptFrames, {256});
    EXPECT_GT(energy(vst), 1.0);
    EXPECT_EQ(firstDifference(vst, lv2), "");
    EXPECT_EQ(host.name, factoryKit(k).name);
}

INSTANTIATE_TEST_SUITE_P(Kits, Lv2FactoryKit, ::testing::Range(0, kNumFactoryKits));

// Host blocks of any length up to the bound render as the VST 2 plug-in renders the same blocks,
// here at another rate.
TEST(Lv2Ports, BlockLengthsUpToTheBoundRenderAlike) {
    const std::vector<uint32_t> blocks = {1, 1024, 7, 300, 256, 999};
    const Outputs vst = renderVst(
        kitScript(), kScriptFrames, [](TestHost& h) { loadFactoryValues(h, 4); }, blocks, 1024,
        96000.0f);
    Lv2Host host(96000.0, 1024);
    ASSERT_TRUE(host.loadPreset(factoryKit(4).name));
    const Outputs lv2 = renderLv2(host, kitScript(), kScriptFrames, blocks);
    EXPECT_EQ(firstDifference(vst, lv2), "");
}

// Host values reach the engine in port units; a controller's edit is reported on the notify
// port and is not undone by the host's unchanged port value in the blocks after it; a request
// reports everything.
TEST(Lv2Ports, HostValuesApplyAndInternalEditsStand) {
    const int cutoff = soundParamIndex(0, kCutoff), resonance = soundParamIndex(0, kResonance);
    const std::vector<Event> edit = {{0, 0xB0, 12 + 25, 40}, {300, 0x90, 36, 100}};
    const Outputs vst = renderVst(edit, 8192, [&](TestHost& h) {
        loadFactoryValues(h, 0);
        h.setParameter(resonance, 0.75f);
    });
    Lv2Host host;
    ASSERT_TRUE(host.loadPreset(factoryKit(0).name));
    host.run(0);  // the preset's port values are taken as they are
    host.ports[resonance] = 0.75f;
    const Outputs lv2 = renderLv2(host, edit, 8192, {256});
    EXPECT_EQ(firstDifference(vst, lv2), "");
    ASSERT_EQ(host.changes.count(cutoff), 1u);
    EXPECT_FLOAT_EQ(host.changes[cutoff], 39.0f / 126.0f);
    host.changes.clear();
    host.ports[resonance] = 0.5f;
    host.run(64);
    EXPECT_EQ(host.changes.count(resonance), 0u);  // the host's own change is not echoed
    // A panel that opens asks for every value, over as many blocks as the notify port needs.
    host.requestAll();
    for (int b = 0; b < 4; ++b) host.run(64);
    EXPECT_EQ(host.changes.size(), static_cast<size_t>(kNumParameters));
    EXPECT_FLOAT_EQ(host.changes[resonance], 0.5f);
    EXPECT_FLOAT_EQ(host.changes[cutoff], 39.0f / 126.0f);
}

// The panel's messages: its commands run in the plug-in, which reports what they changed, the
// kits' names, the compare mark and the voices' lights; a value the host's port already holds
// reaches the plug-in as a message.
TEST(Lv2Messages, PanelCommandsRunInThePluginAndAreReported) {
    Lv2Host host;
    ASSERT_TRUE(host.ok());
    host.run(0);
    host.notifyAtoms.clear();
    host.command(lv2::kLoadFactoryKit, 1);
    host.run(64);
    EXPECT_EQ(host.name, factoryKit(1).name);
    const int cutoff = soundParamIndex(0, kCutoff);
    const float kitCutoff = denormalizeParam(factoryKit(1).values[cutoff], soundRecord(kCutoff));
    ASSERT_EQ(host.changes.count(cutoff), 1u);
    EXPECT_FLOAT_EQ(host.changes[cutoff], kitCutoff);
    const LV2_Atom_Object* names = host.lastMessage(lv2::kKitNames);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(reinterpret_cast<const LV2_Atom_Int*>(host.property(names, lv2::kKit))->body, 0);
    const LV2_Atom* sounds = host.property(names, lv2::kSoundNames);
    ASSERT_NE(sounds, nullptr);
    ASSERT_EQ(sounds->size, static_cast<uint32_t>(lv2::kKitSoundNamesBytes));
    const auto* firstName = static_cast<const char*>(LV2_ATOM_BODY_CONST(sounds));
    for (int c = 0; c < lv2::kSoundNameBytes; ++c) {
        const int row = kNameFirst + c;
        EXPECT_EQ(static_cast<unsigned char>(firstName[c]),
                  static_cast<int>(denormalizeParam(factoryKit(1).values[soundParamIndex(0, row)],
                                                    soundRecord(row))));
    }

    // The host's port still holds the default cutoff, which the panel sets back as a message.
    const float portCutoff = host.ports[cutoff];
    ASSERT_NE(portCutoff, kitCutoff);
    host.parameterChange(cutoff, portCutoff);
    host.run(64);
    host.changes.clear();
    host.requestAll();
    for (int b = 0; b < 4; ++b) host.run(64);
    EXPECT_FLOAT_EQ(host.changes[cutoff], portCutoff);

    host.notifyAtoms.clear();
    host.command(static_cast<int>(PanelCommand::compareSound));
    host.midi(0, 0x90, 36, 100);
    for (int b = 0; b < 8; ++b) host.run(256);
    const LV2_Atom_Object* status = host.lastMessage(lv2::kStatus);
    ASSERT_NE(status, nullptr);
    EXPECT_NE(
        reinterpret_cast<const LV2_Atom_Bool*>(host.property(status, lv2::kSoundCompare))->body, 0);
    const LV2_Atom_Object* voices = host.lastMessage(lv2::kVoices);
    ASSERT_NE(voices, nullptr);
    const auto* list =
        reinterpret_cast<const LV2_Atom_Vector*>(host.property(voices, lv2::kVoiceList));
    ASSERT_NE(list, nullptr);
    const auto* states = reinterpret_cast<const int32_t*>(list + 1);
    const int n = static_cast<int>((list->atom.size - sizeof(LV2_Atom_Vector_Body)) / 4);
    EXPECT_EQ(std::count(states, states + n, 0), 1) << "one voice of sound 1, key offset 0";
}

// A host's position far into the song, or with no number for a tempo, costs a block nothing more
// and leaves the samples numbers.
TEST(Lv2Ports, OutlandishPositionsRenderAtOnce) {
    Lv2Host host;
    ASSERT_TRUE(host.loadPreset(factoryKit(5).name));  // with tempo-synced filter sweeps
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const double beats[] = {1e12, 1e300, 0.5};
    for (double beat : beats) {
        host.position(0, nan, 1.0f, beat);
        for (int n = 36; n < 60; ++n) host.midi(n, 0x90, static_cast<uint8_t>(n), 100);
        for (int b = 0; b < 20; ++b) {
            host.run(256);
            for (const auto& o : host.outputs) {
                for (float v : o) ASSERT_TRUE(std::isfinite(v)) << "beat " << beat;
            }
        }
    }
}

// A project saved after a MIDI program change, an edit and a renaming restores the changed kit,
// even though the host's port values never followed the program change.
TEST(Lv2State, SavedProjectRestoresTheChangedKit) {
    const int cutoff = soundParamIndex(1, kCutoff);
    const int nameChar = soundParamIndex(1, kNameFirst);
    std::string saved;
    Outputs before;
    std::map<int, float> values;  // everything the first instance reported, in port units
    {
        Lv2Host host;
        ASSERT_TRUE(host.loadPreset(factoryKit(0).name));  // "808 Kit" into program 0
        host.midi(0, 0xC0, 3, 0);
        host.run(64);
        EXPECT_EQ(host.program, 3);
        host.midi(0, 0xC0, 0, 0);  // back: program 0 still holds the factory kit
        host.run(64);
        EXPECT_EQ(host.name, "808 Kit");
        host.midi(0, 0xC0, 5, 0);
        host.run(64);
        host.ports[cutoff] = 0.25f;
        host.ports[nameChar] = 'Z';
        host.kitName("Changed Kit");
        host.run(64);
        EXPECT_EQ(host.name, "Changed Kit");
        saved = host.saveState();
        values = host.changes;
        values[cutoff] = 0.25f;  // the host's own edits, which are not echoed
        values[nameChar] = 'Z';
        before = renderLv2(host, kitScript(), 20000, {256});
    }
    ASSERT_FALSE(saved.empty());
    Lv2Host restored;
    ASSERT_TRUE(restored.restoreState(saved));
    for (int b = 0; b < 4; ++b) restored.run(64);  // as many blocks as the saved instance ran
    EXPECT_EQ(restored.program, 5);
    EXPECT_EQ(restored.name, "Changed Kit");
    EXPECT_FLOAT_EQ(restored.changes[cutoff], 0.25f);
    EXPECT_FLOAT_EQ(restored.changes[nameChar], 'Z');
    ASSERT_EQ(values.size(), static_cast<size_t>(kNumParameters));
    for (int i = 0; i < kNumParameters; ++i) {
        EXPECT_EQ(restored.changes[i], values[i]) << lv2::parameterName(i);
    }
    const Outputs after = renderLv2(restored, kitScript(), 20000, {256});
    EXPECT_GT(energy(after), 1.0);
    EXPECT_EQ(firstDifference(before, after), "");
    // Program 0 of the restored bank is still the factory kit.
    restored.midi(0, 0xC0, 0, 0);
    restored.run(64);
    EXPECT_EQ(restored.name, "808 Kit");
}

}  // namespace
}  // namespace drubel::test
