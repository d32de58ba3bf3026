// A single-LED toggle button: every click flips it and reports.
#pragma once

#include "controls/cledcontrol.h"

namespace drubel {

class CLedOnOff : public CLedControl {
public:
    CLedOnOff(const gui::CRect& size, PanelListener* listener, int tag, gui::CBitmap* background,
              gui::CBitmap* ledBitmap, const gui::CPoint& backOffset)
        : CLedControl(size, listener, tag, 1, background, ledBitmap, backOffset) {}
    void draw(gui::CDrawContext* context) override;
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;
};

}  // namespace drubel
