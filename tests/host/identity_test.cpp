// What the host learns about the plug-in: entry points, the record, pins, strings and canDo.
#include <gtest/gtest.h>

#include "testhost.h"

namespace drubel::test {

TEST(HostIdentity, BothEntryPointsBuildTheRecord) {
    for (const char* entryName : {"VSTPluginMain", "main"}) {
        TestHost host;
        AEffect* e = host.load(entryName);
        ASSERT_NE(e, nullptr) << entryName;
        EXPECT_EQ(e->magic, 0x56737450);
        EXPECT_EQ(e->uniqueID, 0x33454472);
        EXPECT_EQ(e->numInputs, 0);
        EXPECT_EQ(e->numOutputs, 8);
        EXPECT_EQ(e->numPrograms, 16);
        EXPECT_EQ(e->numParams, 2118);
        EXPECT_EQ(e->flags,
                  vst2::effFlagsCanReplacing | vst2::effFlagsIsSynth | vst2::effFlagsHasEditor);
        EXPECT_NE(e->processReplacing, nullptr);
        EXPECT_NE(e->process, nullptr);
    }
}

TEST(HostIdentity, HostWithoutVst2VersionGetsNoInstance) {
    TestHost host;
    host.versionAnswer = 0;
    EXPECT_EQ(host.load(), nullptr);
    EXPECT_EQ(TestHost::entry("VSTPluginMain")(nullptr), nullptr);
}

TEST(HostIdentity, InformationQueries) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    char text[256] = {};
    EXPECT_EQ(host.dispatch(vst2::effGetEffectName, 0, 0, text), 1);
    EXPECT_STREQ(text, "Drubel");
    EXPECT_EQ(host.dispatch(vst2::effGetProductString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Drubel");
    EXPECT_EQ(host.dispatch(vst2::effGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Morvane");
    EXPECT_EQ(host.dispatch(vst2::effGetVendorVersion), 1);
    EXPECT_EQ(host.dispatch(vst2::effGetVstVersion), 2400);
    EXPECT_EQ(host.dispatch(vst2::effGetPlugCategory), vst2::kPlugCategSynth);
    EXPECT_EQ(host.dispatch(vst2::effGetNumProgramCategories), 1);
    EXPECT_EQ(host.dispatch(vst2::effGetTailSize), 0);
    EXPECT_EQ(host.dispatch(vst2::effGetChunk, 0, 0, text), 0);
    // The panel's size is known before any open; without a parent window it does not open.
    vst2::ERect* rect = nullptr;
    ASSERT_EQ(host.dispatch(vst2::effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect->right - rect->left, 769);
    EXPECT_EQ(rect->bottom - rect->top, 505);
    EXPECT_EQ(host.dispatch(vst2::effEditOpen, 0, 0, nullptr), 0);
    host.dispatch(vst2::effEditClose);
    EXPECT_EQ(host.dispatch(vst2::effSetEditKnobMode, 0, 2), 1);  // always linear
    for (VstInt32 i : {0, 1000, 2117}) EXPECT_EQ(host.dispatch(vst2::effCanBeAutomated, i), 1);
    EXPECT_EQ(host.dispatch(vst2::effCanBeAutomated, 2118), 0);
}

TEST(HostIdentity, CanDo) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {{"receiveVstEvents", 1},
                 {"receiveVstMidiEvent", 1},
                 {"receiveVstTimeInfo", 1},
                 {"sendVstEvents", -1},
                 {"", -1},
                 {"receiveVstEventsX", -1}};
    for (const auto& c : cases) {
        char text[64];
        std::strcpy(text, c.text);
        EXPECT_EQ(host.dispatch(vst2::effCanDo, 0, 0, text), c.answer) << c.text;
    }
}

TEST(HostIdentity, OutputPins) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    for (VstInt32 i = 0; i < 8; ++i) {
        vst2::VstPinProperties pin{};
        ASSERT_EQ(host.dispatch(vst2::effGetOutputProperties, i, 0, &pin), 1);
        EXPECT_EQ(std::string(pin.label), "Drb " + std::to_string(i + 1));
        EXPECT_EQ(pin.flags, i < 4 ? 3 : 1) << i;
    }
    for (VstInt32 i : {8, 9, -1, INT32_MIN}) {
        vst2::VstPinProperties pin{};
        EXPECT_EQ(host.dispatch(vst2::effGetOutputProperties, i, 0, &pin), 0) << i;
    }
    vst2::VstPinProperties pin{};
    EXPECT_EQ(host.dispatch(vst2::effGetInputProperties, 0, 0, &pin), 0);
}

TEST(HostIdentity, ResumeAsksForIdleAndMidi) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.start();
    EXPECT_GE(host.needIdleCalls, 1);
    EXPECT_GE(host.wantMidiCalls, 1);
}

TEST(HostIdentity, ManyInstancesLiveSideBySide) {
    std::vector<std::unique_ptr<TestHost>> hosts;
    for (int i = 0; i < 6; ++i) {
        hosts.push_back(std::make_unique<TestHost>());
        ASSERT_NE(hosts.back()->load(), nullptr);
        hosts.back()->start(i % 2 ? 96000.0f : 44100.0f, 64 << i);
    }
    for (auto& h : hosts) h->render(100);
    hosts.erase(hosts.begin() + 2);
    for (auto& h : hosts) h->render(100);
}

}  // namespace drubel::test
