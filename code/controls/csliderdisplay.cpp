#include "controls/csliderdisplay.h"

#include <algorithm>

#include "gui/frame.h"

namespace drubel {

CSliderDisplay::CSliderDisplay(const gui::CRect& size, PanelListener* listener, int tag,
                               gui::CBitmap* background, int style)
    : CParamDisplay(size, background, style), panel(listener) {
    setListener(listener);
    setTag(tag);
    setBackOffset({size.left, size.top});
}

void CSliderDisplay::setDragScales(float a, float b) {
    normalScale = 1.0f / a;
    shiftScale = 1.0f / b;
}

void CSliderDisplay::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    if (frame == nullptr) return;
    if ((buttons & (gui::kButtonMask | gui::kControl | gui::kShift | gui::kAlt)) ==
        (gui::kLButton | gui::kControl)) {
        frame->beginEdit(tag);
        value = defaultValue;
        report(context);
        setDirty();
        frame->endEdit(tag);
        return;
    }
    frame->beginEdit(tag);
    panel->gestureBegin(tag);
    if (buttons & gui::kLButton) {
        double v = value;
        int previousY = where.y;
        gui::MouseState m;
        while (frame->trackMouse(m) && (m.buttons & gui::kLButton)) {
            const double scale = (m.buttons & gui::kShift) ? shiftScale : normalScale;
            v = std::clamp(v + (previousY - m.where.y) * scale, double{vmin}, double{vmax});
            if (m.where.y != previousY) {
                value = static_cast<float>(v);
                report(context);
                setDirty();
                previousY = m.where.y;
            }
            frame->doIdleStuff();
        }
    }
    frame->endEdit(tag);
    panel->gestureEnd(tag);
}

}  // namespace drubel
