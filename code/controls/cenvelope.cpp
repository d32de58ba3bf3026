#include "controls/cenvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gui/frame.h"

namespace drubel {

namespace {

constexpr gui::CColor kCursorColor{112, 120, 64, 255};
constexpr int kHitDistance = 3;

struct Fall {
    double r = 1.0;
    double c = 0.0;
};

// The per-step factor and offset that take a level from 1 to 0 in `len` steps with bend k.
Fall fallFor(double k, double len) {
    if (std::fabs(k) <= 0.001) return {1.0, 1.0 / len};
    const double r = std::pow(10.0, -k / len);
    const double p = std::pow(10.0, -k);
    return {r, p * (1.0 - r) / (1.0 - p)};
}

}  // namespace

CEnvelope::CEnvelope(const gui::CRect& size, PanelListener* listener, int tag, int handleCount,
                     gui::CBitmap* background, gui::CBitmap* handleBitmap,
                     const gui::CPoint& backOffset)
    : CControl(size, listener, tag),
      panel(listener),
      handleCount(std::max(handleCount, 1)),
      handles(new Handle[std::max(handleCount, 1)]),
      backOffset(backOffset),
      background(background),
      handleBitmap(handleBitmap) {
    if (background != nullptr) background->remember();
    if (handleBitmap != nullptr) handleBitmap->remember();
    computePlot();
    for (int j = 0; j < this->handleCount; ++j) handles[j].px = static_cast<int>(j * span);
}

CEnvelope::~CEnvelope() {
    if (background != nullptr) background->forget();
    if (handleBitmap != nullptr) handleBitmap->forget();
}

void CEnvelope::computePlot() {
    plotLeft = size.left + 2;
    plotTop = size.top + 2;
    plotRight = size.right - 3;
    plotBottom = size.bottom - 3;
    int unpinned = 0;
    for (int j = 0; j < handleCount; ++j) unpinned += handles[j].pinned ? 0 : 1;
    span = static_cast<float>((plotRight - plotLeft) / std::max(unpinned, 1));
    plotHeight = static_cast<float>(plotBottom - plotTop);
}

void CEnvelope::setGraphRect(const gui::CRect& r) {
    size = r;
    backOffset = {r.left, r.top};
    layout();
}

void CEnvelope::layout() {
    computePlot();
    int previous = 0;
    for (int j = 0; j < handleCount; ++j) {
        Handle& h = handles[j];
        h.px = h.pinned ? static_cast<int>(j * span) : static_cast<int>(previous + h.x * span);
        h.py = static_cast<int>(plotHeight - plotHeight * h.y);
        previous = h.px;
    }
}

void CEnvelope::setHandleFlags(int h, int flags) {
    if (!valid(h)) return;
    handles[h].xMovable = (flags & kXMovable) != 0;
    handles[h].yMovable = (flags & kYMovable) != 0;
    handles[h].pinned = (flags & kPinned) != 0;
    layout();
}

void CEnvelope::setHandleTag(int h, bool yAxis, int t) {
    if (!valid(h)) return;
    (yAxis ? handles[h].yTag : handles[h].xTag) = t;
}

void CEnvelope::selectByTag(int t) {
    editedTag = t;
    for (int j = 0; j < handleCount; ++j) {
        if (handles[j].xTag == t) {
            currentHandle = j;
            currentAxisIsY = false;
            return;
        }
        if (handles[j].yTag == t) {
            currentHandle = j;
            currentAxisIsY = true;
            return;
        }
    }
}

void CEnvelope::setValue(float v) {
    if (!valid(currentHandle)) return;
    Handle& h = handles[currentHandle];
    if (currentAxisIsY) {
        h.y = v;
        if (h.pinned && currentHandle > 0) handles[currentHandle - 1].y = v;
    } else {
        h.x = v;
    }
    setDirty();
}

float CEnvelope::getValue() const {
    if (!valid(currentHandle)) return 0.0f;
    return currentAxisIsY ? handles[currentHandle].y : handles[currentHandle].x;
}

void CEnvelope::setValueByTag(int t, float v) {
    selectByTag(t);
    setValue(v);
}

float CEnvelope::getValueByTag(int t) {
    selectByTag(t);
    return getValue();
}

void CEnvelope::setHandleValue(int h, bool yAxis, float v) {
    if (!valid(h)) return;
    (yAxis ? handles[h].y : handles[h].x) = v;
    setDirty();
}

void CEnvelope::setHandleShape(int h, float v) {
    if (!valid(h)) return;
    handles[h].shape = 3.0f * v;
    setDirty();
}

void CEnvelope::setCursorHandle(int h) {
    if (h < -1 || h >= handleCount) return;
    if (h != cursorHandle) setDirty();
    cursorHandle = h;
}

gui::CPoint CEnvelope::handlePoint(int i) const {
    return {plotLeft + handles[i].px, plotTop + handles[i].py};
}

void CEnvelope::draw(gui::CDrawContext* context) {
    layout();
    drawBackground(context);
    if (style & kShadowStyle) drawCurve(context, true);
    drawCurve(context, false);
    drawHandles(context);
    setDirty(false);
}

void CEnvelope::drawBackground(gui::CDrawContext* context) {
    if (background != nullptr) context->drawBitmap(*background, size, backOffset);
    if (cursorHandle >= 0) {
        const int x = plotLeft + handles[cursorHandle].px;
        context->setFrameColor(kCursorColor);
        context->moveTo({x, plotTop});
        context->lineTo({x, plotBottom});
    }
}

void CEnvelope::drawCurve(gui::CDrawContext* context, bool shadow) {
    const int shift = shadow ? 1 : 0;
    context->setFrameColor(shadow ? shadowColor : lineColor);
    int x0 = plotLeft;
    int y0 = plotBottom;
    for (int j = 0; j < handleCount; ++j) {
        const Handle& h = handles[j];
        const int x1 = plotLeft + h.px;
        const int y1 = plotTop + h.py;
        context->moveTo({x0 + shift, y0 + shift});
        const int n = std::max(std::abs(x1 - x0), 1);
        const double s = h.shape;
        double k = 0.0;
        double t = 0.0;
        double len = n;
        if (s <= 1.0) {
            k = 5.0 - 5.0 * s;
        } else if (s <= 2.0) {
            k = 2.0 - 2.0 * s;
        } else {
            k = -2.0;
            t = s / 2.0 - 1.0;
            len = (1.0 - t) * n;
        }
        Fall f = fallFor(k, len);
        bool switched = false;
        double level = 1.0;
        const int lo = std::min(y0, y1);
        const int hi = std::max(y0, y1);
        for (int i = 0; i < n; ++i) {
            level = level * f.r - f.c;
            const int y = std::clamp(static_cast<int>(y1 + (y0 - y1) * level), lo, hi);
            context->lineTo({x0 + i + shift, y + shift});
            if (s > 2.0 && !switched && level < t) {
                f = fallFor(2.0, len);
                switched = true;
            }
            if (level < 0.0) level = 0.0;
        }
        x0 = x1;
        y0 = y1;
    }
}

void CEnvelope::drawHandles(gui::CDrawContext* context) {
    if (handleBitmap == nullptr) return;
    for (int j = 0; j < handleCount; ++j) {
        const int x = plotLeft - 2 + handles[j].px;
        const int y = plotTop - 2 + handles[j].py;
        context->drawBitmap(*handleBitmap,
                            {x, y, x + handleBitmap->getWidth(), y + handleBitmap->getHeight()});
    }
}

void CEnvelope::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    if (frame == nullptr || !(buttons & gui::kButtonMask)) return;
    layout();
    int grabbed = -1;
    for (int j = handleCount - 1; j >= 0 && grabbed < 0; --j) {
        const gui::CPoint p = handlePoint(j);
        if (std::abs(where.x - p.x) <= kHitDistance && std::abs(where.y - p.y) <= kHitDistance) {
            grabbed = j;
        }
    }
    for (int j = 0; j < handleCount && grabbed < 0; ++j) {
        const int left = std::max(size.left, plotLeft);
        if (where.x >= left && where.x <= plotLeft + handles[j].px && where.y >= size.top &&
            where.y <= size.bottom) {
            grabbed = j;
        }
    }
    if (grabbed < 0) grabbed = handleCount - 1;
    currentHandle = grabbed;
    Handle& h = handles[grabbed];
    const int referenceX = grabbed > 0 ? handles[grabbed - 1].px : 0;
    // The host hears of the grabbed handle's value from the start of the gesture.
    editedTag = h.xMovable || h.yTag < 0 ? h.xTag : h.yTag;
    frame->beginEdit(tag);
    panel->gestureBegin(tag);
    if ((buttons & gui::kButtonMask) == gui::kLButton && !(buttons & gui::kShift)) {
        gui::MouseState m;
        while (frame->trackMouse(m) && (m.buttons & gui::kButtonMask) == gui::kLButton) {
            const float oldX = h.x;
            const float oldY = h.y;
            float x = h.x;
            float y = h.y;
            if (h.yMovable && plotHeight > 0.0f) y = (plotBottom - m.where.y) / plotHeight;
            if (h.xMovable && span > 0.0f) x = (m.where.x - plotLeft - referenceX) / span;
            x = std::clamp(x, 0.0f, 1.0f);
            y = std::clamp(y, 0.0f, 1.0f);
            if (x != oldX) {
                h.x = x;
                currentAxisIsY = false;
                editedTag = h.xTag;
                report(context);
            }
            if (y != oldY) {
                h.y = y;
                if (h.pinned && grabbed > 0) handles[grabbed - 1].y = y;
                currentAxisIsY = true;
                editedTag = h.yTag;
                report(context);
            }
            if (x != oldX || y != oldY) setDirty();
            frame->doIdleStuff();
        }
    }
    frame->endEdit(tag);
    panel->gestureEnd(tag);
}

}  // namespace drubel
