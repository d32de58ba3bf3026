// For builds of the instrument that carry no panel of their own (the LV2 library, whose panel is
// a separate binary): no editor, so the host is told there is none.
#include "plugin/panellink.h"

namespace drubel {

std::unique_ptr<PanelLink> createPanel(PercussionPlugin&) {
    return nullptr;
}

}  // namespace drubel
