// The panel's window on Windows: a child of the host's parent window. Its window procedure only
// records: mouse and keys wait in a queue of the window's own until the frame pumps them (the
// host's editor idle) or a modal mouse loop reads them, so no view is entered from inside a
// message that the host dispatches. Changed areas are copied into the window's own screen image
// and drawn with SetDIBitsToDevice, and WM_PAINT draws from that image. The mouse is captured
// while a button is held, so that a drag leaving the window still ends with its release.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/window.h"
#include "windows/module.h"
#include "windows/win32window.h"

namespace gui {

namespace {

constexpr DWORD kTrackWaitMs = 4;  // a modal loop's wait for the next mouse message
constexpr size_t kMaxQueued = 256;

// The class is the module's own (its name carries the module handle, so that two copies of the
// DLL in one process never share a window procedure).
std::mutex classLock;
ATOM panelClass = 0;
wchar_t className[40];

int keyModifiers() {
    int m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= kShift;
    if (GetKeyState(VK_CONTROL) < 0) m |= kControl;
    if (GetKeyState(VK_MENU) < 0) m |= kAlt;
    return m;
}

// Buttons and modifiers after a mouse message, from its key state; Alt is not in that state.
int mouseState(WPARAM keys) {
    int b = 0;
    if (keys & MK_LBUTTON) b |= kLButton;
    if (keys & MK_MBUTTON) b |= kMButton;
    if (keys & MK_RBUTTON) b |= kRButton;
    if (keys & MK_SHIFT) b |= kShift;
    if (keys & MK_CONTROL) b |= kControl;
    if (GetKeyState(VK_MENU) < 0) b |= kAlt;
    return b;
}

CPoint pointOf(LPARAM l) {
    return {static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
}

int virtualKeyOf(WPARAM key) {
    switch (key) {
        case VK_RETURN:
            return kVirtualKeyReturn;
        case VK_ESCAPE:
            return kVirtualKeyEscape;
        case VK_BACK:
            return kVirtualKeyBack;
        case VK_DELETE:
            return kVirtualKeyDelete;
        case VK_LEFT:
            return kVirtualKeyLeft;
        case VK_RIGHT:
            return kVirtualKeyRight;
        case VK_HOME:
            return kVirtualKeyHome;
        case VK_END:
            return kVirtualKeyEnd;
        default:
            return kVirtualKeyNone;
    }
}

struct Event {
    enum Kind { kDown, kUp, kMove, kWheel, kKey } kind;
    CPoint where;
    int buttons = 0;  // the state after the event; for keys, the modifiers
    float distance = 0.0f;
    int character = 0;
    int virtualKey = kVirtualKeyNone;
};

bool registerClass(HINSTANCE module);

class Win32Window : public Window {
public:
    ~Win32Window() override {
        if (hwnd_ == nullptr || destroyed_) return;
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        if (GetCapture() == hwnd_) ReleaseCapture();
        if (GetFocus() == hwnd_) SetFocus(GetParent(hwnd_));
        DestroyWindow(hwnd_);
    }

    bool create(void* parent, int width, int height) {
        HWND parentWindow = static_cast<HWND>(parent);
        if (parentWindow == nullptr || !IsWindow(parentWindow)) return false;
        HINSTANCE module = static_cast<HINSTANCE>(drubel::moduleHandle());
        if (!registerClass(module)) return false;
        width_ = width;
        height_ = height;
        screen_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
        HWND made = CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                                    0, width, height, parentWindow, nullptr, module, this);
        if (made == nullptr) hwnd_ = nullptr;
        return made != nullptr;
    }

    static LRESULT CALLBACK procedure(HWND h, UINT message, WPARAM w, LPARAM l) {
        if (message == WM_NCCREATE) {
            auto* self =
                static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
            self->hwnd_ = h;
            SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(h, GWLP_USERDATA));
        if (self == nullptr) return DefWindowProcW(h, message, w, l);
        return self->handle(h, message, w, l);
    }

    void present(const Image& image, const CRect& area) override {
        if (gone()) return;
        const CRect r = area.intersect(
            {0, 0, std::min(width_, image.width()), std::min(height_, image.height())});
        if (r.empty()) return;
        for (int y = r.top; y < r.bottom; ++y) {
            std::memcpy(&screen_[static_cast<size_t>(y) * width_ + r.left], image.row(y) + r.left,
                        static_cast<size_t>(r.width()) * 4);
        }
        if (HDC dc = GetDC(hwnd_)) {
            blit(dc, r);
            ReleaseDC(hwnd_, dc);
        }
    }

    bool pumpEvents(WindowEvents& sink) override {
        if (gone()) return false;
        // Each event leaves the queue before it is delivered: a modal loop that it starts reads
        // the ones behind it.
        while (!events_.empty() && !gone()) {
            const Event e = events_.front();
            events_.pop_front();
            switch (e.kind) {
                case Event::kDown:
                    track_ = {e.where, e.buttons};
                    sink.onMouseDown(e.where, e.buttons);
                    break;
                case Event::kUp:
                    track_ = {e.where, e.buttons};
                    sink.onMouseUp(e.where, e.buttons);
                    break;
                case Event::kMove:
                    track_ = {e.where, e.buttons};
                    sink.onMouseMoved(e.where, e.buttons);
                    break;
                case Event::kWheel:
                    sink.onMouseWheel(e.where, e.distance, e.buttons);
                    break;
                case Event::kKey:
                    sink.onKeyDown(e.character, e.virtualKey, e.buttons);
                    break;
            }
        }
        if (focusLost_ && !gone()) {
            focusLost_ = false;
            sink.onFocusLost();
        }
        return !gone();
    }

    bool trackMouse(MouseState& state) override {
        if (gone()) return false;
        bool moved = takeMouse();
        if (!moved) {
            dispatchOwnMessages();
            moved = takeMouse();
        }
        if (!moved && !gone()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, kTrackWaitMs, QS_ALLINPUT);
            dispatchOwnMessages();
            takeMouse();
        }
        state = track_;
        return !gone();
    }

    bool mousePosition(CPoint& where) override {
        if (gone()) return false;
        POINT p;
        if (!GetCursorPos(&p) || !ScreenToClient(hwnd_, &p)) return false;
        where = {static_cast<int>(p.x), static_cast<int>(p.y)};
        return true;
    }

    void takeKeyboardFocus() override {
        if (!gone()) SetFocus(hwnd_);
    }

    // The keys go back to the host's window; the panel asked for that, so it is no loss.
    void releaseKeyboardFocus() override {
        if (gone() || GetFocus() != hwnd_) return;
        releasing_ = true;
        SetFocus(GetParent(hwnd_));
        releasing_ = false;
    }

private:
    bool gone() const { return hwnd_ == nullptr || destroyed_; }

    LRESULT handle(HWND h, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_PAINT: {
                PAINTSTRUCT paint;
                if (HDC dc = BeginPaint(h, &paint)) {
                    const RECT& p = paint.rcPaint;
                    blit(dc, {static_cast<int>(p.left), static_cast<int>(p.top),
                              static_cast<int>(p.right), static_cast<int>(p.bottom)});
                    EndPaint(h, &paint);
                }
                return 0;
            }
            case WM_ERASEBKGND:
                return 1;  // WM_PAINT covers every pixel
            case WM_LBUTTONDOWN:
            case WM_MBUTTONDOWN:
            case WM_RBUTTONDOWN:
                if (GetCapture() != h) SetCapture(h);
                mouse(Event::kDown, pointOf(l), mouseState(w));
                return 0;
            case WM_LBUTTONUP:
            case WM_MBUTTONUP:
            case WM_RBUTTONUP:
                mouse(Event::kUp, pointOf(l), mouseState(w));
                if (held_ == 0 && GetCapture() == h) ReleaseCapture();
                return 0;
            case WM_MOUSEMOVE:
                mouse(Event::kMove, pointOf(l), mouseState(w));
                return 0;
            case WM_CAPTURECHANGED:
                // Taken by another window while a button is held: the drag ends here.
                if (held_ != 0 && reinterpret_cast<HWND>(l) != h) {
                    mouse(Event::kUp, last_, keyModifiers());
                }
                return 0;
            case WM_MOUSEWHEEL: {
                POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
                ScreenToClient(h, &p);
                Event e{Event::kWheel, {static_cast<int>(p.x), static_cast<int>(p.y)}};
                e.buttons = mouseState(GET_KEYSTATE_WPARAM(w)) & ~kButtonMask;
                e.distance = static_cast<float>(GET_WHEEL_DELTA_WPARAM(w)) / WHEEL_DELTA;
                queue(e);
                return 0;
            }
            case WM_KEYDOWN:
                if (const int key = virtualKeyOf(w)) {
                    Event e{Event::kKey, {}};
                    e.buttons = keyModifiers();
                    e.virtualKey = key;
                    queue(e);
                    return 0;
                }
                break;
            case WM_CHAR:
                // Control characters come as virtual keys; the kit takes Latin-1.
                if ((w >= 32 && w < 127) || (w >= 160 && w <= 255)) {
                    Event e{Event::kKey, {}};
                    e.buttons = keyModifiers();
                    e.character = static_cast<int>(w);
                    queue(e);
                    return 0;
                }
                break;
            case WM_GETDLGCODE:
                return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS;
            case WM_KILLFOCUS:
                if (!releasing_) focusLost_ = true;  // told at the next pump
                break;
            case WM_DESTROY:
                destroyed_ = true;
                break;
            case WM_NCDESTROY:
                SetWindowLongPtrW(h, GWLP_USERDATA, 0);
                break;
            default:
                break;
        }
        return DefWindowProcW(h, message, w, l);
    }

    void mouse(Event::Kind kind, const CPoint& where, int buttons) {
        held_ = buttons & kButtonMask;
        last_ = where;
        // Moves between two idles count only by where they end.
        if (kind == Event::kMove && !events_.empty() && events_.back().kind == Event::kMove) {
            events_.back().where = where;
            events_.back().buttons = buttons;
            return;
        }
        queue({kind, where, buttons});
    }

    void queue(const Event& e) {
        if (events_.size() >= kMaxQueued) events_.pop_front();  // a host that stopped idling
        events_.push_back(e);
    }

    // A modal loop's mouse: the next queued mouse event, if any. Wheel and keys met on the way
    // are dropped, as the loop has no use for them.
    bool takeMouse() {
        while (!events_.empty()) {
            const Event e = events_.front();
            events_.pop_front();
            if (e.kind == Event::kDown || e.kind == Event::kUp || e.kind == Event::kMove) {
                track_ = {e.where, e.buttons};
                return true;
            }
        }
        return false;
    }

    void dispatchOwnMessages() {
        MSG m;
        while (!gone() && PeekMessageW(&m, hwnd_, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
    }

    void blit(HDC dc, const CRect& area) {
        const CRect r = area.intersect({0, 0, width_, height_});
        if (r.empty()) return;
        // The area's rows as a top-down DIB of their own, so that the source is read from its
        // first line whatever the DIB's orientation rules.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -r.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, r.left, r.top, r.width(), r.height(), r.left, 0, 0, r.height(),
                          &screen_[static_cast<size_t>(r.top) * width_], &info, DIB_RGB_COLORS);
    }

    HWND hwnd_ = nullptr;
    bool destroyed_ = false;
    bool focusLost_ = false;
    bool releasing_ = false;
    int width_ = 0;
    int height_ = 0;
    int held_ = 0;  // buttons held, as the messages tell
    CPoint last_;
    MouseState track_;
    std::deque<Event> events_;
    std::vector<uint32_t> screen_;
};

bool registerClass(HINSTANCE module) {
    std::lock_guard<std::mutex> lock(classLock);
    if (panelClass != 0) return true;
    if (module == nullptr) return false;
    char name[sizeof className / sizeof className[0]];
    std::snprintf(name, sizeof name, "DrubelPanel%p", static_cast<void*>(module));
    for (size_t i = 0; i < sizeof name; ++i) className[i] = static_cast<unsigned char>(name[i]);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &Win32Window::procedure;
    c.hInstance = module;
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.lpszClassName = className;
    panelClass = RegisterClassExW(&c);
    return panelClass != 0;
}

std::unique_ptr<Window> createWin32Window(void* parent, int width, int height) {
    auto window = std::make_unique<Win32Window>();
    if (!window->create(parent, width, height)) return nullptr;
    return window;
}

}  // namespace

void unregisterPanelWindowClass() {
    // The DLL is going away: no other thread runs its code any more.
    if (panelClass == 0) return;
    if (UnregisterClassW(className, static_cast<HINSTANCE>(drubel::moduleHandle()))) panelClass = 0;
}

WindowFactory platformWindowFactory() {
    return createWin32Window;
}

}  // namespace gui
