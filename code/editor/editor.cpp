#include "editor/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "controls/cledonoff.h"
#include "controls/cxaknob.h"
#include "params/names.h"
#include "params/paramtext.h"
#include "params/synctables.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"
#include "shared/outofmemory.h"

namespace drubel {

namespace {

constexpr gui::CColor kLightText{255, 255, 255, 255};
constexpr gui::CColor kTextShadow{0, 32, 32, 255};
constexpr int kSyncMenuKinds[2] = {10, 11};

void centsText(float v, char* text) {
    if (v > 0.99f) v = 1.0f;
    std::snprintf(text, kParamTextSize, "%+2.2f", v * 100.0f - 50.0f);
}

void voicesText(float v, char* text) {
    std::snprintf(text, kParamTextSize, "%d", static_cast<int>(v * 63.0f) + 1);
}

void noteText(float v, char* text) {
    noteNameText(v, text);
}

float native(int index, float v) {
    return denormalizeParam(v, descriptor(paramAddress(index).descriptor));
}

// Grid cells of the 9- and 6-way selectors: 16-pixel squares, three to a row.
void setGridCells(CLedControl& c, int states, int width) {
    int x = 0, y = 0;
    for (int i = 0; i < states; ++i) {
        c.setCell(i, {x, y, x + 16, y + 16});
        x += 16;
        if (x > width - 15) {
            x = 0;
            y += 16;
        }
    }
}

}  // namespace

std::unique_ptr<PanelLink> createPanel(PercussionPlugin& plugin) {
    return std::unique_ptr<PanelLink>(new (std::nothrow) PanelEditor(plugin));
}

PanelEditor::PanelEditor(PercussionPlugin& plugin) : plugin(plugin) {
    for (auto& m : marks) m.store(0, std::memory_order_relaxed);
}

PanelEditor::~PanelEditor() {
    close();
}

bool PanelEditor::getRect(vst2::ERect** rect) {
    *rect = &rectangle;
    return true;
}

gui::CBitmap* PanelEditor::bitmap(int id) const {
    return id >= 128 && id <= 152 ? bitmaps[id - 128] : nullptr;
}

bool PanelEditor::open(void* parentWindow) {
    if (frame != nullptr) close();
    try {
        if (build(parentWindow)) return true;
    } catch (const std::bad_alloc&) {
        setOutOfMemory();
    } catch (...) {}
    // A panel that could not be built is taken down at once; the host's close finds nothing.
    close();
    return false;
}

bool PanelEditor::build(void* parentWindow) {
    for (int id : {128, 129, 130, 131, 132, 133, 134, 135, 136, 147, 148, 149, 150, 151, 152}) {
        gui::CBitmap*& b = bitmaps[id - 128];
        if (b == nullptr) b = new gui::CBitmap(id);
        if (!b->isLoaded()) return false;
    }
    gui::CBitmap* back = bitmap(128);
    frame = new CClickFrame({0, 0, back->getWidth(), back->getHeight()}, parentWindow, this);
    frame->setBackground(back);
    if (!frame->open()) return false;
    for (int i = 0; i < kNumDescriptors; ++i) {
        controls[i] = makeControl(i);
        if (controls[i] == nullptr) continue;
        controls[i]->setValue(
            plugin.getParameter(editorParamIndex(i, selectedSound, selectedDelay)));
        frame->addView(controls[i]);
    }
    buildFixedViews();
    opened = true;
    // Everything is read afresh now; earlier marks are done with.
    for (auto& m : marks) m.store(0, std::memory_order_relaxed);
    refreshSelectedSound();
    frame->redraw();
    return true;
}

gui::CControl* PanelEditor::makeControl(int i) {
    const ParamDescriptor& d = descriptor(i);
    const gui::CRect r{d.panelX, d.panelY, d.panelX + d.panelWidth, d.panelY + d.panelHeight};
    const gui::CPoint corner{d.panelX, d.panelY};
    switch (d.controlKind) {
        case 1:
        case 2: {
            auto* knob = new CXAKnob(r, this, i, 127, 38, bitmap(d.controlKind == 1 ? 129 : 130));
            knob->setTransparency(true);
            knob->setDefaultValue(normalizeParam(d.defaultValue, d));
            return knob;
        }
        case 3:
        case 4:
        case 5:
        case 6:
        case 7: {
            static const int states[8] = {0, 0, 0, 9, 2, 6, 6, 4};
            auto* led = new CLedControl(r, this, i, states[d.controlKind], bitmap(128),
                                        bitmap(128 + d.controlKind), corner);
            if (d.controlKind == 3 || d.controlKind == 5) {
                setGridCells(*led, states[d.controlKind], d.panelWidth);
            } else if (d.controlKind == 4) {
                led->setCell(0, {0, 0, 13, 10});
                led->setCell(1, {14, 0, 27, 10});
            } else if (d.controlKind == 6) {
                const gui::CRect cells[6] = {{0, 0, 32, 16},   {32, 0, 64, 16},  {0, 16, 16, 32},
                                             {16, 16, 32, 32}, {32, 16, 48, 32}, {48, 16, 64, 32}};
                for (int s = 0; s < 6; ++s) led->setCell(s, cells[s]);
            } else {
                const gui::CRect cells[4] = {
                    {0, 0, 48, 16}, {0, 16, 16, 32}, {16, 16, 32, 32}, {32, 16, 48, 32}};
                for (int s = 0; s < 4; ++s) led->setCell(s, cells[s]);
            }
            led->setFullImage(true);
            return led;
        }
        case 9: {
            auto* display = new CSliderDisplay(r, this, i, bitmap(128), gui::kShadowText);
            display->setHoriAlign(gui::kLeftText);
            display->setFont(gui::kNormalFontSmaller);
            display->setFontColor(kLightText);
            display->setShadowColor(kTextShadow);
            display->setStringConvert(voicesText);
            display->setDragScales(256.0f, 1024.0f);
            display->setDefaultValue(normalizeParam(d.defaultValue, d));
            return display;
        }
        case 10:
        case 11: {
            auto* menu = new gui::COptionMenu(
                r, this, i, bitmap(128), gui::kPopupStyle | gui::kCheckStyle | gui::kShadowText);
            menu->setBackOffset(corner);
            menu->setHoriAlign(gui::kLeftText);
            menu->setFont(gui::kNormalFontSmaller);
            menu->setFontColor(kLightText);
            menu->setShadowColor(kTextShadow);
            const bool filterMod = d.controlKind == kSyncMenuKinds[0];
            const SyncStep* steps = filterMod ? kFilterModSyncTable : kDelaySyncTable;
            const int count = filterMod ? kFilterModSyncSteps : kDelaySyncSteps;
            for (int k = 0; k < count; ++k) {
                menu->addEntry(steps[k].name);
                if (steps[k].separatorAfter) menu->addEntry("-");
            }
            return menu;
        }
        default:
            // Kind 8, the sound keyboard, comes with the sound keys.
            return nullptr;
    }
}

void PanelEditor::buildFixedViews() {
    gui::CBitmap* back = bitmap(128);
    soloButton = new CLedOnOff({58, 12, 86, 24}, this, kTagSolo, back, bitmap(136), {58, 12});
    soloButton->setValue(0.0f);
    frame->addView(soloButton);
    // The edit and kit menus take their places (90,12)-(118,26) and (120,12)-(148,26) here.

    delayIndicator =
        new CLedControl({672, 24, 725, 40}, this, kTagNone, 2, back, bitmap(147), {672, 24});
    delayIndicator->setCell(0, {0, 0, 16, 16});
    delayIndicator->setCell(1, {21, 0, 37, 16});
    delayIndicator->setMouseEnabled(false);
    frame->addView(delayIndicator);

    hintLine = new gui::CTextEdit({524, 282, 700, 298}, this, kTagNone, "", back, gui::kShadowText);
    hintLine->setBackOffset({524, 282});
    hintLine->setHoriAlign(gui::kLeftText);
    hintLine->setFont(gui::kNormalFont);
    hintLine->setFontColor(kLightText);
    hintLine->setShadowColor(kTextShadow);
    hintLine->setMouseEnabled(false);
    frame->addView(hintLine);

    const gui::CRect coarse[2] = {{194, 42, 229, 59}, {196, 329, 229, 346}};
    const gui::CRect fine[2] = {{194, 74, 229, 91}, {195, 361, 229, 378}};
    auto styled = [&](const gui::CRect& r, int tag) {
        auto* d = new CSliderDisplay(r, this, tag, back, gui::kShadowText);
        d->setHoriAlign(gui::kCenterText);
        d->setFont(gui::kNormalFontSmaller);
        d->setFontColor(kLightText);
        d->setShadowColor(kTextShadow);
        return d;
    };
    for (int osc = 0; osc < 2; ++osc) {
        pitchCoarse[osc] = styled(coarse[osc], osc == 0 ? kTagOsc1Coarse : kTagOsc2Coarse);
        pitchCoarse[osc]->setDefaultValue(0.703125f);
        pitchCoarse[osc]->setStringConvert(noteText);
        pitchCoarse[osc]->setDragScales(256.0f, 21.0f);
        frame->addView(pitchCoarse[osc]);
    }
    for (int osc = 0; osc < 2; ++osc) {
        pitchFine[osc] = styled(fine[osc], osc == 0 ? kTagOsc1Fine : kTagOsc2Fine);
        pitchFine[osc]->setDefaultValue(0.5f);  // +0.00 cents
        pitchFine[osc]->setStringConvert(centsText);
        pitchFine[osc]->setDragScales(100.0f, 1000.0f);
        frame->addView(pitchFine[osc]);
    }
    // The two envelope graphs take (324,332)-(500,378) and (522,332)-(698,378) here.

    aboutView = new CAbout({190, 222, 302, 300}, this, kTagAbout, bitmap(152), {185, 81, 589, 385},
                           {0, 0}, {4, 0});
    frame->addView(aboutView);
    // The key strip takes (50,455)-(720,495) here, over everything else.
}

void PanelEditor::close() {
    opened = false;
    gestureActive = false;
    delete frame;
    frame = nullptr;
    for (auto*& c : controls) c = nullptr;
    soloButton = nullptr;
    hintLine = nullptr;
    pitchCoarse[0] = pitchCoarse[1] = nullptr;
    pitchFine[0] = pitchFine[1] = nullptr;
    delayIndicator = nullptr;
    aboutView = nullptr;
    for (auto*& b : bitmaps) {
        if (b != nullptr) b->forget();
        b = nullptr;
    }
}

void PanelEditor::idle() {
    if (!opened) return;
    drainMarks();
    frame->idle();
}

void PanelEditor::frameIdle() {
    if (opened) drainMarks();
}

void PanelEditor::parameterChanged(int index) {
    if (index < 0 || index >= kNumParameters) return;
    marks[index >> 5].fetch_or(1u << (index & 31), std::memory_order_release);
}

void PanelEditor::drainMarks() {
    bool selection = false;
    for (int w = 0; w < kMarkWords; ++w) {
        if (marks[w].load(std::memory_order_relaxed) == 0) continue;
        uint32_t bits = marks[w].exchange(0, std::memory_order_acquire);
        while (bits != 0) {
            const int index = w * 32 + __builtin_ctz(bits);
            bits &= bits - 1;
            if (index == globalParamIndex(kSelectedSound)) {
                selection = true;  // after the rest: it re-reads the whole sound
            } else {
                apply(index);
            }
        }
    }
    if (selection) refreshSelectedSound();
}

// Moves whatever shows host parameter `index` to the plug-in's current value.
void PanelEditor::apply(int index) {
    const ParamAddress& a = paramAddress(index);
    const float v = plugin.getParameter(index);
    if (a.group == kGroupSound && a.slot == selectedSound) {
        const int p = a.parameter;
        if (p == kFilterModSync) {
            if (auto* menu = static_cast<gui::COptionMenu*>(controls[p])) {
                menu->setCurrent(static_cast<int>(native(index, v)), false);
            }
        } else if (p == kBendOffset) {
            // The key strip's wheel shows it.
        } else {
            if (controls[p] != nullptr) controls[p]->setValue(v);
            if ((p == kOsc1Pitch || p == kOsc2Pitch) && pitchCoarse[0] != nullptr) {
                const int osc = p == kOsc1Pitch ? 0 : 1;
                const float pitch = v * 256.0f + 0.5f;
                const int n = static_cast<int>(pitch);
                pitchFine[osc]->setValue(pitch - static_cast<float>(n));
                pitchCoarse[osc]->setValue(static_cast<float>(n) / 256.0f);
            }
        }
    } else if (a.group == kGroupDelay && a.slot == selectedDelay) {
        gui::CControl* c = controls[a.descriptor];
        if (a.parameter == kDelaySync) {
            if (c != nullptr) {
                static_cast<gui::COptionMenu*>(c)->setCurrent(static_cast<int>(native(index, v)),
                                                              false);
            }
        } else if (c != nullptr) {
            c->setValue(v);
        }
    } else if (a.group == kGroupGlobal) {
        if (controls[a.descriptor] != nullptr) controls[a.descriptor]->setValue(v);
    }
    if (a.group == kGroupSound && a.parameter == kOutput && a.slot == selectedSound) {
        refreshDelaySection();
    }
}

void PanelEditor::refreshSelectedSound() {
    const int idx = globalParamIndex(kSelectedSound);
    selectedSound = std::clamp(static_cast<int>(native(idx, plugin.getParameter(idx)) + 0.5f), 0,
                               kNumSounds - 1);
    for (int p = 0; p < kSoundParams; ++p) apply(soundParamIndex(selectedSound, p));
    for (int g = 0; g < kGlobalParams; ++g) {
        if (g != kSelectedSound) apply(globalParamIndex(g));
    }
    refreshDelaySection();
}

void PanelEditor::refreshDelaySection() {
    const int idx = soundParamIndex(selectedSound, kOutput);
    const int o = std::clamp(static_cast<int>(native(idx, plugin.getParameter(idx))), 0, 5);
    if (o == 0 || o == 1) selectedDelay = o;
    if (delayIndicator != nullptr) delayIndicator->setValue(static_cast<float>(selectedDelay));
    for (int q = 0; q < kDelayParams; ++q) apply(delayParamIndex(selectedDelay, q));
}

float PanelEditor::pitchFromDisplays(int osc) const {
    float f = pitchFine[osc]->getValue() - 0.5f;
    if (f >= 0.5f) f = 0.4999f;
    return std::clamp(pitchCoarse[osc]->getValue() + f / 256.0f, 0.0f, 1.0f);
}

void PanelEditor::valueChanged(gui::CDrawContext*, gui::CControl* control) {
    if (!opened || control == nullptr) return;
    const int tag = control->getTag();
    if (tag >= 0 && tag < kNumDescriptors) {
        float v = control->getValue();
        const ParamDescriptor& d = descriptor(tag);
        if (d.controlKind == 10 || d.controlKind == 11) {
            const int entry = static_cast<gui::COptionMenu*>(control)->getCurrent(false);
            if (entry < 0) return;
            v = normalizeParam(static_cast<float>(entry), d);
        }
        const int h = editorParamIndex(tag, selectedSound, selectedDelay);
        plugin.setParameterAutomated(h, v);
        hintFor(tag, h);
        return;
    }
    switch (tag) {
        case kTagOsc1Coarse:
        case kTagOsc2Coarse:
        case kTagOsc1Fine:
        case kTagOsc2Fine: {
            const int osc = (tag == kTagOsc1Coarse || tag == kTagOsc1Fine) ? 0 : 1;
            // The note display stays on whole notes, also after its coarse Shift drag.
            CSliderDisplay* coarse = pitchCoarse[osc];
            coarse->setValue(std::round(coarse->getValue() * 256.0f) / 256.0f);
            const int p = osc == 0 ? kOsc1Pitch : kOsc2Pitch;
            const int h = soundParamIndex(selectedSound, p);
            plugin.setParameterAutomated(h, pitchFromDisplays(osc));
            hintFor(p, h);
            break;
        }
        case kTagSolo:
            plugin.setSoloSelectedSound(control->getValue() >= 1.0f);
            break;
        default:
            break;
    }
}

void PanelEditor::hintFor(int d, int h) {
    if (hintLine == nullptr) return;
    const ParamDescriptor& record = descriptor(d);
    char value[kParamTextSize] = {};
    plugin.getParameterDisplay(h, value);
    value[kParamTextSize - 1] = 0;
    char text[128];
    if (record.controllerOffset >= 0) {
        const int base = d >= kFirstDelayDescriptor && d < kFirstGlobalDescriptor
                             ? (selectedDelay == 0 ? 12 : 72)
                             : (selectedSound < 12 ? 12 : 72);
        std::snprintf(text, sizeof text, "%s %s%s #%d", record.name, value, record.unit,
                      base + record.controllerOffset);
    } else {
        std::snprintf(text, sizeof text, "%s %s%s", record.name, value, record.unit);
    }
    hintLine->setText(text);
}

void PanelEditor::showHint(gui::CControl* control) {
    if (control == nullptr || control->getTag() < 0 || control->getTag() >= kNumDescriptors) return;
    const int t = control->getTag();
    hintFor(t, editorParamIndex(t, selectedSound, selectedDelay));
}

void PanelEditor::gestureBegin(int) {
    gestureActive = true;
}

void PanelEditor::gestureEnd(int) {
    gestureActive = false;
}

int PanelEditor::editTarget(int tag) const {
    if (tag >= 0 && tag < kNumDescriptors) {
        return editorParamIndex(tag, selectedSound, selectedDelay);
    }
    switch (tag) {
        case kTagOsc1Coarse:
        case kTagOsc1Fine:
            return soundParamIndex(selectedSound, kOsc1Pitch);
        case kTagOsc2Coarse:
        case kTagOsc2Fine:
            return soundParamIndex(selectedSound, kOsc2Pitch);
        case kTagKeyStrip:
            return soundParamIndex(selectedSound, kBendOffset);
        default:
            return -1;  // solo, the menus of commands and renaming are no parameter edits
    }
}

void PanelEditor::frameBeginEdit(int tag) {
    const int h = editTarget(tag);
    if (h >= 0 && h < kNumParameters) plugin.beginEdit(h);
}

void PanelEditor::frameEndEdit(int tag) {
    const int h = editTarget(tag);
    if (h >= 0 && h < kNumParameters) plugin.endEdit(h);
}

}  // namespace drubel
