// RGB pictures and the PNG form they are read from and written in (8-bit, not interlaced).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drubel::render {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // rows of width × 3 bytes

    void resize(int w, int h, uint32_t colour);
    void set(int x, int y, uint32_t colour);  // 0xRRGGBB; outside the picture ignored
};

std::vector<uint8_t> encodePng(const RgbImage& image);
// Grey, grey+alpha, RGB, RGBA and palette PNGs of 8 bits per sample; alpha is dropped.
bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& image, std::string& error);

}  // namespace drubel::render
