#include "gui/font.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

#include "gui/resources.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace gui {

namespace {

constexpr float kPixelSizes[kNumFonts] = {12.0f, 10.5f};

uint32_t blend(uint32_t dst, const CColor& c, unsigned coverage) {
    const unsigned a = coverage * c.alpha / 255;
    const unsigned na = 255 - a;
    const unsigned r = (c.red * a + ((dst >> 16) & 255) * na + 127) / 255;
    const unsigned g = (c.green * a + ((dst >> 8) & 255) * na + 127) / 255;
    const unsigned b = (c.blue * a + (dst & 255) * na + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

const FontFace& FontFace::get(CFont font, int zoom) {
    static FontFace faces[3][kNumFonts];
    static std::once_flag built[3];
    const int z = zoom == 150 ? 1 : zoom == 200 ? 2 : 0;
    std::call_once(built[z], [z] {
        const float scale = (100 + 50 * z) / 100.0f;
        for (int f = 0; f < kNumFonts; ++f) faces[z][f].build(kPixelSizes[f] * scale);
    });
    return faces[z][font == kNormalFontSmaller ? 1 : 0];
}

void FontFace::build(float pixelSize) {
    const Resource file = fontResource();
    stbtt_fontinfo info;
    if (file.data == nullptr ||
        !stbtt_InitFont(&info, file.data, stbtt_GetFontOffsetForIndex(file.data, 0))) {
        return;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, pixelSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = static_cast<int>(std::ceil(ascent * scale));
    descent_ = static_cast<int>(std::ceil(-descent * scale));
    // One block for all coverage maps: measure, then rasterise into it.
    size_t total = 0;
    int boxes[256][4];
    for (int c = 32; c < 256; ++c) {
        if (c >= 127 && c < 160) continue;  // control codes of Latin-1
        stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &boxes[c][0], &boxes[c][1],
                                    &boxes[c][2], &boxes[c][3]);
        total += static_cast<size_t>(boxes[c][2] - boxes[c][0]) * (boxes[c][3] - boxes[c][1]);
    }
    store_ = new (std::nothrow) uint8_t[total + 1];
    if (store_ == nullptr) return;
    uint8_t* at = store_;
    for (int c = 32; c < 256; ++c) {
        if (c >= 127 && c < 160) continue;
        Glyph& g = glyphs_[c];
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
        g.advance = advance * scale;
        g.xoff = boxes[c][0];
        g.yoff = boxes[c][1];
        g.width = boxes[c][2] - boxes[c][0];
        g.height = boxes[c][3] - boxes[c][1];
        if (g.width > 0 && g.height > 0) {
            stbtt_MakeCodepointBitmap(&info, at, g.width, g.height, g.width, scale, scale, c);
            g.coverage = at;
            at += static_cast<size_t>(g.width) * g.height;
        }
    }
}

int FontFace::textWidth(const char* text) const {
    float pen = 0.0f;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        pen += glyphs_[*p].advance;
    }
    return static_cast<int>(std::lround(pen));
}

void FontFace::draw(Image& target, const CRect& clip, int x, int y, const char* text,
                    const CColor& color) const {
    const CRect bounds = clip.intersect({0, 0, target.width(), target.height()});
    float pen = static_cast<float>(x);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const Glyph& g = glyphs_[*p];
        const int gx = static_cast<int>(std::lround(pen)) + g.xoff;
        const int gy = y + g.yoff;
        pen += g.advance;
        if (g.coverage == nullptr) continue;
        for (int row = 0; row < g.height; ++row) {
            const int ty = gy + row;
            if (ty < bounds.top || ty >= bounds.bottom) continue;
            uint32_t* line = target.row(ty);
            const uint8_t* cov = g.coverage + row * g.width;
            for (int col = 0; col < g.width; ++col) {
                const int tx = gx + col;
                if (tx < bounds.left || tx >= bounds.right || cov[col] == 0) continue;
                line[tx] = blend(line[tx], color, cov[col]);
            }
        }
    }
}

}  // namespace gui
