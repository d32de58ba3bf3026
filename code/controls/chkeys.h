// The key strip: a five-octave keyboard at the bottom of the panel with a spring-loaded bend
// wheel. It slides open while one of the upper twelve sounds is selected; its keys then play
// that sound chromatically (note 60 up, on the sound's own MIDI channel) and its wheel bends it.
#pragma once

#include "controls/panellistener.h"
#include "gui/controls.h"

namespace drubel {

class CHKeys : public gui::CMovieBitmap {
public:
    static constexpr int kKeys = 61;
    static constexpr float kSlideSpeed = 0.048f;  // of the open position per idle

    CHKeys(const gui::CRect& size, PanelListener* listener, int tag, int subPixmaps,
           int heightOfOneImage, gui::CBitmap* strip, const gui::CPoint& offset,
           gui::CBitmap* highlight, const gui::CPoint& highlightOffset, gui::CBitmap* wheel);
    ~CHKeys() override;

    virtual void setSound(int index);
    virtual void setKeyLit(int key, bool state);
    virtual void setWheel(float v);
    virtual float getWheel() const { return wheelValue; }
    virtual void open();
    virtual void close();
    // One step of the slide, from the editor's idle: the strip moves whether or not the panel
    // is drawn (a covered or not yet exposed window still opens it and takes its clicks).
    void step();

    float getSpeed() const { return speed; }
    bool isKeyLit(int key) const { return key >= 0 && key < kKeys && lit[key] != 0; }
    // The note offset (0..60) of the key under a point in panel coordinates, -1 for none.
    int keyAt(const gui::CPoint& where) const;
    const gui::CRect& wheelArea() const { return wheelRect; }

    void draw(gui::CDrawContext* context) override;
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;

private:
    void drawOpen(gui::CDrawContext* context);
    PanelListener* panel;
    float speed = 0.0f;
    gui::CBitmap* highlightBitmap;
    gui::CPoint highlightOffset;
    gui::CBitmap* wheelBitmap;
    gui::CRect wheelRect{33, 7, 110, 17};
    float wheelValue = 0.0f;
    int wheelFrameOffset = 0;
    bool wheelDirty = false;
    int selectedSound = 0;
    gui::CRect keyRects[kKeys];
    gui::CRect lowerRects[36];
    int lowerNotes[36] = {};
    gui::CRect pictureRects[13];
    gui::CRect litRects[kKeys];
    int lit[kKeys] = {};
    bool keyDirty[kKeys] = {};
    bool keysDirty = false;
};

}  // namespace drubel
