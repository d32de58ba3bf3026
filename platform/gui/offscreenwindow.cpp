#include "gui/offscreenwindow.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace gui {

namespace {
std::atomic<OffscreenWindow*> lastWindow{nullptr};
std::atomic<bool> failing{false};
}  // namespace

OffscreenWindow* OffscreenWindow::last() {
    return lastWindow.load();
}

void OffscreenWindow::failNext(bool fail) {
    failing.store(fail);
}

std::unique_ptr<Window> OffscreenWindow::create(void*, int width, int height) {
    if (failing.load()) return nullptr;
    auto window = std::make_unique<OffscreenWindow>(width, height);
    if (!window->screen_.valid()) return nullptr;
    lastWindow.store(window.get());
    return window;
}

void OffscreenWindow::present(const Image& image, const CRect& area) {
    const CRect r = area.intersect({0, 0, std::min(image.width(), screen_.width()),
                                    std::min(image.height(), screen_.height())});
    if (r.empty()) return;
    for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(screen_.row(y) + r.left, image.row(y) + r.left, r.width() * sizeof(uint32_t));
    }
    ++presents_;
    presentedPixels_ += static_cast<long>(r.width()) * r.height();
}

bool OffscreenWindow::pumpEvents(WindowEvents& sink) {
    while (!script_.empty() && !gone_) {
        const MouseState m = script_.front();
        script_.pop_front();
        pointer_ = m.where;
        if ((m.buttons & kButtonMask) && !(lastButtons_ & kButtonMask)) {
            lastButtons_ = m.buttons;
            sink.onMouseDown(m.where, m.buttons);
        } else if (!(m.buttons & kButtonMask) && (lastButtons_ & kButtonMask)) {
            lastButtons_ = m.buttons;
            sink.onMouseUp(m.where, m.buttons);
        } else {
            lastButtons_ = m.buttons;
            sink.onMouseMoved(m.where, m.buttons);
        }
    }
    return !gone_;
}

bool OffscreenWindow::trackMouse(MouseState& state) {
    if (loseAfter_ >= 0 && loseAfter_-- == 0) gone_ = true;
    if (gone_) return false;
    if (script_.empty()) {
        // The script ends with the button up, as every real gesture does.
        state = {pointer_, 0};
        lastButtons_ = 0;
        return true;
    }
    state = script_.front();
    script_.pop_front();
    pointer_ = state.where;
    lastButtons_ = state.buttons;
    return true;
}

bool OffscreenWindow::mousePosition(CPoint& where) {
    where = pointer_;
    return pointer_.x >= 0;
}

void OffscreenWindow::press(WindowEvents& sink, const CPoint& where, int buttons,
                            std::deque<MouseState> then) {
    script_ = std::move(then);
    pointer_ = where;
    lastButtons_ = buttons;
    sink.onMouseDown(where, buttons);
    pumpEvents(sink);
}

}  // namespace gui
