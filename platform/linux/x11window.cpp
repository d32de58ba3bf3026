// The panel's window on Linux: an X11 child of the host's parent window on an xcb connection of
// the plug-in's own (never the host's, and no process-wide error handler: xcb reports errors per
// request). Events are read when the frame pumps them (the host's editor idle) and during the
// kit's modal mouse loops; changed areas are sent with xcb_put_image, split to the server's
// maximum request length. Keys are translated with xkbcommon from the server's own keymap, so
// that typing follows the user's layout; the window takes key events and the keyboard focus
// only while a view wants typing (the rename field), hears when it loses the focus, and hands
// the focus back to the host's window afterwards.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "gui/window.h"

namespace gui {

namespace {

constexpr int kTrackWaitMs = 4;  // a modal loop's wait for the next mouse event
constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW |
                                XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// While a view takes typing, the window hears the keys and the loss of the keyboard focus.
constexpr uint32_t kTypingMask =
    kEventMask | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE;

int modifiers(uint16_t state) {
    int m = 0;
    if (state & XCB_MOD_MASK_SHIFT) m |= kShift;
    if (state & XCB_MOD_MASK_CONTROL) m |= kControl;
    if (state & XCB_MOD_MASK_1) m |= kAlt;
    return m;
}

int heldButtons(uint16_t state) {
    int b = 0;
    if (state & XCB_BUTTON_MASK_1) b |= kLButton;
    if (state & XCB_BUTTON_MASK_2) b |= kMButton;
    if (state & XCB_BUTTON_MASK_3) b |= kRButton;
    return b;
}

int buttonBit(xcb_button_t detail) {
    return detail == 1 ? kLButton : detail == 2 ? kMButton : detail == 3 ? kRButton : 0;
}

int virtualKeyOf(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
            return kVirtualKeyReturn;
        case XKB_KEY_Escape:
            return kVirtualKeyEscape;
        case XKB_KEY_BackSpace:
            return kVirtualKeyBack;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete:
            return kVirtualKeyDelete;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left:
            return kVirtualKeyLeft;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right:
            return kVirtualKeyRight;
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home:
            return kVirtualKeyHome;
        case XKB_KEY_End:
        case XKB_KEY_KP_End:
            return kVirtualKeyEnd;
        default:
            return kVirtualKeyNone;
    }
}

// xcb writes to its socket with plain writes: once the X server has gone, a write raises
// SIGPIPE, whose default action would end the host. While a window call runs the signal is
// blocked on this thread, and one raised meanwhile is taken off again, so the host's own way
// with SIGPIPE stays as it was.
class NoSigpipe {
public:
    NoSigpipe() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        wasPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        blocked_ = pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
    }
    ~NoSigpipe() {
        if (!blocked_) return;
        if (!wasPending_) {
            const timespec none{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
    bool blocked_ = false;
};

class X11Window : public Window {
public:
    ~X11Window() override {
        const NoSigpipe quiet;
        if (keyState_ != nullptr) xkb_state_unref(keyState_);
        if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
        if (keyContext_ != nullptr) xkb_context_unref(keyContext_);
        if (connection_ == nullptr) return;
        if (window_ != 0) xcb_destroy_window(connection_, window_);
        if (gc_ != 0) xcb_free_gc(connection_, gc_);
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }

    bool create(void* parent, int width, int height) {
        const NoSigpipe quiet;
        if (parent == nullptr) return false;  // hosts always give the window to open in
        connection_ = xcb_connect(nullptr, nullptr);
        if (connection_ == nullptr || xcb_connection_has_error(connection_)) return false;
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        xcb_window_t parentWindow = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
        xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        // The parent must exist; its root tells the screen.
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(
            connection_, xcb_get_geometry(connection_, parentWindow), nullptr);
        if (g == nullptr) return false;
        for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
            if (it.data->root == g->root) screen = it.data;
        }
        std::free(g);
        if (screen == nullptr || !findFormat(setup, screen)) return false;
        width_ = width;
        height_ = height;
        window_ = xcb_generate_id(connection_);
        // Border and colormap are given so that a parent of another visual or depth than the
        // screen's (an ARGB host window) does not refuse the child. No key events are taken:
        // keys go on to the host (its shortcuts) until a panel view needs typing.
        const uint32_t mask =
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
        const uint32_t values[4] = {screen->black_pixel, 0, kEventMask, screen->default_colormap};
        parent_ = parentWindow;
        xcb_void_cookie_t made = xcb_create_window_checked(
            connection_, depth_, window_, parentWindow, 0, 0, width, height, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, values);
        if (xcb_generic_error_t* e = xcb_request_check(connection_, made)) {
            std::free(e);
            window_ = 0;
            return false;
        }
        gc_ = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc_, window_, 0, nullptr);
        xcb_map_window(connection_, window_);
        xcb_flush(connection_);
        const uint32_t maxRequest = xcb_get_maximum_request_length(connection_);  // 4-byte units
        maxRequestBytes_ = static_cast<size_t>(maxRequest) * 4;
        setUpKeyboard();
        return !xcb_connection_has_error(connection_);
    }

    // Without the keyboard extension the panel works, only typing does not.
    void setUpKeyboard() {
        if (!xkb_x11_setup_xkb_extension(
                connection_, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
            return;
        }
        // The keymap comes from the server: no files, no environment.
        keyContext_ = xkb_context_new(static_cast<xkb_context_flags>(
            XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
        if (keyContext_ == nullptr) return;
        const int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
        if (device < 0) return;
        keymap_ = xkb_x11_keymap_new_from_device(keyContext_, connection_, device,
                                                 XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap_ != nullptr)
            keyState_ = xkb_x11_state_new_from_device(keymap_, connection_, device);
    }

    void takeKeyboardFocus() override {
        const NoSigpipe quiet;
        if (gone()) return;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &kTypingMask);
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    // The keys go back to the host's window.
    void releaseKeyboardFocus() override {
        const NoSigpipe quiet;
        if (gone()) return;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &kEventMask);
        hasFocus_ = false;
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, parent_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    uintptr_t nativeHandle() const override { return window_; }

    void present(const Image& image, const CRect& area) override {
        const NoSigpipe quiet;
        if (gone()) return;
        const CRect r = area.intersect(
            {0, 0, std::min(width_, image.width()), std::min(height_, image.height())});
        if (r.empty()) return;
        const size_t rowBytes = static_cast<size_t>(r.width()) * 4;
        constexpr size_t kHeader = 24;  // the put-image request before its data
        int rowsPerRequest = static_cast<int>((maxRequestBytes_ - kHeader) / rowBytes);
        if (rowsPerRequest < 1) return;
        buffer_.resize(rowBytes * std::min(rowsPerRequest, r.height()) / 4);
        for (int y = r.top; y < r.bottom; y += rowsPerRequest) {
            const int rows = std::min(rowsPerRequest, r.bottom - y);
            for (int k = 0; k < rows; ++k) {
                uint32_t* out = buffer_.data() + static_cast<size_t>(k) * r.width();
                std::memcpy(out, image.row(y + k) + r.left, rowBytes);
                if (swap_) {
                    for (int i = 0; i < r.width(); ++i) out[i] = __builtin_bswap32(out[i]);
                }
            }
            xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, r.width(), rows,
                          r.left, y, 0, depth_, static_cast<uint32_t>(rowBytes * rows),
                          reinterpret_cast<const uint8_t*>(buffer_.data()));
        }
        xcb_flush(connection_);
    }

    bool pumpEvents(WindowEvents& sink) override {
        const NoSigpipe quiet;
        if (gone()) return false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            deliver(e, &sink);
            std::free(e);
        }
        if (focusLost_) {
            focusLost_ = false;
            sink.onFocusLost();
        }
        if (exposed_) {
            exposed_ = false;
            sink.onExpose(exposedArea_);
            exposedArea_ = {};
        }
        return !gone();
    }

    bool trackMouse(MouseState& state) override {
        const NoSigpipe quiet;
        if (gone()) return false;
        xcb_flush(connection_);
        bool moved = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
            moved = deliver(e, nullptr) || moved;
            std::free(e);
            if (moved) break;
        }
        if (!moved && !gone()) {
            pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
            if (poll(&p, 1, kTrackWaitMs) > 0) {
                while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
                    moved = deliver(e, nullptr) || moved;
                    std::free(e);
                    if (moved) break;
                }
            }
            if (!moved) refreshPointer();  // a release the server never sent us ends the loop
        }
        state = track_;
        return !gone();
    }

    // From the motion events: no round trip to the server on every idle.
    bool mousePosition(CPoint& where) override {
        const NoSigpipe quiet;
        if (gone() || !pointerInside_) return false;
        where = track_.where;
        return true;
    }

private:
    bool gone() const {
        return connection_ == nullptr || window_ == 0 || destroyed_ ||
               xcb_connection_has_error(connection_);
    }

    bool findFormat(const xcb_setup_t* setup, xcb_screen_t* screen) {
        depth_ = screen->root_depth;
        if (depth_ != 24 && depth_ != 32) return false;
        bool found = false;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
            if (it.data->depth == depth_ && it.data->bits_per_pixel == 32) found = true;
        }
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id != screen->root_visual) continue;
                if (v.data->red_mask != 0xFF0000 || v.data->green_mask != 0xFF00 ||
                    v.data->blue_mask != 0xFF) {
                    return false;
                }
            }
        }
        const uint16_t probe = 1;
        const bool littleEndian = *reinterpret_cast<const uint8_t*>(&probe) == 1;
        swap_ = littleEndian != (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
        return found;
    }

    bool refreshPointer() {
        xcb_query_pointer_reply_t* p =
            xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, window_), nullptr);
        if (p == nullptr) return false;
        track_.where = {p->win_x, p->win_y};
        track_.buttons = heldButtons(p->mask) | modifiers(p->mask);
        std::free(p);
        return true;
    }

    // Handles one event; with a sink, delivers it, without one only records the mouse. True for
    // a mouse event.
    bool deliver(xcb_generic_event_t* e, WindowEvents* sink) {
        switch (e->response_type & 0x7F) {
            case XCB_BUTTON_PRESS: {
                auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
                const CPoint where{b->event_x, b->event_y};
                if (b->detail == 4 || b->detail == 5) {
                    if (sink)
                        sink->onMouseWheel(where, b->detail == 4 ? 1.0f : -1.0f,
                                           modifiers(b->state));
                    return false;
                }
                track_ = {where,
                          heldButtons(b->state) | buttonBit(b->detail) | modifiers(b->state)};
                pointerInside_ = true;
                if (sink) sink->onMouseDown(where, track_.buttons);
                return true;
            }
            case XCB_BUTTON_RELEASE: {
                auto* b = reinterpret_cast<xcb_button_release_event_t*>(e);
                if (b->detail == 4 || b->detail == 5) return false;
                const CPoint where{b->event_x, b->event_y};
                track_ = {where,
                          (heldButtons(b->state) & ~buttonBit(b->detail)) | modifiers(b->state)};
                if (sink) sink->onMouseUp(where, track_.buttons);
                return true;
            }
            case XCB_MOTION_NOTIFY: {
                auto* m = reinterpret_cast<xcb_motion_notify_event_t*>(e);
                track_ = {{m->event_x, m->event_y}, heldButtons(m->state) | modifiers(m->state)};
                pointerInside_ = true;
                if (sink) sink->onMouseMoved(track_.where, track_.buttons);
                return true;
            }
            case XCB_EXPOSE: {
                auto* x = reinterpret_cast<xcb_expose_event_t*>(e);
                const CRect r{x->x, x->y, x->x + x->width, x->y + x->height};
                exposedArea_ = exposedArea_.unite(r);
                exposed_ = true;
                return false;
            }
            case XCB_ENTER_NOTIFY: {
                // A pointer that comes in and rests shows its hint without moving on.
                auto* n = reinterpret_cast<xcb_enter_notify_event_t*>(e);
                track_.where = {n->event_x, n->event_y};
                pointerInside_ = true;
                return false;
            }
            case XCB_LEAVE_NOTIFY:
                pointerInside_ = false;
                return false;
            case XCB_KEY_PRESS: {
                auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                if (sink != nullptr && keyState_ != nullptr) deliverKey(*k, *sink);
                return false;
            }
            case XCB_FOCUS_IN:
                hasFocus_ = true;
                return false;
            case XCB_FOCUS_OUT: {
                // Only a focus the window really had can be lost: a host that keeps the keyboard
                // sends the keys through its editor key calls instead, and the typing goes on.
                auto* f = reinterpret_cast<xcb_focus_out_event_t*>(e);
                if (hasFocus_ && f->mode == XCB_NOTIFY_MODE_NORMAL &&
                    f->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                    f->detail != XCB_NOTIFY_DETAIL_POINTER) {
                    hasFocus_ = false;
                    focusLost_ = true;  // told at the next pump, also when a drag read it
                }
                return false;
            }
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window == window_) {
                    destroyed_ = true;
                }
                return false;
            default:
                return false;
        }
    }

    // The event's own modifiers and group decide the key's meaning.
    void deliverKey(const xcb_key_press_event_t& k, WindowEvents& sink) {
        xkb_state_update_mask(keyState_, k.state & 0xFF, 0, 0, 0, 0, (k.state >> 13) & 3);
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(keyState_, k.detail);
        const int virtualKey = virtualKeyOf(sym);
        int character = 0;
        if (virtualKey == kVirtualKeyNone) {
            const uint32_t c = xkb_state_key_get_utf32(keyState_, k.detail);
            if (c < 32 || c > 255) return;  // only Latin-1 characters are typed
            character = static_cast<int>(c);
        }
        sink.onKeyDown(character, virtualKey, modifiers(k.state));
    }

    xkb_context* keyContext_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_window_t parent_ = 0;
    xcb_gcontext_t gc_ = 0;
    uint8_t depth_ = 24;
    bool swap_ = false;
    bool destroyed_ = false;
    bool pointerInside_ = false;
    bool hasFocus_ = false;
    bool focusLost_ = false;
    bool exposed_ = false;
    CRect exposedArea_;
    int width_ = 0;
    int height_ = 0;
    size_t maxRequestBytes_ = 262140;
    MouseState track_;
    std::vector<uint32_t> buffer_;
};

std::unique_ptr<Window> createX11Window(void* parent, int width, int height) {
    auto window = std::make_unique<X11Window>();
    if (!window->create(parent, width, height)) return nullptr;
    return window;
}

}  // namespace

WindowFactory platformWindowFactory() {
    return createX11Window;
}

}  // namespace gui
