// The panel's two fonts, rasterised once per process from the embedded TrueType file with
// stb_truetype. Texts are Latin-1 bytes: every byte is a character (byte b is code point b).
#pragma once

#include <cstdint>

#include "gui/geometry.h"
#include "gui/image.h"

namespace gui {

enum CFont : int { kNormalFont = 0, kNormalFontSmaller = 1, kNumFonts = 2 };

class FontFace {
public:
    // The rasterised face for a zoom of 100, 150 or 200 percent; built at the first call for
    // that zoom, shared by every instance, never freed.
    static const FontFace& get(CFont font, int zoom = 100);

    int textWidth(const char* text) const;
    int ascent() const { return ascent_; }
    int lineHeight() const { return ascent_ + descent_; }
    // Draws `text` with its baseline at y, starting at x, blended in `color`, inside `clip`.
    void draw(Image& target, const CRect& clip, int x, int y, const char* text,
              const CColor& color) const;

private:
    struct Glyph {
        int width = 0, height = 0, xoff = 0, yoff = 0;
        float advance = 0.0f;
        const uint8_t* coverage = nullptr;  // width * height bytes
    };
    FontFace() = default;
    void build(float pixelSize);
    Glyph glyphs_[256];
    uint8_t* store_ = nullptr;
    int ascent_ = 0;
    int descent_ = 0;
};

}  // namespace gui
