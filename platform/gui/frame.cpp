#include "gui/frame.h"

#include <algorithm>

#include "gui/controls.h"

namespace gui {

CFrame::CFrame(const CRect& size, void* parentWindow, FrameOwner* owner)
    : CView(size),
      parent_(parentWindow),
      owner_(owner),
      image_(size.width(), size.height(), 0xFF000000u),
      context_(image_) {
    frame = this;
    views_.reserve(160);
}

CFrame::~CFrame() {
    popup_ = nullptr;
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) delete *it;
    if (background_ != nullptr) background_->forget();
}

bool CFrame::open() {
    if (!image_.valid()) return false;
    window_ = createWindow(parent_, size.width(), size.height());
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
    if (popup_ == view) popup_ = nullptr;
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
    if (popup_ != nullptr) {
        const CRect part = area.intersect(popup_->popupRect());
        if (!part.empty()) {
            context_.setClipRect(part);
            popup_->drawPopup(&context_);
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
            if (!a.empty()) window_->present(image_, a);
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
    return window_ && window_->trackMouse(state);
}

CView* CFrame::viewAt(const CPoint& where) const {
    for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->getViewSize().pointInside(where)) return *it;
    }
    return nullptr;
}

void CFrame::openPopup(COptionMenu* menu) {
    if (popup_ != nullptr) closePopup();
    popup_ = menu;
    if (menu != nullptr) invalidRect(menu->popupRect());
}

void CFrame::closePopup() {
    if (popup_ == nullptr) return;
    invalidRect(popup_->popupRect());
    popup_ = nullptr;
}

void CFrame::onMouseDown(const CPoint& where, int buttons) {
    if (popup_ != nullptr) {
        popup_->popupMouseDown(where, buttons);
        redraw();
        return;
    }
    CView* v = viewAt(where);
    if (v == nullptr) return;
    CPoint p = where;
    v->mouse(&context_, p, buttons);
    redraw();
}

void CFrame::onMouseUp(const CPoint& where, int buttons) {
    if (popup_ != nullptr) {
        popup_->popupMouseUp(where, buttons);
        redraw();
    }
}

void CFrame::onMouseMoved(const CPoint& where, int buttons) {
    if (popup_ != nullptr) popup_->popupMouseMoved(where, buttons);
}

void CFrame::onMouseWheel(const CPoint& where, float distance, int buttons) {
    if (popup_ != nullptr) return;
    CView* v = viewAt(where);
    if (v != nullptr && v->onWheel(&context_, where, distance, buttons)) redraw();
}

void CFrame::onKeyDown(int, int virtualKey, int) {
    if (popup_ != nullptr && virtualKey == kVirtualKeyEscape) {
        closePopup();
        redraw();
    }
}

void CFrame::onExpose(const CRect& area) {
    if (window_) window_->present(image_, area.intersect({0, 0, size.width(), size.height()}));
}

}  // namespace gui
