// The kit's stock controls: the filmstrip knob, the parameter display and its text field, the
// popup menu (drawn inside the panel, no window of its own) and the splash screen.
#pragma once

#include <string>
#include <vector>

#include "gui/bitmap.h"
#include "gui/view.h"

namespace gui {

// Styles of displays and menus.
enum CStyle : int {
    kShadowText = 1 << 0,
    kNoDrawStyle = 1 << 1,
    kNoTextStyle = 1 << 2,
    kPopupStyle = 1 << 3,
    kCheckStyle = 1 << 4,
    kMultipleCheckStyle = 1 << 5,
};

// A knob: vertical linear drag, 200 pixels for the full range, Shift ten times finer,
// Ctrl+click back to the default, the wheel 1/100 per notch; every drag, click and notch is
// one edit bracketed through the frame.
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, int tag) : CControl(size, listener, tag) {}
    void mouse(CDrawContext* context, CPoint& where, int buttons) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance, int buttons) override;
};

// A knob drawn as one frame of a vertical filmstrip.
class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int tag, int subPixmaps,
              int heightOfOneImage, CBitmap* bitmap);
    ~CAnimKnob() override;
    void draw(CDrawContext* context) override;
    int frameIndex() const;

protected:
    CBitmap* bitmap;
    int subPixmaps;
    int heightOfOneImage;
};

using StringConvert = void (*)(float value, char* text);

class CParamDisplay : public CControl {
public:
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int style = 0);
    ~CParamDisplay() override;
    void draw(CDrawContext* context) override;

    void setFont(CFont f) { font = f; }
    void setFontColor(const CColor& c) { fontColor = c; }
    void setShadowColor(const CColor& c) { shadowColor = c; }
    void setHoriAlign(CHoriTxtAlign a) { horiAlign = a; }
    void setStyle(int s) { style = s; }
    int getStyle() const { return style; }
    void setBackOffset(const CPoint& p) { backOffset = p; }
    void setStringConvert(StringConvert convert) { stringConvert = convert; }
    void setListener(CControlListener* l) { listener = l; }
    void setTag(int t) { tag = t; }

protected:
    void drawBack(CDrawContext* context);
    void drawText(CDrawContext* context, const char* text);
    CBitmap* background;
    CPoint backOffset;
    int style;
    CFont font = kNormalFont;
    CColor fontColor = kWhiteCColor;
    CColor shadowColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    StringConvert stringConvert = nullptr;
};

// A line of text that the user can type into: a click gives it the frame's focus and puts the
// caret under the mouse; Return or the loss of the focus ends the entry and reports the text,
// Escape puts the old text back and ends it without a report. Texts are Latin-1 bytes.
class CTextEdit : public CParamDisplay {
public:
    CTextEdit(const CRect& size, CControlListener* listener, int tag, const char* text = "",
              CBitmap* background = nullptr, int style = 0);
    void setText(const char* text);
    void getText(char* text) const;  // at most 255 characters and the zero
    const std::string& text() const { return text_; }
    void setMaxLength(size_t n) { maxLength_ = n; }
    bool isEditing() const { return editing_; }
    size_t caret() const { return caret_; }
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, int buttons) override;
    bool onKey(int character, int virtualKey, int modifiers) override;
    void takeFocus() override;
    void looseFocus() override;

protected:
    std::string text_;

private:
    size_t caretAt(int x) const;
    std::string before_;
    size_t caret_ = 0;
    size_t maxLength_ = 255;
    bool editing_ = false;
    bool cancelled_ = false;
};

// A menu of text entries, separators and submenus (a text entry is never a separator,
// whatever its text). Clicking it opens its entries over the
// panel (upward when they do not fit below); the choice sets the current entry and reports.
class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, CControlListener* listener, int tag,
                CBitmap* background = nullptr, int style = 0);
    ~COptionMenu() override;

    bool addEntry(const char* text);
    bool addSeparator();
    bool addEntry(COptionMenu* submenu, const char* title);  // the menu holds a reference
    bool setEntry(int index, const char* text);
    void removeAllEntry();
    int getNbEntries() const { return static_cast<int>(entries.size()); }
    const char* getEntry(int index) const;
    bool isSeparator(int index) const;
    bool checkEntry(int index, bool state);
    bool isChecked(int index) const;
    // The current entry, separators counted or not.
    int getCurrent(bool countSeparators = true) const;
    bool setCurrent(int index, bool countSeparators = true);
    COptionMenu* getSubMenu(int index) const;
    void remember() { ++references; }
    void forget();

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, int buttons) override;
    // Opens the popup now, as a click on the menu does (after asking the listener to bring
    // the entries up to date).
    void openPopup();

    // The open popup, driven by the frame.
    const CRect& popupRect() const { return popup; }
    void drawPopup(CDrawContext* context);
    void popupMouseDown(const CPoint& where, int buttons);
    void popupMouseUp(const CPoint& where, int buttons);
    void popupMouseMoved(const CPoint& where, int buttons);
    int entryAt(const CPoint& where) const;
    CRect entryRect(int index) const;

private:
    struct Entry {
        std::string text;
        COptionMenu* submenu = nullptr;
        bool checked = false;
        bool separator = false;
    };
    void place(const CRect* besideRow);
    void choose(int index);
    void openSubmenu(int index);
    std::vector<Entry> entries;
    int current = -1;
    int references = 1;
    CRect popup;
    std::vector<CRect> rows;
    int hover = -1;
    bool pressSeen = false;  // the press that opened the popup has been released
};

// A picture that shows one frame of a vertical filmstrip for its value (0 the first frame,
// 1 the last).
class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int tag, int subPixmaps,
                 int heightOfOneImage, CBitmap* bitmap, const CPoint& offset);
    ~CMovieBitmap() override;
    void draw(CDrawContext* context) override;
    int frameIndex() const;

protected:
    CBitmap* bitmap;
    int subPixmaps;
    int heightOfOneImage;
    CPoint offset;
};

// A view that shows a picture in a display rectangle after a click on its hot spot, and hides
// it again on the next click.
class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int tag, CBitmap* bitmap,
                  const CRect& display, const CPoint& offset);
    ~CSplashScreen() override;
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, int buttons) override;
    const CRect& hotSpot() const { return keepSize; }

protected:
    CBitmap* bitmap;
    CRect display;
    CPoint offset;
    CRect keepSize;
};

}  // namespace gui
