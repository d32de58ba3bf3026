// A number display changed by dragging it up and down (Shift finer, Ctrl+click for the
// default value).
#pragma once

#include "controls/panellistener.h"
#include "gui/controls.h"

namespace drubel {

class CSliderDisplay : public gui::CParamDisplay {
public:
    CSliderDisplay(const gui::CRect& size, PanelListener* listener, int tag,
                   gui::CBitmap* background, int style);
    // Value change per pixel: 1/a without Shift, 1/b with it.
    virtual void setDragScales(float a, float b);
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;

private:
    PanelListener* panel;
    float normalScale = 1.0f / 126.0f;
    float shiftScale = 1.0f / 504.0f;
};

}  // namespace drubel
