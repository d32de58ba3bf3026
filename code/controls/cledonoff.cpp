#include "controls/cledonoff.h"

namespace drubel {

void CLedOnOff::draw(gui::CDrawContext* context) {
    if (background != nullptr) drawBackground(context);
    if (value > 0.0f && ledBitmap != nullptr) {
        gui::CRect c = cells[0];
        c.offset(size.left, size.top);
        context->drawBitmap(*ledBitmap, {c.left, c.top, c.left + ledBitmap->getWidth(),
                                         c.top + ledBitmap->getHeight()});
    }
    setDirty(false);
}

void CLedOnOff::mouse(gui::CDrawContext* context, gui::CPoint&, int buttons) {
    if (!(buttons & gui::kLButton)) return;
    startGesture();
    value = value == 0.0f ? 1.0f : 0.0f;
    report(context);
    endGesture();
}

}  // namespace drubel
