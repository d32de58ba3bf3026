#include "controls/cdrumnameedit.h"

#include "gui/frame.h"

namespace drubel {

CDrumNameEdit::CDrumNameEdit(const gui::CRect& size, PanelListener* listener, int tag,
                             const char* text, gui::CBitmap* background, int style)
    : CTextEdit(size, listener, tag, text, background, style), panel(listener) {
    setMaxLength(kMaxNameLength);
}

void CDrumNameEdit::takeFocus() {
    if (isEditing()) return;
    if (frame != nullptr) frame->beginEdit(tag);
    panel->gestureBegin(tag);
    CTextEdit::takeFocus();
}

void CDrumNameEdit::looseFocus() {
    if (!isEditing()) return;
    CTextEdit::looseFocus();
    if (frame != nullptr) frame->endEdit(tag);
    panel->gestureEnd(tag);
}

}  // namespace drubel
