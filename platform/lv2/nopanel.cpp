// The LV2 library has no panel of its own: its panel is the LV2 UI, a library apart that talks
// to the plug-in through ports. Defining the panel's maker here keeps the editor, the GUI kit and
// every X library out of this library.
#include "plugin/panellink.h"

namespace drubel {

std::unique_ptr<PanelLink> createPanel(PercussionPlugin&) {
    return nullptr;
}

}  // namespace drubel
