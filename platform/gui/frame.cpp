#include "gui/frame.h"

#include <algorithm>

#include "gui/controls.h"

namespace gui {

namespace {

int zoomed(int v, int zoom) {
    return (v * zoom + 99) / 100;
}

}  // namespace

CFrame::CFrame(const CRect& size, void* parentWindow, FrameOwner* owner, int zoom)
    : CView(size),
      parent_(parentWindow),
      owner_(owner),
      zoom_(zoom == 150 || zoom == 200 ? zoom : 100),
      image_(zoomed(size.width(), zoom_), zoomed(size.height(), zoom_), 0xFF000000u),
      context_(image_, zoom_) {
    frame = this;
    views_.reserve(160);
}

CFrame::~CFrame() {
    popups_.clear();
    focus_ = nullptr;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) delete *it;
    if (background_ != nullptr) background_->forget();
}

bool CFrame::open() {
    if (!image_.valid()) return false;
    window_ = createWindow(parent_, image_.width(), image_.height());
    if (!window_) return false;
    invalidRect({0, 0, size.width(), size.height()});
    return true;
}

void CFrame::setBackground(CBitmap* bitmap) {
    if (bitmap != nullptr) bitmap->remember();
    if (background_ != nullptr) background_->forget();
    background_ = bitmap;
    invalidRect({0, 0, size.width(), size.height()});
}

void CFrame::addView(CView* view) {
    if (view == nullptr) return;
    view->attached(this);
    views_.push_back(view);
    view->setDirty(true);
}

void CFrame::removeView(CView* view, bool keep) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end()) return;
    views_.erase(it);
    invalidRect(view->getViewSize());
    if (!popups_.empty() && popups_.front() == view) popups_.clear();
    if (focus_ == view) focus_ = nullptr;
    if (!keep) delete view;
}

void CFrame::beginEdit(int tag) {
    if (owner_ != nullptr) owner_->frameBeginEdit(tag);
}

void CFrame::endEdit(int tag) {
    if (owner_ != nullptr) owner_->frameEndEdit(tag);
}

void CFrame::invalidRect(const CRect& area) {
    const CRect r = area.intersect({0, 0, size.width(), size.height()});
    if (!r.empty()) invalid_.push_back(r);
}

void CFrame::drawArea(const CRect& area) {
    context_.setClipRect(area);
    if (background_ != nullptr) {
        context_.drawBitmap(*background_, area, {area.left, area.top});
    } else {
        context_.setFillColor(kBlackCColor);
        context_.fillRect(area);
    }
    for (CView* v : views_) {
        const CRect part = area.intersect(v->getViewSize());
        if (part.empty()) continue;
        context_.setClipRect(part);
        v->draw(&context_);
    }
    for (COptionMenu* menu : popups_) {
        const CRect part = area.intersect(menu->popupRect());
        if (!part.empty()) {
            context_.setClipRect(part);
            menu->drawPopup(&context_);
        }
    }
    context_.resetClipRect();
}

void CFrame::redraw() {
    if (!image_.valid()) return;
    for (CView* v : views_) {
        if (v->isDirty()) invalid_.push_back(v->getViewSize());
    }
    if (invalid_.empty()) return;
    // Areas inside others are drawn once.
    std::vector<CRect> areas;
    areas.swap(invalid_);
    for (size_t i = 0; i < areas.size(); ++i) {
        bool covered = false;
        for (size_t j = 0; j < areas.size() && !covered; ++j) {
            if (j == i || areas[j].empty()) continue;
            covered =
                areas[i].intersect(areas[j]) == areas[i] && (j < i || !(areas[i] == areas[j]));
        }
        if (covered) areas[i] = {};
    }
    for (const CRect& a : areas) {
        if (!a.empty()) drawArea(a);
    }
    for (CView* v : views_) v->setDirty(false);
    if (window_) {
        for (const CRect& a : areas) {
            if (!a.empty()) window_->present(image_, context_.toImage(a));
        }
    }
}

void CFrame::idle() {
    if (inIdle_) return;
    inIdle_ = true;
    if (window_ && !window_->pumpEvents(*this)) {
        // The window went away: nothing to show until the host closes the editor.
        window_.reset();
    }
    redraw();
    inIdle_ = false;
}

void CFrame::doIdleStuff() {
    // The owner's idle every fourth step: about 60 Hz at the window's track rate.
    if (owner_ != nullptr && (idleCount_++ & 3) == 0) owner_->frameIdle();
    redraw();
}

bool CFrame::trackMouse(MouseState& state) {
    if (!window_ || !window_->trackMouse(state)) return false;
    state.where = context_.fromImage(state.where);
    return true;
}

bool CFrame::mousePosition(CPoint& where) const {
    if (!window_ || !window_->mousePosition(where)) return false;
    where = context_.fromImage(where);
    return true;
}

CView* CFrame::viewAt(const CPoint& where) const {
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) return *it;
    }
    return nullptr;
}

void CFrame::openPopup(COptionMenu* menu) {
    closePopup();
    if (menu == nullptr) return;
    popups_.push_back(menu);
    invalidRect(menu->popupRect());
}

void CFrame::openSubPopup(COptionMenu* from, COptionMenu* submenu) {
    auto it = std::find(popups_.begin(), popups_.end(), from);
    if (it == popups_.end()) return;
    closePopupsBelow(static_cast<size_t>(it - popups_.begin()) + 1);
    invalidRect(from->popupRect());  // its entry shows whether a submenu is open
    if (submenu == nullptr) return;
    submenu->attached(this);
    popups_.push_back(submenu);
    invalidRect(submenu->popupRect());
}

void CFrame::closePopupsBelow(size_t keep) {
    while (popups_.size() > keep) {
        invalidRect(popups_.back()->popupRect());
        popups_.pop_back();
    }
}

void CFrame::closePopup() {
    closePopupsBelow(0);
}

// The deepest open popup under the point, -1 for none.
int CFrame::popupAt(const CPoint& where) const {
    for (int i = static_cast<int>(popups_.size()) - 1; i >= 0; --i) {
        if (popups_[i]->popupRect().pointInside(where)) return i;
    }
    return -1;
}

void CFrame::setFocusView(CView* view) {
    if (view == focus_) return;
    CView* old = focus_;
    focus_ = nullptr;
    if (old != nullptr) {
        old->looseFocus();
        if (window_ && view == nullptr) window_->releaseKeyboardFocus();
    }
    focus_ = view;
    if (view != nullptr) {
        if (window_) window_->takeKeyboardFocus();
        view->takeFocus();
    }
}

void CFrame::onMouseDown(const CPoint& windowWhere, int buttons) {
    const CPoint where = context_.fromImage(windowWhere);
    if (!popups_.empty()) {
        const int at = popupAt(where);
        if (at < 0) {
            closePopup();  // a click outside cancels
        } else {
            popups_[at]->popupMouseDown(where, buttons);
        }
        redraw();
        return;
    }
    // A click on the focused view goes to it (it moves the caret); anywhere else it ends the
    // typing first.
    CView* v = nullptr;
    if (focus_ != nullptr && focus_->getViewSize().pointInside(where)) {
        v = focus_;
    } else {
        setFocusView(nullptr);
        v = viewAt(where);
    }
    if (v == nullptr) {
        redraw();
        return;
    }
    CPoint p = where;
    v->mouse(&context_, p, buttons);
    redraw();
}

void CFrame::onMouseUp(const CPoint& windowWhere, int buttons) {
    const CPoint where = context_.fromImage(windowWhere);
    if (popups_.empty()) return;
    const int at = popupAt(where);
    popups_[at >= 0 ? at : popups_.size() - 1]->popupMouseUp(where, buttons);
    redraw();
}

void CFrame::onMouseMoved(const CPoint& windowWhere, int buttons) {
    const CPoint where = context_.fromImage(windowWhere);
    const int at = popupAt(where);
    if (at >= 0) popups_[at]->popupMouseMoved(where, buttons);
}

void CFrame::onMouseWheel(const CPoint& windowWhere, float distance, int buttons) {
    const CPoint where = context_.fromImage(windowWhere);
    if (!popups_.empty()) return;
    CView* v = viewAt(where);
    if (v != nullptr && v->onWheel(&context_, where, distance, buttons)) redraw();
}

void CFrame::onKeyDown(int character, int virtualKey, int modifiers) {
    dispatchKey(character, virtualKey, modifiers);
}

bool CFrame::dispatchKey(int character, int virtualKey, int modifiers) {
    if (!popups_.empty()) {
        if (virtualKey != kVirtualKeyEscape) return false;
        closePopup();
        redraw();
        return true;
    }
    if (focus_ == nullptr || !focus_->onKey(character, virtualKey, modifiers)) return false;
    redraw();
    return true;
}

void CFrame::onFocusLost() {
    if (focus_ != nullptr) {
        setFocusView(nullptr);
        redraw();
    }
}

void CFrame::onExpose(const CRect& area) {
    if (window_) window_->present(image_, area.intersect({0, 0, image_.width(), image_.height()}));
}

}  // namespace gui
