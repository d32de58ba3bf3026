// What the panel's controls tell the editor beside their values: the start and the end of
// every mouse gesture, so that the editor knows when the user is editing; the notes that the
// keyboards play; and the sound keys' request to rename a sound.
#pragma once

#include "gui/view.h"

namespace drubel {

class CDrumNameEdit;

class PanelListener : public gui::CControlListener {
public:
    virtual void gestureBegin(int tag) = 0;
    virtual void gestureEnd(int tag) = 0;
    // One MIDI message for the plug-in, as if it came from the host.
    virtual void playMidi(unsigned char status, unsigned char data1, unsigned char data2) {
        (void)status;
        (void)data1;
        (void)data2;
    }
    // Opens the rename field over `cell` (panel coordinates) for `sound`; null when none.
    virtual CDrumNameEdit* beginRename(int sound, const gui::CRect& cell) {
        (void)sound;
        (void)cell;
        return nullptr;
    }
};

}  // namespace drubel
