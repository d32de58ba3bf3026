#include "gui/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gui/frame.h"

namespace gui {

namespace {

constexpr float kKnobPixels = 200.0f;  // pixels of drag for the full range
constexpr float kFineFactor = 10.0f;   // Shift
constexpr float kWheelStep = 0.01f;    // per notch
constexpr int kRowHeight = 14;
constexpr int kSeparatorHeight = 7;
constexpr int kSingleColumnLimit = 300;  // taller menus split into columns at their separators
constexpr CColor kMenuBack{24, 27, 30, 248};
constexpr CColor kMenuEdge{120, 126, 130, 255};
constexpr CColor kMenuText{225, 228, 230, 255};
constexpr CColor kMenuHover{214, 120, 40, 255};

void retain(CBitmap* b) {
    if (b != nullptr) b->remember();
}
void release(CBitmap* b) {
    if (b != nullptr) b->forget();
}

// The filmstrip frame that shows a value of the range: the nearest of `frames`.
int filmstripFrame(float value, float vmin, float vmax, int frames) {
    const float range = vmax - vmin;
    const float x = range > 0.0f ? (value - vmin) / range : 0.0f;
    return std::clamp(static_cast<int>(x * (frames - 1) + 0.5f), 0, frames - 1);
}

}  // namespace

// ---- knob

void CKnob::mouse(CDrawContext* context, CPoint& where, int buttons) {
    if (!(buttons & kLButton) || frame == nullptr) return;
    if (buttons & kControl) {
        frame->beginEdit(tag);
        value = defaultValue;
        bounds();
        report(context);
        setDirty();
        frame->endEdit(tag);
        return;
    }
    frame->beginEdit(tag);
    double v = value;
    int lastY = where.y;
    MouseState m;
    while (frame->trackMouse(m) && (m.buttons & kLButton)) {
        if (m.where.y != lastY) {
            const double range = static_cast<double>(vmax) - vmin;
            const double pixels = (m.buttons & kShift) ? kKnobPixels * kFineFactor : kKnobPixels;
            v = std::clamp(v + (lastY - m.where.y) * range / pixels, double{vmin}, double{vmax});
            lastY = m.where.y;
            if (static_cast<float>(v) != value) {
                value = static_cast<float>(v);
                report(context);
            }
        }
        frame->doIdleStuff();
    }
    frame->endEdit(tag);
}

bool CKnob::onWheel(CDrawContext* context, const CPoint&, float distance, int buttons) {
    if (frame == nullptr || distance == 0.0f) return false;
    const float step = (buttons & kShift) ? kWheelStep / kFineFactor : kWheelStep;
    frame->beginEdit(tag);
    value += distance * step * (vmax - vmin);
    bounds();
    report(context);
    frame->endEdit(tag);
    return true;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int tag, int subPixmaps,
                     int heightOfOneImage, CBitmap* bitmap)
    : CKnob(size, listener, tag),
      bitmap(bitmap),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage) {
    retain(bitmap);
}

CAnimKnob::~CAnimKnob() {
    release(bitmap);
}

int CAnimKnob::frameIndex() const {
    return filmstripFrame(value, vmin, vmax, subPixmaps);
}

void CAnimKnob::draw(CDrawContext* context) {
    if (bitmap != nullptr) {
        context->drawBitmap(*bitmap, size, {0, frameIndex() * heightOfOneImage});
    }
    setDirty(false);
}

// ---- parameter display

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int style)
    : CControl(size, nullptr, -1), background(background), style(style) {
    retain(background);
}

CParamDisplay::~CParamDisplay() {
    release(background);
}

void CParamDisplay::drawBack(CDrawContext* context) {
    if (background != nullptr) context->drawBitmap(*background, size, backOffset);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text) {
    if (style & (kNoTextStyle | kNoDrawStyle)) return;
    context->setFont(font);
    if (style & kShadowText) {
        CRect shadow = size;
        shadow.offset(1, 1);
        context->setFontColor(shadowColor);
        context->drawString(text, shadow, horiAlign);
    }
    context->setFontColor(fontColor);
    context->drawString(text, size, horiAlign);
}

void CParamDisplay::draw(CDrawContext* context) {
    drawBack(context);
    char text[256];
    if (stringConvert != nullptr) {
        text[0] = 0;
        stringConvert(value, text);
    } else {
        std::snprintf(text, sizeof text, "%.2f", value);
    }
    drawText(context, text);
    setDirty(false);
}

// ---- text field

CTextEdit::CTextEdit(const CRect& size, CControlListener* l, int tag, const char* text,
                     CBitmap* background, int style)
    : CParamDisplay(size, background, style) {
    listener = l;
    this->tag = tag;
    setText(text);
}

void CTextEdit::setText(const char* text) {
    if (text == nullptr) text = "";
    if (text_ == text) return;  // the hover hint sets the same text on every idle
    std::string fresh(text);
    if (fresh.size() > 255) fresh.resize(255);
    if (fresh != text_) {
        text_ = std::move(fresh);
        caret_ = std::min(caret_, text_.size());
        setDirty();
    }
}

void CTextEdit::getText(char* text) const {
    std::memcpy(text, text_.c_str(), text_.size() + 1);
}

namespace {
constexpr CColor kEditBack{14, 16, 18, 255};
constexpr CColor kEditEdge{214, 120, 40, 255};
constexpr int kEditPadding = 2;
}  // namespace

void CTextEdit::draw(CDrawContext* context) {
    if (editing_) {
        // While typing the field draws itself whatever its style: a dark cell, the text and
        // the caret.
        context->setFillColor(kEditBack);
        context->fillRect(size);
        context->setFrameColor(kEditEdge);
        context->drawRect(size);
        CRect inner = size;
        inner.left += kEditPadding;
        context->setFont(font);
        context->setFontColor(fontColor);
        context->drawString(text_.c_str(), inner, kLeftText);
        const std::string head = text_.substr(0, caret_);
        const int x = inner.left + context->getStringWidth(head.c_str());
        context->setFrameColor(kWhiteCColor);
        context->moveTo({x, size.top + 2});
        context->lineTo({x, size.bottom - 3});
    } else if (!(style & kNoDrawStyle)) {
        drawBack(context);
        drawText(context, text_.c_str());
    }
    setDirty(false);
}

size_t CTextEdit::caretAt(int x) const {
    const FontFace& face = FontFace::get(font);
    const int start = size.left + kEditPadding;
    std::string head;
    for (size_t i = 0; i < text_.size(); ++i) {
        const int before = face.textWidth(head.c_str());
        head.push_back(text_[i]);
        const int after = face.textWidth(head.c_str());
        if (x < start + (before + after) / 2) return i;
    }
    return text_.size();
}

void CTextEdit::mouse(CDrawContext*, CPoint& where, int buttons) {
    if (!(buttons & kLButton) || frame == nullptr) return;
    const size_t at = caretAt(where.x);
    frame->setFocusView(this);
    caret_ = at;
    setDirty();
}

void CTextEdit::takeFocus() {
    editing_ = true;
    cancelled_ = false;
    before_ = text_;
    caret_ = text_.size();
    setDirty();
}

void CTextEdit::looseFocus() {
    if (!editing_) return;
    editing_ = false;
    setDirty();
    if (frame != nullptr) frame->invalidRect(size);
    if (!cancelled_) report(frame != nullptr ? frame->context() : nullptr);
}

bool CTextEdit::onKey(int character, int virtualKey, int) {
    if (!editing_) return false;
    switch (virtualKey) {
        case kVirtualKeyReturn:
            if (frame != nullptr) frame->setFocusView(nullptr);
            return true;
        case kVirtualKeyEscape:
            text_ = before_;
            cancelled_ = true;
            if (frame != nullptr) frame->setFocusView(nullptr);
            return true;
        case kVirtualKeyBack:
            if (caret_ > 0) text_.erase(--caret_, 1);
            break;
        case kVirtualKeyDelete:
            if (caret_ < text_.size()) text_.erase(caret_, 1);
            break;
        case kVirtualKeyLeft:
            if (caret_ > 0) --caret_;
            break;
        case kVirtualKeyRight:
            if (caret_ < text_.size()) ++caret_;
            break;
        case kVirtualKeyHome:
            caret_ = 0;
            break;
        case kVirtualKeyEnd:
            caret_ = text_.size();
            break;
        default:
            // Latin-1 characters only: no control codes.
            if (character < 32 || character > 255 || character == 127 ||
                (character >= 128 && character < 160)) {
                return false;
            }
            if (text_.size() >= maxLength_) return true;
            text_.insert(caret_++, 1, static_cast<char>(character));
            break;
    }
    setDirty();
    return true;
}

// ---- option menu

COptionMenu::COptionMenu(const CRect& size, CControlListener* l, int tag, CBitmap* background,
                         int style)
    : CParamDisplay(size, background, style) {
    listener = l;
    this->tag = tag;
}

COptionMenu::~COptionMenu() {
    removeAllEntry();
}

void COptionMenu::forget() {
    if (--references <= 0) delete this;
}

bool COptionMenu::addEntry(const char* text) {
    entries.push_back({text != nullptr ? text : "", nullptr, false, false});
    return true;
}

bool COptionMenu::addSeparator() {
    entries.push_back({"-", nullptr, false, true});
    return true;
}

bool COptionMenu::addEntry(COptionMenu* submenu, const char* title) {
    if (submenu == nullptr) return false;
    submenu->remember();
    entries.push_back({title != nullptr ? title : "", submenu, false, false});
    return true;
}

bool COptionMenu::setEntry(int index, const char* text) {
    if (index < 0 || index >= getNbEntries() || entries[index].separator) return false;
    entries[index].text = text != nullptr ? text : "";
    return true;
}

void COptionMenu::removeAllEntry() {
    for (Entry& e : entries) {
        if (e.submenu != nullptr) e.submenu->forget();
    }
    entries.clear();
    current = -1;
}

const char* COptionMenu::getEntry(int index) const {
    return index >= 0 && index < getNbEntries() ? entries[index].text.c_str() : nullptr;
}

bool COptionMenu::isSeparator(int index) const {
    return index >= 0 && index < getNbEntries() && entries[index].separator;
}

COptionMenu* COptionMenu::getSubMenu(int index) const {
    return index >= 0 && index < getNbEntries() ? entries[index].submenu : nullptr;
}

bool COptionMenu::checkEntry(int index, bool state) {
    if (index < 0 || index >= getNbEntries() || isSeparator(index)) return false;
    entries[index].checked = state;
    return true;
}

bool COptionMenu::isChecked(int index) const {
    return index >= 0 && index < getNbEntries() && entries[index].checked;
}

int COptionMenu::getCurrent(bool countSeparators) const {
    if (countSeparators || current < 0) return current;
    int n = 0;
    for (int i = 0; i < current; ++i) n += isSeparator(i) ? 0 : 1;
    return n;
}

bool COptionMenu::setCurrent(int index, bool countSeparators) {
    if (index < 0) return false;
    int at = index;
    if (!countSeparators) {
        at = -1;
        for (int i = 0, n = 0; i < getNbEntries(); ++i) {
            if (isSeparator(i)) continue;
            if (n++ == index) {
                at = i;
                break;
            }
        }
    }
    if (at < 0 || at >= getNbEntries() || isSeparator(at)) return false;
    if (at != current) setDirty();
    current = at;
    if (style & kCheckStyle) {
        for (int i = 0; i < getNbEntries(); ++i) entries[i].checked = i == at;
    }
    return true;
}

void COptionMenu::draw(CDrawContext* context) {
    drawBack(context);
    if (!(style & kNoTextStyle)) {
        const char* text = getEntry(current);
        drawText(context, text != nullptr ? text : "");
    }
    setDirty(false);
}

// Rows are laid out top to bottom; a menu too tall for one column gets a column per group of
// entries between separators.
void COptionMenu::place(const CRect* besideRow) {
    int total = 0;
    for (int i = 0; i < getNbEntries(); ++i)
        total += isSeparator(i) ? kSeparatorHeight : kRowHeight;
    const bool columns = total > kSingleColumnLimit;
    const FontFace& face = FontFace::get(font);
    struct Column {
        int first, last, width, height;
    };
    std::vector<Column> cols;
    cols.push_back({0, 0, 0, 0});
    for (int i = 0; i < getNbEntries(); ++i) {
        if (columns && isSeparator(i)) {
            cols.push_back({i + 1, i + 1, 0, 0});
            continue;
        }
        Column& c = cols.back();
        c.last = i + 1;
        c.height += isSeparator(i) ? kSeparatorHeight : kRowHeight;
        const int arrow = entries[i].submenu != nullptr ? 12 : 0;
        c.width = std::max(c.width, face.textWidth(entries[i].text.c_str()) + 22 + arrow);
    }
    int width = 0, height = 0;
    for (const Column& c : cols) {
        width += c.width;
        height = std::max(height, c.height);
    }
    width += 4;
    height += 4;
    const CRect panel = frame != nullptr ? frame->getViewSize() : CRect{0, 0, 769, 505};
    int left = 0;
    int top = 0;
    if (besideRow != nullptr) {
        // A submenu opens to the right of its entry, or to the left when it does not fit.
        left = besideRow->right + 1;
        if (left + width > panel.width()) left = std::max(0, besideRow->left - width - 1);
        top = std::clamp(besideRow->top - 2, 0, std::max(0, panel.height() - height));
    } else {
        left = std::clamp(size.left, 0, std::max(0, panel.width() - width));
        top = size.bottom;
        if (top + height > panel.height()) top = std::max(0, size.top - height);
    }
    popup = {left, top, left + width, top + height};
    rows.assign(getNbEntries(), CRect{});
    int x = left + 2;
    for (const Column& c : cols) {
        int y = top + 2;
        for (int i = c.first; i < c.last; ++i) {
            const int h = isSeparator(i) ? kSeparatorHeight : kRowHeight;
            rows[i] = {x, y, x + c.width, y + h};
            y += h;
        }
        x += c.width;
    }
}

CRect COptionMenu::entryRect(int index) const {
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[index] : CRect{};
}

int COptionMenu::entryAt(const CPoint& where) const {
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i].pointInside(where)) return i;
    }
    return -1;
}

void COptionMenu::mouse(CDrawContext*, CPoint&, int buttons) {
    if (!(buttons & kLButton)) return;
    openPopup();
}

void COptionMenu::openPopup() {
    if (frame == nullptr) return;
    if (listener != nullptr) listener->menuWillOpen(this);
    if (entries.empty()) return;
    place(nullptr);
    hover = -1;
    pressSeen = false;
    frame->openPopup(this);
}

void COptionMenu::openSubmenu(int index) {
    COptionMenu* sub = getSubMenu(index);
    if (sub == nullptr || frame == nullptr) return;
    const auto& open = frame->popups();
    if (std::find(open.begin(), open.end(), sub) != open.end()) return;
    sub->attached(frame);
    if (sub->listener != nullptr) sub->listener->menuWillOpen(sub);
    sub->place(&rows[index]);
    sub->hover = -1;
    sub->pressSeen = true;
    frame->openSubPopup(this, sub);
}

void COptionMenu::drawPopup(CDrawContext* context) {
    context->setFillColor(kMenuBack);
    context->fillRect(popup);
    context->setFrameColor(kMenuEdge);
    context->drawRect(popup);
    context->setFont(font);
    for (int i = 0; i < getNbEntries(); ++i) {
        const CRect r = rows[i];
        if (r.empty()) continue;
        if (isSeparator(i)) {
            context->setFillColor({80, 86, 90, 255});
            context->fillRect({r.left + 4, r.top + 3, r.right - 4, r.top + 4});
            continue;
        }
        // The entry whose submenu is open stays lit while the mouse is in the submenu.
        bool lit = i == hover;
        if (entries[i].submenu != nullptr && frame != nullptr) {
            const auto& open = frame->popups();
            lit = lit || std::find(open.begin(), open.end(), entries[i].submenu) != open.end();
        }
        if (lit) {
            context->setFillColor(kMenuHover);
            context->fillRect(r);
        }
        if (entries[i].checked) {
            context->setFillColor(lit ? kMenuBack : kMenuHover);
            context->fillRect({r.left + 5, r.top + 5, r.left + 9, r.top + 9});
        }
        context->setFontColor(lit ? CColor{16, 16, 16, 255} : kMenuText);
        CRect text = r;
        text.left += 13;
        context->drawString(entries[i].text.c_str(), text, kLeftText);
        if (entries[i].submenu != nullptr) {
            // A small arrow says that the entry opens a submenu.
            context->setFrameColor(lit ? CColor{16, 16, 16, 255} : kMenuText);
            const int x = r.right - 8;
            const int y = (r.top + r.bottom) / 2;
            for (int k = 0; k < 4; ++k) {
                context->moveTo({x + k, y - 3 + k});
                context->lineTo({x + k, y + 3 - k});
            }
        }
    }
}

void COptionMenu::choose(int index) {
    if (getSubMenu(index) != nullptr) {
        openSubmenu(index);
        return;
    }
    frame->closePopup();
    if (index < 0 || isSeparator(index)) return;
    if (style & kMultipleCheckStyle) entries[index].checked = !entries[index].checked;
    setCurrent(index);
    setDirty();
    frame->beginEdit(tag);
    report(frame->context());
    frame->endEdit(tag);
}

void COptionMenu::popupMouseDown(const CPoint& where, int buttons) {
    if (!(buttons & kLButton)) return;
    const int i = entryAt(where);
    if (i >= 0 && !isSeparator(i)) choose(i);
}

void COptionMenu::popupMouseUp(const CPoint& where, int) {
    if (pressSeen) return;
    pressSeen = true;
    // Pressed on the menu, dragged onto an entry and released there: that entry.
    const int i = entryAt(where);
    if (i >= 0 && !isSeparator(i)) choose(i);
}

void COptionMenu::popupMouseMoved(const CPoint& where, int) {
    const int i = entryAt(where);
    if (i != hover) {
        hover = i;
        frame->invalidRect(popup);
        // Resting on an entry opens its submenu and closes any other one.
        if (getSubMenu(i) != nullptr) {
            openSubmenu(i);
        } else if (i >= 0) {
            const auto& open = frame->popups();
            auto it = std::find(open.begin(), open.end(), this);
            if (it != open.end() && it + 1 != open.end()) {
                frame->openSubPopup(this, nullptr);
            }
        }
    }
}

// ---- movie bitmap

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int tag, int subPixmaps,
                           int heightOfOneImage, CBitmap* bitmap, const CPoint& offset)
    : CControl(size, listener, tag),
      bitmap(bitmap),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage),
      offset(offset) {
    retain(bitmap);
}

CMovieBitmap::~CMovieBitmap() {
    release(bitmap);
}

int CMovieBitmap::frameIndex() const {
    return filmstripFrame(value, vmin, vmax, subPixmaps);
}

void CMovieBitmap::draw(CDrawContext* context) {
    if (bitmap != nullptr) {
        context->drawBitmap(*bitmap, size, {offset.x, offset.y + frameIndex() * heightOfOneImage});
    }
    setDirty(false);
}

// ---- splash screen

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int tag,
                             CBitmap* bitmap, const CRect& display, const CPoint& offset)
    : CControl(size, listener, tag),
      bitmap(bitmap),
      display(display),
      offset(offset),
      keepSize(size) {
    retain(bitmap);
}

CSplashScreen::~CSplashScreen() {
    release(bitmap);
}

void CSplashScreen::draw(CDrawContext* context) {
    if (value != 0.0f && bitmap != nullptr) context->drawBitmap(*bitmap, display, offset);
    setDirty(false);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, int buttons) {
    if (!(buttons & kLButton)) return;
    value = value == 0.0f ? 1.0f : 0.0f;
    if (frame != nullptr) frame->invalidRect(size.unite(display));
    size = value != 0.0f ? display : keepSize;
    setDirty();
    report(context);
}

}  // namespace gui
