// The about view: a click on its hot spot shows the about picture with the version line and the
// panel's three zooms written on it; the next click hides it, and chooses the zoom it falls on.
#pragma once

#include "gui/controls.h"

namespace drubel {

class CAbout : public gui::CSplashScreen {
public:
    CAbout(const gui::CRect& size, gui::CControlListener* listener, int tag, gui::CBitmap* bitmap,
           const gui::CRect& display, const gui::CPoint& offset, const gui::CPoint& textOffset)
        : CSplashScreen(size, listener, tag, bitmap, display, offset), textOffset(textOffset) {}
    void draw(gui::CDrawContext* context) override;
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;
    static const char* versionText();

    static constexpr int kZooms[3] = {100, 150, 200};
    // The zoom the panel is shown at, marked on the picture.
    void setZoom(int zoom) { shownZoom = zoom; }
    // The zoom a click chose since the last call, 0 for none.
    int takeChosenZoom() {
        const int z = chosenZoom;
        chosenZoom = 0;
        return z;
    }
    // Where zoom i is written, in panel pixels.
    gui::CRect zoomRect(int i) const;

private:
    gui::CPoint textOffset;
    int shownZoom = 100;
    int chosenZoom = 0;
};

}  // namespace drubel
