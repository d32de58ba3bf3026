// Every knob of the panel: a filmstrip knob that tells the editor when a gesture starts and
// ends; the host's edit bracket comes from the knob's own mouse handling.
#pragma once

#include "controls/panellistener.h"
#include "gui/controls.h"

namespace drubel {

class CXAKnob : public gui::CAnimKnob {
public:
    CXAKnob(const gui::CRect& size, PanelListener* listener, int tag, int subPixmaps,
            int heightOfOneImage, gui::CBitmap* bitmap)
        : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, bitmap), panel(listener) {}
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;
    bool onWheel(gui::CDrawContext* context, const gui::CPoint& where, float distance,
                 int buttons) override;

private:
    PanelListener* panel;
};

}  // namespace drubel
