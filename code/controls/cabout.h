// The about view: a click on its hot spot shows the about picture with the version line
// written on it; the next click hides it.
#pragma once

#include "gui/controls.h"

namespace drubel {

class CAbout : public gui::CSplashScreen {
public:
    CAbout(const gui::CRect& size, gui::CControlListener* listener, int tag, gui::CBitmap* bitmap,
           const gui::CRect& display, const gui::CPoint& offset, const gui::CPoint& textOffset)
        : CSplashScreen(size, listener, tag, bitmap, display, offset), textOffset(textOffset) {}
    void draw(gui::CDrawContext* context) override;
    static const char* versionText();

private:
    gui::CPoint textOffset;
};

}  // namespace drubel
