// A selector with a fixed number of states: each state is a cell of the control that lights up
// when selected; a click into another state's cell selects it.
#pragma once

#include <memory>

#include "controls/panellistener.h"
#include "gui/bitmap.h"
#include "gui/view.h"

namespace drubel {

class CLedControl : public gui::CControl {
public:
    CLedControl(const gui::CRect& size, PanelListener* listener, int tag, int stateCount,
                gui::CBitmap* background, gui::CBitmap* ledBitmap, const gui::CPoint& backOffset);
    ~CLedControl() override;

    virtual void setCell(int state, const gui::CRect& cell);
    virtual void setFullImage(bool state) { fullImage = state; }
    const gui::CRect& cell(int state) const { return cells[state]; }
    int getStateCount() const { return stateCount; }
    int currentState() const;

    void draw(gui::CDrawContext* context) override;
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;

protected:
    void drawBackground(gui::CDrawContext* context);
    void startGesture();
    void endGesture();
    PanelListener* panel;
    std::unique_ptr<gui::CRect[]> cells;
    gui::CPoint backOffset;
    gui::CBitmap* background;
    gui::CBitmap* ledBitmap;
    int stateCount;
    bool fullImage = false;
};

}  // namespace drubel
