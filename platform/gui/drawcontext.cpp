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

CDrawContext::CDrawContext(Image& target, int zoom)
    : target_(target), zoom_(zoom == 150 || zoom == 200 ? zoom : 100) {
    resetClipRect();
}

int CDrawContext::scaleDown(int v) const {
    const long scaled = static_cast<long>(v) * zoom_;
    return static_cast<int>(scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100));
}

int CDrawContext::scaleUp(int v) const {
    return -scaleDown(-v);
}

CRect CDrawContext::toImage(const CRect& r) const {
    if (zoom_ == 100) return r;
    return {scaleDown(r.left), scaleDown(r.top), scaleUp(r.right), scaleUp(r.bottom)};
}

CPoint CDrawContext::fromImage(const CPoint& p) const {
    if (zoom_ == 100) return p;
    auto down = [this](int v) {
        const long scaled = static_cast<long>(v) * 100;
        return static_cast<int>(scaled >= 0 ? scaled / zoom_ : -((-scaled + zoom_ - 1) / zoom_));
    };
    return {down(p.x), down(p.y)};
}

void CDrawContext::setClipRect(const CRect& clip) {
    logicalClip_ = clip;
    clip_ = toImage(clip).intersect({0, 0, target_.width(), target_.height()});
}

void CDrawContext::resetClipRect() {
    clip_ = {0, 0, target_.width(), target_.height()};
    logicalClip_ = {0, 0, target_.width() * 100 / zoom_, target_.height() * 100 / zoom_};
}

void CDrawContext::blendPixel(int x, int y, const CColor& c) {
    if (!clip_.pointInside({x, y})) return;
    uint32_t& p = target_.row(y)[x];
    p = over(p, c.argb());
}

void CDrawContext::fillRect(const CRect& r) {
    const CRect area = toImage(r).intersect(clip_);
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
    const int zoom = zoom_;
    const CRect d = toImage(r);
    const int t = zoom / 100;  // the line width in the image's pixels
    zoom_ = 100;               // the four sides are in the image's pixels already
    fillRect({d.left, d.top, d.right, d.top + t});
    fillRect({d.left, d.bottom - t, d.right, d.bottom});
    fillRect({d.left, d.top + t, d.left + t, d.bottom - t});
    fillRect({d.right - t, d.top + t, d.right, d.bottom - t});
    zoom_ = zoom;
    fillColor_ = keep;
}

void CDrawContext::lineTo(const CPoint& p) {
    const int t = zoom_ / 100;
    int x = scaleDown(pen_.x), y = scaleDown(pen_.y);
    const int ex = scaleDown(p.x), ey = scaleDown(p.y);
    const int dx = std::abs(ex - x), sx = x < ex ? 1 : -1;
    const int dy = -std::abs(ey - y), sy = y < ey ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        for (int j = 0; j < t; ++j) {
            for (int i = 0; i < t; ++i) blendPixel(x + i, y + j, frameColor_);
        }
        if (x == ex && y == ey) break;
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

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& logicalDest,
                              const CPoint& logicalOffset) {
    const Image& src = bitmap.imageAt(zoom_);
    if (!src.valid()) return;
    // At a zoom the copy keeps to the scaled size of the source part, so that a filmstrip's
    // frame never shows a pixel row of the next one.
    CRect dest = logicalDest;
    CPoint offset = logicalOffset;
    if (zoom_ != 100) {
        dest.left = scaleDown(logicalDest.left);
        dest.top = scaleDown(logicalDest.top);
        dest.right = dest.left + logicalDest.width() * zoom_ / 100;
        dest.bottom = dest.top + logicalDest.height() * zoom_ / 100;
        offset = {scaleDown(logicalOffset.x), scaleDown(logicalOffset.y)};
    }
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
    const int width = FontFace::get(font_, zoom_).textWidth(text);
    return (width * 100 + zoom_ - 1) / zoom_;
}

void CDrawContext::drawString(const char* text, const CRect& logicalRect, CHoriTxtAlign align) {
    if (text == nullptr || *text == 0) return;
    const FontFace& face = FontFace::get(font_, zoom_);
    const CRect rect = toImage(logicalRect);
    const int width = face.textWidth(text);
    const int margin = zoom_ / 100;
    int x = rect.left + margin;
    if (align == kCenterText) x = rect.left + (rect.width() - width) / 2;
    if (align == kRightText) x = rect.right - margin - width;
    const int baseline = rect.top + (rect.height() - face.lineHeight()) / 2 + face.ascent();
    face.draw(target_, rect.intersect(clip_), x, baseline, text, fontColor_);
}

}  // namespace gui
