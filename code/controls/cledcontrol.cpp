#include "controls/cledcontrol.h"

#include "gui/frame.h"

namespace drubel {

CLedControl::CLedControl(const gui::CRect& size, PanelListener* listener, int tag, int stateCount,
                         gui::CBitmap* background, gui::CBitmap* ledBitmap,
                         const gui::CPoint& backOffset)
    : CControl(size, listener, tag),
      panel(listener),
      cells(new gui::CRect[stateCount > 0 ? stateCount : 1]),
      backOffset(backOffset),
      background(background),
      ledBitmap(ledBitmap),
      stateCount(stateCount > 0 ? stateCount : 1) {
    if (background != nullptr) background->remember();
    if (ledBitmap != nullptr) ledBitmap->remember();
    // Default cells: stacked upward from the bottom-left, a new column 24 pixels further right
    // when the stack reaches the top.
    const int w = ledBitmap != nullptr ? ledBitmap->getWidth() : 0;
    const int h = ledBitmap != nullptr ? ledBitmap->getHeight() : 0;
    int x = 0, y = size.height() - h;
    for (int i = 0; i < this->stateCount; ++i) {
        cells[i] = {x, y, x + w, y + h};
        y -= h;
        if (y < 0) {
            y = size.height() - h;
            x += 24;
        }
    }
}

CLedControl::~CLedControl() {
    if (background != nullptr) background->forget();
    if (ledBitmap != nullptr) ledBitmap->forget();
}

void CLedControl::setCell(int state, const gui::CRect& cell) {
    if (state >= 0 && state < stateCount) cells[state] = cell;
}

int CLedControl::currentState() const {
    const int s = static_cast<int>((stateCount - 1) * value);
    return s < 0 ? 0 : s >= stateCount ? stateCount - 1 : s;
}

void CLedControl::drawBackground(gui::CDrawContext* context) {
    context->drawBitmap(*background, size, backOffset);
}

void CLedControl::draw(gui::CDrawContext* context) {
    if (ledBitmap == nullptr || background == nullptr) return;
    drawBackground(context);
    const gui::CRect c = cells[currentState()];
    if (fullImage) {
        gui::CRect at = c;
        at.offset(size.left, size.top);
        context->drawBitmap(*ledBitmap, at, {c.left, c.top});
    } else {
        const gui::CRect at{size.left + c.left, size.top + c.top,
                            size.left + c.left + ledBitmap->getWidth(),
                            size.top + c.top + ledBitmap->getHeight()};
        context->drawBitmap(*ledBitmap, at);
    }
    setDirty(false);
}

void CLedControl::startGesture() {
    if (frame != nullptr) frame->beginEdit(tag);
    panel->gestureBegin(tag);
}

void CLedControl::endGesture() {
    if (frame != nullptr) frame->endEdit(tag);
    panel->gestureEnd(tag);
}

void CLedControl::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    if (!(buttons & gui::kLButton)) return;
    const gui::CPoint p(where.x - size.left, where.y - size.top);
    startGesture();
    if (stateCount > 1) {
        for (int i = 0; i < stateCount; ++i) {
            if (!cells[i].pointInsideClosed(p)) continue;
            const float v = static_cast<float>(i) / static_cast<float>(stateCount - 1);
            if (v == value) continue;
            value = v;
            if (isDirty()) report(context);
            break;
        }
    }
    endGesture();
}

}  // namespace drubel
