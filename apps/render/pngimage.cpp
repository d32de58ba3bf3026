#include "pngimage.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace drubel::render {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Decoded pictures beyond this size are refused.
constexpr uint64_t kMaxPixels = 64u << 20;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

uint32_t get32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Reverses the per-row filters in place; rows start with their filter byte.
bool unfilter(std::vector<uint8_t>& data, size_t rowBytes, int height, int bpp) {
    for (int y = 0; y < height; ++y) {
        uint8_t* row = data.data() + size_t(y) * (rowBytes + 1);
        const uint8_t* prior = y > 0 ? row - (rowBytes + 1) + 1 : nullptr;
        const uint8_t filter = row[0];
        uint8_t* px = row + 1;
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i >= size_t(bpp) ? px[i - bpp] : 0;
            const int b = prior != nullptr ? prior[i] : 0;
            const int c = prior != nullptr && i >= size_t(bpp) ? prior[i - bpp] : 0;
            int add = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    add = a;
                    break;
                case 2:
                    add = b;
                    break;
                case 3:
                    add = (a + b) / 2;
                    break;
                case 4:
                    add = paeth(a, b, c);
                    break;
                default:
                    return false;
            }
            px[i] = uint8_t(px[i] + add);
        }
    }
    return true;
}

}  // namespace

void RgbImage::resize(int w, int h, uint32_t colour) {
    width = w;
    height = h;
    pixels.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) set(x, y, colour);
    }
}

void RgbImage::set(int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    p[0] = uint8_t(colour >> 16);
    p[1] = uint8_t(colour >> 8);
    p[2] = uint8_t(colour);
}

std::vector<uint8_t> encodePng(const RgbImage& image) {
    std::vector<uint8_t> raw;
    const size_t rowBytes = size_t(image.width) * 3;
    raw.reserve((rowBytes + 1) * size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = image.pixels.data() + rowBytes * size_t(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
    packed.resize(packedSize);

    std::vector<uint8_t> out(kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    put32(header, uint32_t(image.width));
    put32(header, uint32_t(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", packed);
    putChunk(out, "IEND", {});
    return out;
}

bool decodePng(const std::vector<uint8_t>& bytes, RgbImage& image, std::string& error) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        error = "not a PNG picture";
        return false;
    }
    uint32_t width = 0, height = 0;
    int colourType = -1;
    std::vector<uint8_t> palette, packed;
    for (size_t p = 8; p + 12 <= bytes.size();) {
        const uint32_t length = get32(&bytes[p]);
        if (length > bytes.size() - p - 12) {
            error = "truncated PNG chunk";
            return false;
        }
        const uint8_t* data = &bytes[p + 8];
        const std::string type(reinterpret_cast<const char*>(&bytes[p + 4]), 4);
        if (type == "IHDR" && length >= 13) {
            width = get32(data);
            height = get32(data + 4);
            colourType = data[9];
            if (data[8] != 8 || data[12] != 0) {
                error = "PNG of other than 8 bits per sample, or interlaced";
                return false;
            }
        } else if (type == "PLTE") {
            palette.assign(data, data + length);
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + length);
        } else if (type == "IEND") {
            break;
        }
        p += 12 + size_t(length);
    }
    const int bpp = colourType == 0   ? 1
                    : colourType == 2 ? 3
                    : colourType == 3 ? 1
                    : colourType == 4 ? 2
                    : colourType == 6 ? 4
                                      : 0;
    if (bpp == 0 || width == 0 || height == 0 || uint64_t(width) * height > kMaxPixels ||
        (colourType == 3 && palette.size() < 3)) {
        error = "unsupported PNG picture";
        return false;
    }
    const size_t rowBytes = size_t(width) * size_t(bpp);
    std::vector<uint8_t> raw((rowBytes + 1) * height);
    uLongf rawSize = uLongf(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
        rawSize != raw.size() || !unfilter(raw, rowBytes, int(height), bpp)) {
        error = "damaged PNG picture data";
        return false;
    }
    image.resize(int(width), int(height), 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + y * (rowBytes + 1) + 1;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* s = row + x * size_t(bpp);
            uint32_t rgb;
            if (colourType == 3) {
                const size_t i = size_t(s[0]) * 3;
                rgb = i + 2 < palette.size() ? (uint32_t(palette[i]) << 16) |
                                                   (uint32_t(palette[i + 1]) << 8) | palette[i + 2]
                                             : 0;
            } else if (colourType == 0 || colourType == 4) {
                rgb = uint32_t(s[0]) * 0x010101u;
            } else {
                rgb = (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
            }
            image.set(int(x), int(y), rgb);
        }
    }
    return true;
}

}  // namespace drubel::render
