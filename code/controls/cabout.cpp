#include "controls/cabout.h"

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
    setDirty(false);
}

}  // namespace drubel
