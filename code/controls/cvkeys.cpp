#include "controls/cvkeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "controls/cdrumnameedit.h"
#include "gui/frame.h"

namespace drubel {

namespace {

// Key pictures by state: not selected but sounding, selected, selected and sounding, selected
// in solo mode, the same sounding. White keys have the odd ids, black keys the even ones.
constexpr int kWhiteIds[5] = {139, 137, 141, 143, 145};
constexpr int kPictureInset = 14;  // the pictures leave the key's left part to the panel
constexpr gui::CColor kWhiteKeyShadow{64, 64, 64, 255};
constexpr gui::CColor kBlackKeyShadow{0, 0, 0, 255};

bool isBlack(int i) {
    const int n = i % 12;
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

}  // namespace

CVKeys::CVKeys(const gui::CRect& size, PanelListener* listener, int tag, int keyCount,
               gui::CBitmap* background)
    : CControl(size, listener, tag),
      panel(listener),
      keyCount(std::clamp(keyCount, 1, kMaxKeys)),
      backOffset(size.left, size.top),
      background(background) {
    if (background != nullptr) background->remember();
    const int h = size.height();
    for (int i = 0; i < this->keyCount; ++i) {
        std::snprintf(names[i], kNameSize, "Drum Sound %d", i + 1);
        black[i] = isBlack(i);
        keyRects[i] = {0, h - kKeyHeight * (i + 1), size.width() - (black[i] ? 11 : 0),
                       h - 1 - kKeyHeight * i};
    }
    for (int s = 0; s < 5; ++s) {
        whitePictures[s] = new gui::CBitmap(kWhiteIds[s]);
        blackPictures[s] = new gui::CBitmap(kWhiteIds[s] + 1);
    }
}

CVKeys::~CVKeys() {
    for (int s = 0; s < 5; ++s) {
        if (whitePictures[s] != nullptr) whitePictures[s]->forget();
        if (blackPictures[s] != nullptr) blackPictures[s]->forget();
    }
    if (background != nullptr) background->forget();
}

bool CVKeys::picturesLoaded() const {
    if (background == nullptr || !background->isLoaded()) return false;
    for (int s = 0; s < 5; ++s) {
        if (!whitePictures[s]->isLoaded() || !blackPictures[s]->isLoaded()) return false;
    }
    return true;
}

void CVKeys::getName(int index, char* text) const {
    if (index < 0 || index >= keyCount) return;
    std::memcpy(text, names[index], kNameSize);
}

void CVKeys::setName(int index, const char* text) {
    if (index < 0 || index >= keyCount || text == nullptr) return;
    std::strncpy(names[index], text, kNameSize - 1);
    names[index][kNameSize - 1] = 0;
    setDirty();
}

void CVKeys::setNameChar(int index, int position, unsigned char c) {
    if (index < 0 || index >= keyCount || position < 0 || position >= kNameSize - 1) return;
    if (names[index][position] == static_cast<char>(c)) return;
    names[index][position] = static_cast<char>(c);
    setDirty();
}

void CVKeys::setSolo(bool state) {
    soloMode = state;
    setDirty();
}

void CVKeys::setActive(int index, bool state) {
    if (index < 0 || index >= keyCount || active[index] == state) return;
    active[index] = state;
    setDirty();
}

int CVKeys::selectedKey() const {
    return static_cast<int>(static_cast<float>(keyCount - 1) * value + 0.1f);
}

void CVKeys::draw(gui::CDrawContext* context) {
    if (!picturesLoaded()) {
        setDirty(false);
        return;
    }
    context->drawBitmap(*background, size, backOffset);
    const int selected = selectedKey();
    context->setFont(gui::kNormalFontSmaller);
    for (int i = 0; i < keyCount; ++i) {
        gui::CRect key = keyRects[i];
        key.offset(size.left, size.top);
        int state = -1;
        if (i == selected) state = soloMode ? 3 : 1;
        if (active[i]) ++state;
        if (state >= 0) {
            gui::CBitmap* picture = black[i] ? blackPictures[state] : whitePictures[state];
            context->drawBitmap(
                *picture, {key.left + kPictureInset, key.top, key.right, key.top + kKeyHeight});
        }
        const gui::CRect text{key.left + 18, key.top - 1, key.right - 13, key.bottom - 1};
        context->setFontColor(black[i] ? kBlackKeyShadow : kWhiteKeyShadow);
        context->drawString(names[i], text, gui::kLeftText);
        gui::CRect lit = text;
        lit.offset(1, 1);
        context->setFontColor(gui::kWhiteCColor);
        context->drawString(names[i], lit, gui::kLeftText);
    }
    setDirty(false);
}

void CVKeys::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    if (frame == nullptr || !(buttons & gui::kLButton)) return;
    const gui::CPoint p{where.x - size.left, where.y - size.top};
    frame->beginEdit(tag);
    panel->gestureBegin(tag);
    for (int i = 0; i < keyCount; ++i) {
        const gui::CRect& key = keyRects[i];
        if (!key.pointInsideClosed(p)) continue;
        lastKey = i;
        const float v = static_cast<float>(i) / static_cast<float>(keyCount - 1);
        if (v != value) {
            value = v;
            if (isDirty()) report(context);
        }
        if (buttons & gui::kAlt) {
            const gui::CRect cell{size.left + key.left + 19, size.top + key.top + 1,
                                  size.left + key.right - 12, size.top + key.bottom + 1};
            if (CDrumNameEdit* field = panel->beginRename(i, cell)) {
                gui::CPoint at = where;
                field->mouse(context, at, buttons);
                field->setMouseEnabled(false);
            }
        } else if (!(buttons & gui::kShift)) {
            const int velocity = (127 * p.x / key.width()) % 128;
            const auto note = static_cast<unsigned char>(36 + i);
            panel->playMidi(0x90, note, static_cast<unsigned char>(velocity));
            gui::MouseState m;
            while (frame->trackMouse(m) && (m.buttons & gui::kButtonMask)) frame->doIdleStuff();
            panel->playMidi(0x80, note, static_cast<unsigned char>(velocity));
        }
        break;
    }
    frame->endEdit(tag);
    panel->gestureEnd(tag);
}

}  // namespace drubel
