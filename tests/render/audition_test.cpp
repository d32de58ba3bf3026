// Audition of one sound: the note that plays it, its length, and the picture drawn with sox.
#include <gtest/gtest.h>

#include "filebytes.h"
#include "pngimage.h"
#include "rendertest.h"

namespace drubel::render::test {
namespace {

TEST(Audition, UpperSoundsPlayChromaticallyOnTheirChannel) {
    Performance p;
    std::string error;
    ASSERT_TRUE(auditionPerformance(20, 67, 90, 0.25, 48000, p, error)) << error;
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].data[0], 0x98);  // channel 9 plays sound 21
    EXPECT_EQ(p.messages[0].data[1], 67);
    EXPECT_EQ(p.messages[0].data[2], 90);
    EXPECT_EQ(p.messages[1].sample, 12000);
    EXPECT_EQ(p.messages[1].data[0], 0x88);
    ASSERT_TRUE(auditionPerformance(0, 36, 100, 0.25, 48000, p, error));
    EXPECT_EQ(p.messages[0].data[0], 0x90);
    EXPECT_FALSE(auditionPerformance(0, 60, 100, 0.25, 48000, p, error));
}

TEST(Audition, PictureShowsTheWaveformAboveTheSpectrogram) {
    TempDir dir;
    // A name that starts like an option still reaches sox as a file.
    const std::string picture = dir.file("-kick.png");
    ASSERT_EQ(run({"-q", "-k", "808", "--sound", "1", "--length", "0.3", "-o", dir.file("kick.wav"),
                   "--picture", picture}),
              kExitOk);
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(readFileBytes(picture, bytes, error)) << error;
    RgbImage image;
    ASSERT_TRUE(decodePng(bytes, image, error)) << error;
    EXPECT_EQ(image.width, 1000);
    EXPECT_EQ(image.height, 200 + 2 + 513);
    auto waveColumns = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            for (int y = 0; y < 200; ++y) {
                const uint8_t* p = &image.pixels[(size_t(y) * 1000 + size_t(x)) * 3];
                if (p[1] > 0xC0 && y != 100) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };
    EXPECT_GT(waveColumns(0, 50), 40);     // the hit
    EXPECT_EQ(waveColumns(900, 1000), 0);  // silence at the end
    EXPECT_EQ(dir.files().size(), 2u);     // the sound and the picture, no leftovers
}

}  // namespace
}  // namespace drubel::render::test
