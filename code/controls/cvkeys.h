// The column of sound keys: one piano-style key per sound, labelled with its name. A click
// selects the sound and plays it (the velocity from where the key is hit), Shift+click only
// selects it, Alt+click selects it and opens the rename field over its name.
#pragma once

#include "controls/panellistener.h"
#include "gui/bitmap.h"
#include "gui/view.h"

namespace drubel {

class CVKeys : public gui::CControl {
public:
    static constexpr int kMaxKeys = 24;
    static constexpr int kNameSize = 20;
    static constexpr int kKeyHeight = 17;

    CVKeys(const gui::CRect& size, PanelListener* listener, int tag, int keyCount,
           gui::CBitmap* background);
    ~CVKeys() override;

    virtual void getName(int index, char* text) const;
    virtual void setName(int index, const char* text);
    virtual void setSolo(bool state);
    virtual void setActive(int index, bool state);
    // One byte of a name, as the name parameters deliver them.
    void setNameChar(int index, int position, unsigned char c);
    const char* name(int index) const { return names[index]; }
    bool isSolo() const { return soloMode; }
    bool isActive(int index) const { return active[index]; }
    int selectedKey() const;
    const gui::CRect& keyRect(int index) const { return keyRects[index]; }
    bool picturesLoaded() const;

    void draw(gui::CDrawContext* context) override;
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;

private:
    PanelListener* panel;
    char names[kMaxKeys][kNameSize] = {};
    int lastKey = 0;
    bool soloMode = false;
    int keyCount;
    gui::CRect keyRects[kMaxKeys];
    bool active[kMaxKeys] = {};
    bool black[kMaxKeys] = {};
    gui::CPoint backOffset;
    gui::CBitmap* background;
    gui::CBitmap* whitePictures[5] = {};
    gui::CBitmap* blackPictures[5] = {};
};

}  // namespace drubel
