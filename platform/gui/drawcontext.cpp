#include "gui/drawcontext.h"

#include <cstdlib>

namespace gui {

namespace {

uint32_t over(uint32_t dst, uint32_t src) {
    const unsigned a = src >> 24;
    if (a == 255) return src | 0xFF000000u;
    if (a == 0) return dst;
    const unsigned na = 255 - a;
    const unsigned r = (((src >> 16) & 255) * a + ((dst >> 16) & 255) * na + 127) / 255;
    const unsigned g = (((src >> 8) & 255) * a + ((dst >> 8) & 255) * na + 127) / 255;
    const unsigned b = ((src & 255) * a + (dst & 255) * na + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

CDrawContext::CDrawContext(Image& target) : target_(target) {
    resetClipRect();
}

void CDrawContext::setClipRect(const CRect& clip) {
    clip_ = clip.intersect({0, 0, target_.width(), target_.height()});
}

void CDrawContext::resetClipRect() {
    clip_ = {0, 0, target_.width(), target_.height()};
}

void CDrawContext::blendPixel(int x, int y, const CColor& c) {
    if (!clip_.pointInside({x, y})) return;
    uint32_t& p = target_.row(y)[x];
    p = over(p, c.argb());
}

void CDrawContext::fillRect(const CRect& r) {
    const CRect area = r.intersect(clip_);
    if (area.empty()) return;
    const uint32_t src = fillColor_.argb();
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* line = target_.row(y);
        for (int x = area.left; x < area.right; ++x) line[x] = over(line[x], src);
    }
}

void CDrawContext::drawRect(const CRect& r) {
    if (r.empty()) return;
    const CColor keep = fillColor_;
    fillColor_ = frameColor_;
    fillRect({r.left, r.top, r.right, r.top + 1});
    fillRect({r.left, r.bottom - 1, r.right, r.bottom});
    fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1});
    fillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1});
    fillColor_ = keep;
}

void CDrawContext::lineTo(const CPoint& p) {
    int x = pen_.x, y = pen_.y;
    const int dx = std::abs(p.x - x), sx = x < p.x ? 1 : -1;
    const int dy = -std::abs(p.y - y), sy = y < p.y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        blendPixel(x, y, frameColor_);
        if (x == p.x && y == p.y) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    pen_ = p;
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset) {
    const Image& src = bitmap.image();
    if (!src.valid()) return;
    // The part of dest that the bitmap covers, then the clip.
    CRect area =
        dest.intersect({dest.left - offset.x, dest.top - offset.y,
                        dest.left - offset.x + src.width(), dest.top - offset.y + src.height()});
    area = area.intersect(clip_);
    if (area.empty()) return;
    const int sx0 = area.left - dest.left + offset.x;
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* in = src.row(y - dest.top + offset.y) + sx0;
        uint32_t* out = target_.row(y) + area.left;
        for (int x = 0, n = area.width(); x < n; ++x) out[x] = over(out[x], in[x]);
    }
}

int CDrawContext::getStringWidth(const char* text) const {
    return FontFace::get(font_).textWidth(text);
}

void CDrawContext::drawString(const char* text, const CRect& rect, CHoriTxtAlign align) {
    if (text == nullptr || *text == 0) return;
    const FontFace& face = FontFace::get(font_);
    const int width = face.textWidth(text);
    int x = rect.left + 1;
    if (align == kCenterText) x = rect.left + (rect.width() - width) / 2;
    if (align == kRightText) x = rect.right - 1 - width;
    const int baseline = rect.top + (rect.height() - face.lineHeight()) / 2 + face.ascent();
    face.draw(target_, rect.intersect(clip_), x, baseline, text, fontColor_);
}

}  // namespace gui
