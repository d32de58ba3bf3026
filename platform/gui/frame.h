// The frame: the root of a panel. It owns its views (and deletes them with itself), keeps the
// panel's offscreen image, redraws dirty views into it, presents the changed parts through its
// window and routes the window's mouse and keys to the views and to an open popup menu.
#pragma once

#include <memory>
#include <vector>

#include "gui/bitmap.h"
#include "gui/drawcontext.h"
#include "gui/view.h"
#include "gui/window.h"

namespace gui {

class COptionMenu;

// The editor behind a frame: it turns the frame's edit brackets into host calls and runs its
// idle during long mouse gestures.
class FrameOwner {
public:
    virtual ~FrameOwner() = default;
    virtual void frameBeginEdit(int tag) = 0;
    virtual void frameEndEdit(int tag) = 0;
    virtual void frameIdle() = 0;
};

class CFrame : public CView, public WindowEvents {
public:
    // `size` in panel pixels; the window and the image are `zoom` percent (100, 150 or 200) of
    // it, and the window's mouse positions are turned back into panel pixels.
    CFrame(const CRect& size, void* parentWindow, FrameOwner* owner, int zoom = 100);
    ~CFrame() override;

    // Creates the window in the parent; false when no window can be made.
    bool open();
    bool isOpen() const { return window_ != nullptr; }
    Window* getWindow() const { return window_.get(); }

    void setBackground(CBitmap* bitmap);
    void addView(CView* view);
    // Takes the view out; deletes it unless `keep`.
    void removeView(CView* view, bool keep = false);
    const std::vector<CView*>& views() const { return views_; }

    virtual void beginEdit(int tag);
    virtual void endEdit(int tag);

    // Pumps the window's events, then redraws what changed and presents it.
    void idle();
    // During modal loops: the owner's idle (limited in rate), then redraw and present.
    void doIdleStuff();
    // The mouse source of modal loops; false ends the loop.
    bool trackMouse(MouseState& state);
    // The resting pointer in panel pixels, from the window's latest events.
    bool mousePosition(CPoint& where) const;
    int getZoom() const { return zoom_; }
    // Redraws every dirty view and invalid area into the image and presents them.
    void redraw();
    void invalidRect(const CRect& area);
    const Image& image() const { return image_; }
    CDrawContext* context() { return &context_; }

    // Popup menus drawn over the panel: a menu and the submenus opened from it, deepest last.
    void openPopup(COptionMenu* menu);
    // Opens `submenu` from the open popup `from`, closing whatever was open below `from`.
    void openSubPopup(COptionMenu* from, COptionMenu* submenu);
    void closePopup();
    COptionMenu* popupMenu() const { return popups_.empty() ? nullptr : popups_.front(); }
    const std::vector<COptionMenu*>& popups() const { return popups_; }

    // The view that receives the keys; the old one loses the focus first.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focus_; }

    // WindowEvents.
    void onMouseDown(const CPoint& where, int buttons) override;
    void onMouseUp(const CPoint& where, int buttons) override;
    void onMouseMoved(const CPoint& where, int buttons) override;
    void onMouseWheel(const CPoint& where, float distance, int buttons) override;
    void onKeyDown(int character, int virtualKey, int modifiers) override;
    // A key for the open popup or the focused view; true when one of them used it.
    bool dispatchKey(int character, int virtualKey, int modifiers);
    void onExpose(const CRect& area) override;
    void onFocusLost() override;

private:
    void drawArea(const CRect& area);
    CView* viewAt(const CPoint& where) const;
    int popupAt(const CPoint& where) const;
    void closePopupsBelow(size_t keep);
    void* parent_;
    FrameOwner* owner_;
    int zoom_;
    std::unique_ptr<Window> window_;
    Image image_;
    CDrawContext context_;
    CBitmap* background_ = nullptr;
    std::vector<CView*> views_;
    std::vector<CRect> invalid_;
    std::vector<COptionMenu*> popups_;
    CView* focus_ = nullptr;
    long idleCount_ = 0;
    bool inIdle_ = false;
};

}  // namespace gui
