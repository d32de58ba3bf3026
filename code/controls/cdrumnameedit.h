// The field in which a sound's new name is typed. It is drawn only while the user types (text
// and caret over the key's name cell); taking the focus opens an edit gesture, losing it ends
// the gesture after the text has been reported.
#pragma once

#include "controls/panellistener.h"
#include "gui/controls.h"

namespace drubel {

class CDrumNameEdit : public gui::CTextEdit {
public:
    static constexpr size_t kMaxNameLength = 16;

    CDrumNameEdit(const gui::CRect& size, PanelListener* listener, int tag, const char* text,
                  gui::CBitmap* background, int style);

    void takeFocus() override;
    void looseFocus() override;
    bool editing() const { return isEditing(); }

private:
    PanelListener* panel;
};

}  // namespace drubel
