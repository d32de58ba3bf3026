// Faulty host calls: they are ignored, never read or write outside the plug-in's buffers, and
// leave the outputs defined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testhost.h"

namespace drubel::test {

namespace {

class BadInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(host.load(), nullptr); }
    TestHost host;
};

bool allFinite(const std::vector<float>& v) {
    for (float x : v) {
        if (!std::isfinite(x)) return false;
    }
    return true;
}

}  // namespace

TEST_F(BadInput, ParameterIndexesOutsideTheTable) {
    host.start();
    for (VstInt32 i : {-1, -2118, INT32_MIN, 2118, INT32_MAX}) {
        host.setParameter(i, 0.7f);
        EXPECT_EQ(host.getParameter(i), 0.0f) << i;
        EXPECT_EQ(host.display(i), "") << i;
    }
    // An out-of-range name or label query leaves the host's text untouched.
    char text[64];
    std::strcpy(text, "untouched");
    host.dispatch(vst2::effGetParamName, -1, 0, text);
    EXPECT_STREQ(text, "untouched");
    host.dispatch(vst2::effGetParamLabel, 2118, 0, text);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(BadInput, ValuesOutsideZeroToOneAreClamped) {
    host.start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float given, read;
    } cases[] = {{1.5f, 1.0f}, {-3.0f, 0.0f}, {nan, 0.0f}, {inf, 1.0f}, {-inf, 0.0f}};
    const VstInt32 output = 42, voices = 2112, pitch = 2;
    for (const auto& c : cases) {
        for (VstInt32 i : {output, voices, pitch}) {
            host.setParameter(i, c.given);
            EXPECT_EQ(host.getParameter(i), c.read) << i << " given " << c.given;
        }
    }
    host.setParameter(output, 1.5f);
    EXPECT_EQ(host.display(output), "8");
    host.setParameter(voices, 2.0f);
    EXPECT_EQ(host.display(voices), "64");
    host.render(256);
    for (const auto& o : host.outputs) EXPECT_TRUE(allFinite(o));
}

TEST_F(BadInput, HostTextBuffersAreNeverOverrun) {
    host.start();
    // Names are cut to 31 characters and the zero; program names to 23.
    char longName[200];
    std::memset(longName, 'x', sizeof(longName) - 1);
    longName[sizeof(longName) - 1] = '\0';
    host.dispatch(vst2::effSetProgramName, 0, 0, longName);
    char buffer[128];
    std::memset(buffer, '#', sizeof(buffer));
    host.dispatch(vst2::effGetProgramName, 0, 0, buffer);
    EXPECT_EQ(std::strlen(buffer), 23u);
    for (size_t i = 24; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], '#') << i;

    for (VstInt32 opcode :
         {vst2::effGetParamName, vst2::effGetParamLabel, vst2::effGetParamDisplay}) {
        for (VstInt32 index = 0; index < 2118; index += 7) {
            std::memset(buffer, '#', sizeof(buffer));
            host.dispatch(opcode, index, 0, buffer);
            const size_t n = strnlen(buffer, sizeof(buffer));
            ASSERT_LE(n, 31u) << opcode << " " << index;
            for (size_t i = n + 1; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], '#');
        }
    }
    // A huge value text (Number of Voices is bounded; the display of the reserved globals is not
    // reachable with huge values) stays within the limit too.
    std::memset(buffer, '#', sizeof(buffer));
    host.dispatch(vst2::effGetProgramNameIndexed, 0, 0, buffer);
    EXPECT_EQ(std::strlen(buffer), 23u);
    // Null text pointers are refused.
    for (VstInt32 opcode : {vst2::effGetParamName, vst2::effGetProgramName, vst2::effSetProgramName,
                            vst2::effCanDo, vst2::effGetEffectName}) {
        EXPECT_EQ(host.dispatch(opcode, 0, 0, nullptr), 0) << opcode;
    }
}

TEST_F(BadInput, EventListsThatAreNullOrNegative) {
    host.start();
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, nullptr), 1);
    vst2::VstEvents events{};
    events.numEvents = -5;
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, &events), 1);
    events.numEvents = 2;
    events.events[0] = nullptr;
    events.events[1] = nullptr;
    EXPECT_EQ(host.dispatch(vst2::effProcessEvents, 0, 0, &events), 1);
    host.render(64);
}

TEST_F(BadInput, ProcessBeforeResumeOrWithOddLengths) {
    // Before the first resume there are no buffers: the outputs are cleared, nothing else.
    std::vector<float> garbage(512, std::numeric_limits<float>::quiet_NaN());
    std::array<std::vector<float>, 8> outs;
    float* pointers[8];
    for (int o = 0; o < 8; ++o) {
        outs[o] = garbage;
        pointers[o] = outs[o].data();
    }
    host.effect->processReplacing(host.effect, nullptr, pointers, 512);
    for (const auto& o : outs) EXPECT_TRUE(allFinite(o));
    host.effect->process(host.effect, nullptr, pointers, 512);
    // A length of 0 or less changes nothing, not even in processReplacing.
    host.start(44100.0f, 64);
    for (int o = 0; o < 8; ++o) outs[o] = garbage;
    host.effect->processReplacing(host.effect, nullptr, pointers, 0);
    host.effect->processReplacing(host.effect, nullptr, pointers, -100);
    EXPECT_TRUE(std::isnan(outs[0][0]));
    // A block far longer than announced renders in pieces, within the host's buffers.
    std::vector<float> big(8 * 5000 + 16, 12345.0f);
    for (int o = 0; o < 8; ++o) pointers[o] = big.data() + 5000 * o;
    host.effect->processReplacing(host.effect, nullptr, pointers, 4999);
    for (size_t i = 0; i < big.size(); ++i) {
        const size_t within = i % 5000;
        if (i >= 8 * 5000 || within == 4999) {
            ASSERT_EQ(big[i], 12345.0f) << i;
        } else {
            ASSERT_TRUE(std::isfinite(big[i]) && std::fabs(big[i]) < 1.0f) << i;
        }
    }
    // Null output buffers and a null buffer list.
    pointers[3] = nullptr;
    host.effect->processReplacing(host.effect, nullptr, pointers, 64);
    host.effect->processReplacing(host.effect, nullptr, nullptr, 64);
}

TEST_F(BadInput, BlockSizesAndRatesOfZero) {
    host.dispatch(vst2::effSetBlockSize, 0, 0);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, 0.0f);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    host.dispatch(vst2::effMainsChanged, 0, 1);
    host.render(1024);
    host.dispatch(vst2::effSetBlockSize, 0, -7);
    host.dispatch(vst2::effSetSampleRate, 0, 0, nullptr, -1.0f);
    host.render(300);
    host.dispatch(vst2::effMainsChanged, 0, 0);
    host.render(300);
    for (const auto& o : host.outputs) EXPECT_TRUE(allFinite(o));
}

TEST_F(BadInput, ProgramNumbersOutsideTheBank) {
    host.start();
    for (VstIntPtr p : {VstIntPtr{-1}, VstIntPtr{16}, VstIntPtr{INT32_MAX}, VstIntPtr{1} << 40}) {
        host.dispatch(vst2::effSetProgram, 0, p);
        EXPECT_EQ(host.dispatch(vst2::effGetProgram), 0);
    }
    vst2::MidiProgramName program{};
    program.thisProgramIndex = 99;
    std::strcpy(program.name, "stale");
    EXPECT_EQ(host.dispatch(vst2::effGetMidiProgramName, 0, 0, &program), 1);
    EXPECT_STREQ(program.name, "");
    vst2::MidiKeyName key{};
    key.thisProgramIndex = -3;
    key.thisKeyNumber = 36;
    std::strcpy(key.keyName, "stale");
    EXPECT_EQ(host.dispatch(vst2::effGetMidiKeyName, 0, 0, &key), 1);
    EXPECT_STREQ(key.keyName, "");
}

}  // namespace drubel::test
