// Views and controls of the GUI kit. A view has a rectangle in panel coordinates, draws itself
// into the frame's image and may take the mouse; a control adds a value in a range, a tag and
// a listener that hears of every change the user makes.
#pragma once

#include "gui/drawcontext.h"
#include "gui/geometry.h"

namespace gui {

class CFrame;
class CControl;

class CView {
public:
    explicit CView(const CRect& size) : size(size) {}
    virtual ~CView() = default;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual void draw(CDrawContext*) { setDirty(false); }
    virtual void mouse(CDrawContext*, CPoint&, int /*buttons*/) {}
    // True when the view used the wheel.
    virtual bool onWheel(CDrawContext*, const CPoint&, float /*distance*/, int /*buttons*/) {
        return false;
    }
    // Keys reach the view that holds the frame's focus; true when the view used the key.
    virtual bool onKey(int /*character*/, int /*virtualKey*/, int /*modifiers*/) { return false; }
    // The frame gives and takes the keyboard focus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool state = true) { dirty = state; }

    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }
    const CRect& getViewSize() const { return size; }
    CFrame* getFrame() const { return frame; }
    void attached(CFrame* f) { frame = f; }

protected:
    CRect size;
    bool dirty = true;
    bool mouseEnabled = true;
    bool transparent = false;
    CFrame* frame = nullptr;
};

class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    // A menu of the listener's is about to open: the moment to bring its entries up to date.
    virtual void menuWillOpen(CControl* /*menu*/) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener, int tag)
        : CView(size), listener(listener), tag(tag) {}

    virtual void setValue(float v) { value = v; }
    virtual float getValue() const { return value; }
    void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    void setMin(float v) { vmin = v; }
    void setMax(float v) { vmax = v; }
    float getMin() const { return vmin; }
    float getMax() const { return vmax; }
    int getTag() const { return tag; }
    CControlListener* getListener() const { return listener; }

    // Dirty while the value differs from the one drawn last, or when marked.
    bool isDirty() const override { return dirty || value != drawnValue; }
    void setDirty(bool state = true) override {
        dirty = state;
        if (!state) drawnValue = value;
    }

protected:
    void report(CDrawContext* context) {
        if (listener != nullptr) listener->valueChanged(context, this);
    }
    void bounds() {
        if (!(value >= vmin)) value = vmin;  // NaN goes to the minimum
        if (value > vmax) value = vmax;
    }
    CControlListener* listener;
    int tag;
    float value = 0.0f;
    float drawnValue = -1.0f;
    float defaultValue = 0.5f;
    float vmin = 0.0f;
    float vmax = 1.0f;
};

}  // namespace gui
