#include "controls/cabout.h"

#include <cstdio>

namespace drubel {

const char* CAbout::versionText() {
    return "Version " DRUBEL_VERSION;
}

void CAbout::draw(gui::CDrawContext* context) {
    if (value == 0.0f) {
        setDirty(false);
        return;
    }
    CSplashScreen::draw(context);
    const int left = display.left + textOffset.x;
    const int top = display.top + textOffset.y;
    context->setFont(gui::kNormalFontSmaller);
    context->setFontColor(gui::kWhiteCColor);
    context->drawString(versionText(), {left, top, left + hotSpot().width(), top + 15},
                        gui::kLeftText);
    constexpr gui::CColor kChip{24, 26, 29, 255};
    constexpr gui::CColor kMark{235, 150, 40, 255};
    for (int i = 0; i < 3; ++i) {
        const gui::CRect r = zoomRect(i);
        context->setFillColor(kChip);
        context->fillRect(r);
        context->setFrameColor(kZooms[i] == shownZoom ? kMark : gui::CColor{90, 94, 100, 255});
        context->drawRect(r);
        char label[8];
        std::snprintf(label, sizeof label, "%d %%", kZooms[i]);
        context->setFontColor(kZooms[i] == shownZoom ? kMark : gui::kWhiteCColor);
        context->drawString(label, r, gui::kCenterText);
    }
    setDirty(false);
}

gui::CRect CAbout::zoomRect(int i) const {
    const int left = display.left + 122 + 56 * i;
    const int top = display.top + 228;
    return {left, top, left + 48, top + 18};
}

void CAbout::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    if (value != 0.0f && (buttons & gui::kLButton)) {
        for (int i = 0; i < 3; ++i) {
            if (zoomRect(i).pointInside(where)) chosenZoom = kZooms[i];
        }
    }
    CSplashScreen::mouse(context, where, buttons);
}

}  // namespace drubel
