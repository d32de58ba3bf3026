// The editor's frame: the root of the panel, which records whether an edit gesture is open
// (gestures may nest: a rename field takes the focus inside the sound keys' click).
#pragma once

#include "gui/frame.h"

namespace drubel {

class CClickFrame : public gui::CFrame {
public:
    CClickFrame(const gui::CRect& size, void* parentWindow, gui::FrameOwner* editor, int zoom = 100)
        : CFrame(size, parentWindow, editor, zoom) {}
    void beginEdit(int index) override {
        ++openEdits;
        CFrame::beginEdit(index);
    }
    void endEdit(int index) override {
        if (openEdits > 0) --openEdits;
        CFrame::endEdit(index);
    }
    virtual bool isEditing() const { return openEdits > 0; }

private:
    int openEdits = 0;
};

}  // namespace drubel
