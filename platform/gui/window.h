// The platform half of the GUI kit: a window that shows the frame's image and delivers mouse
// and keys. Each platform provides one (X11 on Linux, Win32 on Windows); the offscreen window
// serves tests and benchmarks. The kit's modal mouse loops read the mouse through `trackMouse`, so
// that a loop ends when the button is released, the window goes away or its connection breaks.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/geometry.h"
#include "gui/image.h"

namespace gui {

// What a window delivers; implemented by the frame.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void onMouseDown(const CPoint& where, int buttons) = 0;
    virtual void onMouseUp(const CPoint& where, int buttons) = 0;
    virtual void onMouseMoved(const CPoint& where, int buttons) = 0;
    // Positive distance: notches away from the user (up).
    virtual void onMouseWheel(const CPoint& where, float distance, int buttons) = 0;
    // A Latin-1 character (0 for none) or a virtual key of the kit (kVirtualKey...).
    virtual void onKeyDown(int character, int virtualKey, int modifiers) = 0;
    // The window needs `area` shown again.
    virtual void onExpose(const CRect& area) = 0;
    // The window lost the keyboard focus to another window.
    virtual void onFocusLost() {}
};

enum VirtualKey : int {
    kVirtualKeyNone = 0,
    kVirtualKeyReturn,
    kVirtualKeyEscape,
    kVirtualKeyBack,
    kVirtualKeyDelete,
    kVirtualKeyLeft,
    kVirtualKeyRight,
    kVirtualKeyHome,
    kVirtualKeyEnd,
};

struct MouseState {
    CPoint where;
    int buttons = 0;  // ButtonState bits
};

class Window {
public:
    virtual ~Window() = default;
    // Shows the `area` (panel coordinates) of the frame's image.
    virtual void present(const Image& image, const CRect& area) = 0;
    // Delivers the pending events; false when the window or its connection is gone.
    virtual bool pumpEvents(WindowEvents& sink) = 0;
    // For modal loops: waits a short while (at most a frame period) for the mouse to change,
    // then reports its state. False when the loop must end at once (window or connection gone).
    virtual bool trackMouse(MouseState& state) = 0;
    // The mouse position in window coordinates as the window's latest events gave it (no query
    // of the window system); false while the pointer is outside the window or not yet known.
    virtual bool mousePosition(CPoint& where) = 0;
    // Asks for the keyboard, so that typing reaches the panel and not the host, and gives it
    // back.
    virtual void takeKeyboardFocus() {}
    virtual void releaseKeyboardFocus() {}
    // The window system's own handle of the window (an X11 window id); 0 for none.
    virtual uintptr_t nativeHandle() const { return 0; }
};

using WindowFactory = std::unique_ptr<Window> (*)(void* parent, int width, int height);

// The window for a host's parent window, from the process-wide factory: the platform's own
// unless a test chose another. Null when no window can be made (no display, parent gone).
std::unique_ptr<Window> createWindow(void* parent, int width, int height);
void setWindowFactory(WindowFactory factory);
// Defined by the platform layer linked into the plug-in.
WindowFactory platformWindowFactory();

}  // namespace gui
