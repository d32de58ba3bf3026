// Audition of one sound: the note that plays it; the picture of a render: title, waveform and a
// log-frequency spectrogram.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "filebytes.h"
#include "picture.h"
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

TEST(Picture, SpectrogramFindsTheFrequencyOfASine) {
    for (double hz : {60.0, 1000.0, 15000.0}) {
        std::vector<float> sine(48000);
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = float(std::sin(2 * M_PI * hz * i / 48000));
        const auto db = spectrogramDb(sine, 20, 4096);
        ASSERT_EQ(db.size(), 20u);
        const std::vector<float>& column = db[10];
        const auto loudest = std::max_element(column.begin(), column.end()) - column.begin();
        EXPECT_NEAR(double(loudest) * 48000 / 4096, hz, 48000.0 / 4096) << hz;
        EXPECT_LT(column[size_t(loudest) / 2], -40.0f) << hz;  // an octave below: nothing
    }
}

TEST(Picture, TitleWaveformAndLogFrequencySpectrogram) {
    TempDir dir;
    const std::string picture = dir.file("-kick.png");
    ASSERT_EQ(run({"-q", "-k", "808", "--sound", "1", "--length", "0.3", "-o", dir.file("kick.wav"),
                   "--picture", picture}),
              kExitOk);
    cairo_surface_t* image = cairo_image_surface_create_from_png(picture.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    using L = PictureLayout;
    EXPECT_EQ(cairo_image_surface_get_width(image), L::kWidth);
    EXPECT_EQ(cairo_image_surface_get_height(image), L::kHeight);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    auto green = [&](int x, int y) { return data[size_t(y) * size_t(stride) + size_t(x) * 4 + 1]; };
    auto brightness = [&](int x, int y) {
        const unsigned char* p = data + size_t(y) * size_t(stride) + size_t(x) * 4;
        return int(p[0]) + p[1] + p[2];
    };
    int title = 0;
    for (int y = 8; y < 32; ++y) {
        for (int x = L::kLeft; x < L::kLeft + 300; ++x) title += brightness(x, y) > 600;
    }
    EXPECT_GT(title, 100);  // text
    auto waveColumns = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) {
            for (int y = L::kWaveTop; y < L::kWaveTop + L::kWaveHeight; ++y) {
                if (green(L::kLeft + x, y) > 0xC0 && std::abs(y - (L::kWaveTop + 80)) > 1) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    };
    EXPECT_GT(waveColumns(0, 50), 40);     // the hit
    EXPECT_EQ(waveColumns(900, 1000), 0);  // silence at the end
    // The kick's energy lies low: its brightest row is below 200 Hz on the log axis.
    int brightestRow = 0;
    long best = -1;
    for (int y = 0; y < L::kSpectrumHeight; ++y) {
        long sum = 0;
        for (int x = 0; x < 300; ++x) sum += brightness(L::kLeft + x, L::kSpectrumTop + y);
        if (sum > best) best = sum, brightestRow = y;
    }
    const double octaves = std::log2(24000 / L::kLowestHz);
    const double row200 = L::kSpectrumHeight * (1 - std::log2(200 / L::kLowestHz) / octaves);
    EXPECT_GT(brightestRow, row200);
    cairo_surface_destroy(image);
    EXPECT_EQ(dir.files().size(), 2u);  // the sound and the picture, no leftovers

    // Songs get pictures too.
    std::string error;
    ASSERT_TRUE(writeFileBytes(
        dir.file("song.mid"), midiFile(0, 96, {track({{0, {0x90, 38, 100}}, {96, {0x80, 38, 0}}})}),
        error));
    ASSERT_EQ(run({"-q", dir.file("song.mid"), "-o", dir.file("song.wav"), "--picture",
                   dir.file("song.png")}),
              kExitOk);
    image = cairo_image_surface_create_from_png(dir.file("song.png").c_str());
    EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

}  // namespace
}  // namespace drubel::render::test
