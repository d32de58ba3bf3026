// The editor's frame: the root of the panel, which records whether an edit gesture is open.
#pragma once

#include "gui/frame.h"

namespace drubel {

class CClickFrame : public gui::CFrame {
public:
    CClickFrame(const gui::CRect& size, void* parentWindow, gui::FrameOwner* editor)
        : CFrame(size, parentWindow, editor) {}
    void beginEdit(int index) override {
        editOpen = true;
        CFrame::beginEdit(index);
    }
    void endEdit(int index) override {
        editOpen = false;
        CFrame::endEdit(index);
    }
    virtual bool isEditing() const { return editOpen; }

private:
    bool editOpen = false;
};

}  // namespace drubel
