// What the panel's controls tell the editor beside their values: the start and the end of
// every mouse gesture, so that the editor knows when the user is editing.
#pragma once

#include "gui/view.h"

namespace drubel {

class PanelListener : public gui::CControlListener {
public:
    virtual void gestureBegin(int tag) = 0;
    virtual void gestureEnd(int tag) = 0;
};

}  // namespace drubel
