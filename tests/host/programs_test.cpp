// Programs through the binary interface: selecting and copying kits, program names, and the
// MIDI program and key names offered to the host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testhost.h"

namespace drubel::test {

namespace {

constexpr int kKitParameters = 2112;  // sounds and delays
constexpr int kNumberOfVoices = 2112, kSelectedSound = 2113;

class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.load(), nullptr);
        host.start();
    }

    void rename(const char* name) {
        std::vector<char> text(name, name + std::strlen(name) + 1);
        host.dispatch(vst2::effSetProgramName, 0, 0, text.data());
    }

    std::vector<float> kitParameters() {
        std::vector<float> v(kKitParameters);
        for (int i = 0; i < kKitParameters; ++i) v[i] = host.getParameter(i);
        return v;
    }

    // Gives every stored sound and delay value of the current kit a value of its own. The
    // bend offset and the filter opening are performance values that no kit stores.
    std::vector<float> fillKit(int seed) {
        for (int i = 0; i < kKitParameters; ++i) {
            const int row = i % 87;
            if (i < 2088 && (row == 0 || row == 86)) continue;
            host.setParameter(i, static_cast<float>((i * 37 + seed * 101) % 1000) / 999.0f);
        }
        return kitParameters();
    }

    vst2::MidiProgramName midiProgram(VstInt32 index, VstIntPtr* result = nullptr) {
        vst2::MidiProgramName p{};
        p.thisProgramIndex = index;
        p.midiProgram = 5;
        p.parentCategoryIndex = 5;
        const VstIntPtr r = host.dispatch(vst2::effGetMidiProgramName, 0, 0, &p);
        if (result != nullptr) *result = r;
        return p;
    }

    std::string keyName(VstInt32 program, VstInt32 key, VstIntPtr* result = nullptr) {
        vst2::MidiKeyName k{};
        k.thisProgramIndex = program;
        k.thisKeyNumber = key;
        std::strcpy(k.keyName, "stale");
        const VstIntPtr r = host.dispatch(vst2::effGetMidiKeyName, 0, 0, &k);
        if (result != nullptr) *result = r;
        return k.keyName;
    }

    TestHost host;
};

}  // namespace

TEST_F(Programs, NewBankNamesAndKeys) {
    EXPECT_EQ(host.programName(), "Basic");
    for (int p = 0; p < 16; ++p) {
        char name[64] = "stale";
        EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, p, 0, name), 1);
        EXPECT_STREQ(name, "Basic") << p;
    }
    for (int p : {-1, 16, 1 << 30}) {
        char name[64] = "stale";
        EXPECT_EQ(host.dispatch(vst2::effGetProgramNameIndexed, p, 0, name), 1);
        EXPECT_STREQ(name, "stale") << p;  // a program outside the bank writes nothing
    }
    struct Case {
        VstInt32 program, key;
        const char* name;
    };
    const Case cases[] = {{0, 36, "Drum 0"}, {0, 47, "Drum 11"}, {15, 59, "Drum 23"},
                          {0, 60, ""},       {0, 35, ""},        {0, 0, ""},
                          {0, -1, ""},       {0, 128, ""},       {16, 40, ""}};
    for (const Case& c : cases) {
        VstIntPtr result = 0;
        EXPECT_EQ(keyName(c.program, c.key, &result), c.name) << c.program << " " << c.key;
        EXPECT_EQ(result, 1);
    }
}

TEST_F(Programs, MidiProgramNamesFollowTheBank) {
    const char* names[] = {"Zero", "One", "Two"};
    for (int p = 0; p < 3; ++p) {
        host.dispatch(vst2::effSetProgram, 0, p);
        rename(names[p]);
    }
    host.dispatch(vst2::effSetProgram, 0, 1);
    for (int p = 0; p < 3; ++p) {
        VstIntPtr result = 0;
        const vst2::MidiProgramName m = midiProgram(p, &result);
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(m.name, names[p]);
        EXPECT_EQ(m.midiProgram, -1);
        EXPECT_EQ(m.midiBankMsb, -1);
        EXPECT_EQ(m.midiBankLsb, -1);
        EXPECT_EQ(m.parentCategoryIndex, -1);
    }
    EXPECT_STREQ(midiProgram(15).name, "Basic");
    EXPECT_STREQ(midiProgram(16).name, "");
    EXPECT_STREQ(midiProgram(-1).name, "");

    vst2::MidiProgramName current{};
    EXPECT_EQ(host.dispatch(vst2::effGetCurrentMidiProgram, 0, 0, &current), 1);
    EXPECT_STREQ(current.name, "One");
    EXPECT_EQ(current.midiProgram, -1);
    EXPECT_EQ(current.parentCategoryIndex, -1);
    char indexed[64] = {};
    host.dispatch(vst2::effGetProgramNameIndexed, 2, 0, indexed);
    EXPECT_STREQ(indexed, "Two");
}

// Selecting a kit loads every stored sound and delay value and resets the performance values;
// the globals are not part of a kit.
TEST_F(Programs, SelectingAKitLoadsItsValues) {
    std::vector<std::vector<float>> stored;
    for (int p = 0; p < 4; ++p) {
        host.dispatch(vst2::effSetProgram, 0, p);
        stored.push_back(fillKit(p));
    }
    host.setParameter(kNumberOfVoices, 9.0f / 63);
    host.setParameter(kSelectedSound, 7.0f / 23);
    for (int p : {3, 0, 2, 1, 3}) {
        SCOPED_TRACE(p);
        host.setParameter(87 * 5 + 0, 1.0f);   // bend
        host.setParameter(87 * 5 + 86, 1.0f);  // filter opening
        host.dispatch(vst2::effSetProgram, 0, p);
        EXPECT_EQ(host.dispatch(vst2::effGetProgram), p);
        EXPECT_EQ(kitParameters(), stored[p]);
        EXPECT_FLOAT_EQ(host.getParameter(kNumberOfVoices), 9.0f / 63);
        EXPECT_FLOAT_EQ(host.getParameter(kSelectedSound), 7.0f / 23);
    }
    // Selecting the current kit again undoes unstored performance changes only.
    host.setParameter(87 * 2 + 86, 1.0f);
    host.dispatch(vst2::effSetProgram, 0, 3);
    EXPECT_EQ(kitParameters(), stored[3]);
}

TEST_F(Programs, CopyProgramDuplicatesTheCurrentKit) {
    host.dispatch(vst2::effSetProgram, 0, 2);
    const std::vector<float> values = fillKit(7);
    rename("Copied Kit");
    for (VstInt32 bad : {16, -1, 1000}) EXPECT_EQ(host.dispatch(vst2::effCopyProgram, bad), 0);
    EXPECT_EQ(host.dispatch(vst2::effCopyProgram, 5), 1);
    EXPECT_EQ(host.dispatch(vst2::effCopyProgram, 2), 1);  // onto itself: unchanged
    EXPECT_EQ(host.dispatch(vst2::effGetProgram), 2);
    host.dispatch(vst2::effSetProgram, 0, 0);
    EXPECT_NE(kitParameters(), values);
    host.dispatch(vst2::effSetProgram, 0, 5);
    EXPECT_EQ(kitParameters(), values);
    EXPECT_EQ(host.programName(), "Copied Kit");
    EXPECT_EQ(keyName(5, 36), "Drum 0");
    host.dispatch(vst2::effSetProgram, 0, 2);
    EXPECT_EQ(kitParameters(), values);
    EXPECT_EQ(host.programName(), "Copied Kit");
}

// A host restores a bank program by program: select, set the values and the name, bracketed
// by begin and end.
TEST_F(Programs, HostRestoresABankThroughTheParameters) {
    std::vector<std::vector<float>> saved;
    for (int p = 0; p < 16; ++p) {
        host.dispatch(vst2::effSetProgram, 0, p);
        fillKit(p + 20);
        rename(("Kit " + std::to_string(p)).c_str());
        saved.push_back(kitParameters());
    }
    TestHost other;
    ASSERT_NE(other.load(), nullptr);
    other.start();
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(other.dispatch(vst2::effBeginSetProgram), 1);
        other.dispatch(vst2::effSetProgram, 0, p);
        for (int i = 0; i < kKitParameters; ++i) other.setParameter(i, saved[p][i]);
        std::string name = "Kit " + std::to_string(p);
        other.dispatch(vst2::effSetProgramName, 0, 0, name.data());
        EXPECT_EQ(other.dispatch(vst2::effEndSetProgram), 1);
    }
    for (int p : {15, 0, 7}) {
        other.dispatch(vst2::effSetProgram, 0, p);
        std::vector<float> values(kKitParameters);
        for (int i = 0; i < kKitParameters; ++i) values[i] = other.getParameter(i);
        EXPECT_EQ(values, saved[p]) << p;
        EXPECT_EQ(other.programName(), "Kit " + std::to_string(p));
    }
}

}  // namespace drubel::test
