// A window without a display, for tests and benchmarks: it keeps what was presented in a
// screen image of its own and plays a scripted mouse.
#pragma once

#include <deque>

#include "gui/window.h"

namespace gui {

class OffscreenWindow : public Window {
public:
    OffscreenWindow(int width, int height) : screen_(width, height, 0xFF000000u) {}

    // The window that the next createWindow makes, and the factory that makes it.
    static OffscreenWindow* last();
    static std::unique_ptr<Window> create(void* parent, int width, int height);
    // While set, the factory fails, as a platform without a display does.
    static void failNext(bool fail);

    void present(const Image& image, const CRect& area) override;
    bool pumpEvents(WindowEvents& sink) override;
    bool trackMouse(MouseState& state) override;
    bool mousePosition(CPoint& where) override;

    // Scripted input: a press, the states a modal loop then reads, and what follows them as
    // events (pumped at once).
    void press(WindowEvents& sink, const CPoint& where, int buttons,
               std::deque<MouseState> then = {});
    void setPointer(const CPoint& where) { pointer_ = where; }
    const Image& screen() const { return screen_; }
    int presents() const { return presents_; }
    long presentedPixels() const { return presentedPixels_; }
    void lose() { gone_ = true; }
    // The window goes away after the modal loop has read `states` more states.
    void loseAfter(int states) { loseAfter_ = states; }

private:
    Image screen_;
    std::deque<MouseState> script_;
    CPoint pointer_{-1, -1};
    int presents_ = 0;
    long presentedPixels_ = 0;
    bool gone_ = false;
    int loseAfter_ = -1;
    int lastButtons_ = 0;
};

}  // namespace gui
