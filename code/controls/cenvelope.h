// A graph of N handles joined by curve segments; dragging a handle edits the values bound to
// its axes. The panel shows each envelope in one: the handles end the attack, decay and release
// segments, their horizontal places are those times and the bends follow the envelope's shape.
#pragma once

#include <memory>

#include "controls/panellistener.h"
#include "gui/bitmap.h"
#include "gui/view.h"

namespace drubel {

class CEnvelope : public gui::CControl {
public:
    enum HandleFlags : int { kXMovable = 1, kYMovable = 2, kPinned = 4 };
    static constexpr int kShadowStyle = 4;

    struct Handle {
        float x = 0.0f;  // the segment's length in spans
        float y = 1.0f;  // level, 1 at the top
        int xTag = -1;
        int yTag = -1;
        int px = 0;  // pixel offsets from the plot's top-left corner
        int py = 0;
        bool xMovable = true;
        bool yMovable = true;
        bool pinned = false;  // at a fixed place, sharing the level of the handle before it
        float shape = 0.0f;   // bend of the segment that ends here, 0 to 3
    };

    CEnvelope(const gui::CRect& size, PanelListener* listener, int tag, int handleCount,
              gui::CBitmap* background, gui::CBitmap* handleBitmap, const gui::CPoint& backOffset);
    ~CEnvelope() override;

    virtual void setGraphRect(const gui::CRect& r);
    virtual void setLineColor(const gui::CColor& c) { lineColor = c; }
    virtual void setShadowColor(const gui::CColor& c) { shadowColor = c; }
    virtual void setStyle(int s) { style = s; }
    virtual void setHandleFlags(int handle, int flags);
    virtual void setHandleTag(int handle, bool yAxis, int tag);
    virtual int getEditedTag() const { return editedTag; }
    virtual void selectByTag(int tag);
    virtual void setValueByTag(int tag, float v);
    virtual float getValueByTag(int tag);
    virtual void setHandleValue(int handle, bool yAxis, float v);
    virtual void setHandleShape(int handle, float v);
    virtual void setCursorHandle(int handle);
    virtual void layout();

    void setValue(float v) override;
    float getValue() const override;
    void draw(gui::CDrawContext* context) override;
    void mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) override;

    const Handle& handle(int i) const { return handles[i]; }
    int getHandleCount() const { return handleCount; }
    int getCursorHandle() const { return cursorHandle; }
    int getSpan() const { return static_cast<int>(span); }
    // The point of a handle in panel coordinates.
    gui::CPoint handlePoint(int i) const;

protected:
    virtual void drawBackground(gui::CDrawContext* context);
    virtual void drawCurve(gui::CDrawContext* context, bool shadow);
    virtual void drawHandles(gui::CDrawContext* context);

private:
    bool valid(int h) const { return h >= 0 && h < handleCount; }
    void computePlot();
    PanelListener* panel;
    int handleCount;
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;  // panel coordinates
    float span = 0.0f;
    float plotHeight = 0.0f;
    std::unique_ptr<Handle[]> handles;
    int cursorHandle = -1;
    int currentHandle = -1;
    int editedTag = -1;
    bool currentAxisIsY = false;
    gui::CPoint backOffset;
    gui::CBitmap* background;
    gui::CBitmap* handleBitmap;
    gui::CColor lineColor{255, 255, 255, 255};
    gui::CColor shadowColor{0, 0, 0, 0};
    int style = 0;
};

}  // namespace drubel
