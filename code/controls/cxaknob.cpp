#include "controls/cxaknob.h"

namespace drubel {

void CXAKnob::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    panel->gestureBegin(tag);
    CAnimKnob::mouse(context, where, buttons);
    panel->gestureEnd(tag);
}

bool CXAKnob::onWheel(gui::CDrawContext* context, const gui::CPoint& where, float distance,
                      int buttons) {
    panel->gestureBegin(tag);
    const bool used = CAnimKnob::onWheel(context, where, distance, buttons);
    panel->gestureEnd(tag);
    return used;
}

}  // namespace drubel
