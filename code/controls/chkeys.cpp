#include "controls/chkeys.h"

#include <algorithm>

#include "gui/frame.h"

namespace drubel {

namespace {

// The upper row's zones of one 100-pixel octave, note by note.
constexpr int kZones[13] = {0, 9, 20, 23, 34, 43, 52, 63, 66, 77, 80, 91, 100};
// The lit white keys of one octave in the highlight picture, C to B.
constexpr int kWhiteLit[8] = {0, 15, 29, 43, 58, 72, 86, 100};
constexpr int kWhiteNotes[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kKeysLeft = 142;
constexpr int kOctaveWidth = 100;

bool isBlackNote(int n) {
    return n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
}

}  // namespace

CHKeys::CHKeys(const gui::CRect& size, PanelListener* listener, int tag, int subPixmaps,
               int heightOfOneImage, gui::CBitmap* strip, const gui::CPoint& offset,
               gui::CBitmap* highlight, const gui::CPoint& highlightOffset, gui::CBitmap* wheel)
    : CMovieBitmap(size, listener, tag, subPixmaps, heightOfOneImage, strip, offset),
      panel(listener),
      highlightBitmap(highlight),
      highlightOffset(highlightOffset),
      wheelBitmap(wheel) {
    if (highlightBitmap != nullptr) highlightBitmap->remember();
    if (wheelBitmap != nullptr) wheelBitmap->remember();
    for (int n = 0; n < 12; ++n) {
        if (isBlackNote(n)) {
            pictureRects[n] = {kZones[n], 0, kZones[n + 1], 14};
        } else {
            const int w =
                static_cast<int>(std::find(kWhiteNotes, kWhiteNotes + 7, n) - kWhiteNotes);
            pictureRects[n] = {kWhiteLit[w], 14, kWhiteLit[w + 1], 26};
        }
    }
    pictureRects[12] = {100, 14, 114, 26};
    for (int o = 0; o < 5; ++o) {
        for (int n = 0; n < 12; ++n) {
            const int i = 12 * o + n;
            const int x = kOctaveWidth * o + kKeysLeft;
            keyRects[i] = {x + kZones[n], 12, x - 1 + kZones[n + 1], 25};
            litRects[i] = pictureRects[n];
            litRects[i].offset(kOctaveWidth * o + kKeysLeft - 1, 11);
        }
    }
    keyRects[60] = {642, 12, 655, 25};
    litRects[60] = pictureRects[12];
    litRects[60].offset(541, 11);
    constexpr int kSteps[7] = {2, 2, 1, 2, 2, 2, 1};
    int x = kKeysLeft;
    int note = 0;
    for (int k = 0; k < 36; ++k) {
        const int w = k % 7;
        const int width = (w == 0 || w == 3) ? 15 : 14;
        lowerRects[k] = {x, 26, x + width - 1, 35};
        lowerNotes[k] = note;
        x += width;
        note += kSteps[w];
    }
}

CHKeys::~CHKeys() {
    if (highlightBitmap != nullptr) highlightBitmap->forget();
    if (wheelBitmap != nullptr) wheelBitmap->forget();
}

void CHKeys::open() {
    setDirty();
    if (value != 1.0f) speed = kSlideSpeed;
}

void CHKeys::close() {
    setDirty();
    if (value != 0.0f) speed = -kSlideSpeed;
}

void CHKeys::setSound(int index) {
    selectedSound = index;
    if (index >= 12) {
        open();
    } else {
        close();
    }
}

void CHKeys::setKeyLit(int key, bool state) {
    if (key < 0 || key >= kKeys) return;
    const int flag = state ? 1 : 0;
    if (lit[key] == flag) return;
    lit[key] = flag;
    keyDirty[key] = true;
    keysDirty = true;
    setDirty();
}

void CHKeys::setWheel(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    if (v != wheelValue) {
        wheelDirty = true;
        setDirty();
    }
    wheelValue = v;
    wheelFrameOffset = static_cast<int>(64.0f * v) * 10;
}

int CHKeys::keyAt(const gui::CPoint& where) const {
    const gui::CPoint p{where.x - size.left, where.y - size.top};
    for (int i = 0; i < kKeys; ++i) {
        if (keyRects[i].pointInsideClosed(p)) return i;
    }
    for (int k = 0; k < 36; ++k) {
        if (lowerRects[k].pointInsideClosed(p)) return lowerNotes[k];
    }
    return -1;
}

void CHKeys::step() {
    if (speed == 0.0f) return;
    value = std::clamp(value, 0.0f, 1.0f) + speed;
    if (value < 0.0f || value > 1.0f) {
        speed = 0.0f;
        value = std::clamp(value, 0.0f, 1.0f);
    }
    setDirty();
}

void CHKeys::draw(gui::CDrawContext* context) {
    if (value == 1.0f && speed == 0.0f) {
        drawOpen(context);
    } else {
        CMovieBitmap::draw(context);
    }
    wheelDirty = false;
    keysDirty = false;
    std::fill(keyDirty, keyDirty + kKeys, false);
    setDirty(false);
}

void CHKeys::drawOpen(gui::CDrawContext* context) {
    if (bitmap == nullptr) return;
    context->drawBitmap(*bitmap, size, {offset.x, offset.y + (subPixmaps - 1) * heightOfOneImage});
    if (wheelBitmap != nullptr) {
        gui::CRect w = wheelRect;
        w.offset(size.left, size.top);
        context->drawBitmap(*wheelBitmap, w, {0, wheelFrameOffset});
    }
    if (highlightBitmap == nullptr) return;
    for (int i = 0; i < kKeys; ++i) {
        if (lit[i] == 0) continue;
        const gui::CRect& source = pictureRects[i < 60 ? i % 12 : 12];
        gui::CRect dest = litRects[i];
        dest.offset(size.left, size.top);
        context->drawBitmap(*highlightBitmap, dest,
                            {highlightOffset.x + source.left, highlightOffset.y + source.top});
    }
}

void CHKeys::mouse(gui::CDrawContext* context, gui::CPoint& where, int buttons) {
    if (frame == nullptr || !mouseEnabled || value != 1.0f || !(buttons & gui::kLButton)) return;
    frame->beginEdit(tag);
    panel->gestureBegin(tag);
    gui::CRect wheel = wheelRect;
    wheel.offset(size.left, size.top);
    gui::MouseState m;
    if (wheel.pointInsideClosed(where)) {
        int previous = where.x;
        float v = wheelValue;
        while (frame->trackMouse(m) && (m.buttons & gui::kLButton)) {
            const float step = (m.buttons & gui::kShift) ? -0.0025f : -0.01f;
            v = std::clamp(v + static_cast<float>(previous - m.where.x) * step, 0.0f, 1.0f);
            if (m.where.x != previous) {
                setWheel(v);
                report(context);
                setDirty();
                previous = m.where.x;
            }
            frame->doIdleStuff();
        }
        // The wheel springs back to the middle.
        setWheel(0.5f);
        report(context);
        setDirty();
    } else if (selectedSound >= 12) {
        const int key = keyAt(where);
        if (key >= 0) {
            const auto status = static_cast<unsigned char>(selectedSound - 12);
            const auto note = static_cast<unsigned char>(60 + key);
            panel->playMidi(0x90 | status, note, 127);
            while (frame->trackMouse(m) && (m.buttons & gui::kButtonMask)) frame->doIdleStuff();
            panel->playMidi(0x80 | status, note, 127);
        }
    }
    frame->endEdit(tag);
    panel->gestureEnd(tag);
}

}  // namespace drubel
