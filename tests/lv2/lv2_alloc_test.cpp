// The LV2 plug-in's run allocates nothing: blocks with notes, controllers, program changes, a
// transport position, a kit rename, moved ports, the panel's kit commands and its request for
// every report, counted by the allocator of tests/alloc.
#include <gtest/gtest.h>

#include "counting.h"
#include "lv2host.h"

namespace drubel::test {
namespace {

TEST(Lv2Allocation, RunAllocatesNothing) {
    Lv2Host host(48000.0, 512);
    ASSERT_TRUE(host.ok());
    ASSERT_TRUE(host.loadPreset("909 Kit"));
    host.run(512);  // the first block claims the audio thread
    const long before = countedAllocations();
    for (int block = 0; block < 64; ++block) {
        for (int n = 36; n < 60; ++n) host.midi((n * 7 + block) % 512, 0x90, n, 100);
        host.midi(300, 0x80, 40, 0);
        host.midi(10, 0xB0, static_cast<uint8_t>(12 + block % 48), 64);
        host.midi(20, 0xE1, 0, static_cast<uint8_t>(block));
        if (block % 16 == 5) host.midi(30, 0xC0, static_cast<uint8_t>(block % 3), 0);
        if (block % 8 == 0) host.position(100, 90.0f + block, 1.0f);
        if (block == 9) host.kitName("Counted");
        // Every command of the panel's menus once, in programs 0 and 1 (the rename is program 2's).
        if (block >= 24 && block <= 24 + lv2::kLoadFactoryKit) host.command(block - 24, 1, 2);
        if (block == 20) host.requestAll();
        host.ports[soundParamIndex(block % kNumSounds, kCutoff)] = (block % 10) / 10.0f;
        host.writeEvents();
        countAllocations(true);
        host.runInstance(block % 2 == 0 ? 512 : 129);
        countAllocations(false);
        host.readNotify();
    }
    EXPECT_EQ(countedAllocations() - before, 0);
    EXPECT_EQ(host.name, "Counted");
}

}  // namespace
}  // namespace drubel::test
