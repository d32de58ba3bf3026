// Drawing into a 32-bit image: exactly what the panel needs (bitmap and sub-bitmap blits with
// alpha, filled and framed rectangles, 1-pixel lines, text), clipped to a rectangle.
#pragma once

#include "gui/bitmap.h"
#include "gui/font.h"
#include "gui/geometry.h"
#include "gui/image.h"

namespace gui {

enum CHoriTxtAlign : int { kLeftText = 0, kCenterText = 1, kRightText = 2 };

class CDrawContext {
public:
    explicit CDrawContext(Image& target);

    Image& target() { return target_; }
    void setClipRect(const CRect& clip);
    const CRect& getClipRect() const { return clip_; }
    void resetClipRect();

    void setFrameColor(const CColor& c) { frameColor_ = c; }
    void setFillColor(const CColor& c) { fillColor_ = c; }
    void setFontColor(const CColor& c) { fontColor_ = c; }
    void setFont(CFont font) { font_ = font; }

    void fillRect(const CRect& r);
    void drawRect(const CRect& r);  // 1-pixel frame inside r
    void moveTo(const CPoint& p) { pen_ = p; }
    void lineTo(const CPoint& p);  // 1-pixel line, both ends drawn
    // Copies the part of `bitmap` at `offset` into `dest`, blending by the bitmap's alpha.
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset = {});
    // Text on one line, vertically centred in `rect`, clipped to it.
    void drawString(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText);
    int getStringWidth(const char* text) const;

private:
    void blendPixel(int x, int y, const CColor& c);
    Image& target_;
    CRect clip_;
    CPoint pen_;
    CColor frameColor_ = kWhiteCColor;
    CColor fillColor_ = kBlackCColor;
    CColor fontColor_ = kWhiteCColor;
    CFont font_ = kNormalFont;
};

}  // namespace gui
