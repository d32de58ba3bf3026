// Drawing into a 32-bit image: exactly what the panel needs (bitmap and sub-bitmap blits with
// alpha, filled and framed rectangles, 1-pixel lines, text), clipped to a rectangle.
//
// Zoom: callers always work in panel pixels (the panel at 100 %). At 150 or 200 % the context
// draws into an image that much larger: rectangles scaled and rounded outward, bitmaps and text
// from their pictures and faces drawn for that zoom, lines and frames as thick as the whole
// pixels of the scale.
#pragma once

#include "gui/bitmap.h"
#include "gui/font.h"
#include "gui/geometry.h"
#include "gui/image.h"

namespace gui {

enum CHoriTxtAlign : int { kLeftText = 0, kCenterText = 1, kRightText = 2 };

class CDrawContext {
public:
    explicit CDrawContext(Image& target, int zoom = 100);

    Image& target() { return target_; }
    int zoom() const { return zoom_; }
    void setClipRect(const CRect& clip);
    const CRect& getClipRect() const { return logicalClip_; }
    void resetClipRect();

    // Panel pixels to the image's and back (rounded outward, and down).
    CRect toImage(const CRect& r) const;
    CPoint fromImage(const CPoint& p) const;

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
    int scaleDown(int v) const;  // panel to image pixels, rounded down
    int scaleUp(int v) const;    // panel to image pixels, rounded up
    Image& target_;
    int zoom_;
    CRect clip_;  // in the image's pixels
    CRect logicalClip_;
    CPoint pen_;
    CColor frameColor_ = kWhiteCColor;
    CColor fillColor_ = kBlackCColor;
    CColor fontColor_ = kWhiteCColor;
    CFont font_ = kNormalFont;
};

}  // namespace gui
