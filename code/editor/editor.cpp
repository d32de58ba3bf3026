#include "editor/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "controls/cledonoff.h"
#include "controls/cxaknob.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/zoomsetting.h"
#include "params/names.h"
#include "params/paramtext.h"
#include "params/synctables.h"
#include "params/utilities.h"
#include "plugin/panelmodel.h"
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

// The edit menu: what each entry runs, and whether the panel re-reads the sound afterwards.
struct EditEntry {
    const char* text;  // null for a separator
    PanelCommand command;
    bool refresh;
};
constexpr EditEntry kEditEntries[] = {
    {"Copy Sound", PanelCommand::copySound, false},
    {"Paste Sound", PanelCommand::pasteSound, true},
    {"Compare Sound", PanelCommand::compareSound, true},
    {"Recall Sound", PanelCommand::recallSound, true},
    {nullptr, PanelCommand::copySound, false},
    {"Copy Kit", PanelCommand::copyKit, false},
    {"Paste Kit", PanelCommand::pasteKit, true},
    {"Compare Kit", PanelCommand::compareKit, true},
    {"Recall Kit", PanelCommand::recallKit, true},
};
constexpr int kCompareSoundEntry = 2;
constexpr int kCompareKitEntry = 7;

// The ROM menu: init, random and factory sounds for the selected sound, then the same for the
// whole kit.
enum class Rom { separator, initSound, randomSound, factorySound, initKit, randomKit, factoryKit };
struct RomEntry {
    const char* text;
    Rom action;
    int factoryKit;
    int factorySound;
};
constexpr RomEntry kRomEntries[] = {
    {"Init Sound", Rom::initSound, 0, 0},    {"Random Sound", Rom::randomSound, 0, 0},
    {"808 Kick", Rom::factorySound, 0, 0},   {"909 Kick", Rom::factorySound, 1, 0},
    {"SDS-5 Kick", Rom::factorySound, 2, 0}, {"808 Snare", Rom::factorySound, 0, 2},
    {"909 Snare", Rom::factorySound, 1, 2},  {"SDS-5 Snare", Rom::factorySound, 2, 2},
    {"808 Tom", Rom::factorySound, 0, 4},    {"909 Tom", Rom::factorySound, 1, 4},
    {"SDS-5 Tom", Rom::factorySound, 2, 4},  {nullptr, Rom::separator, 0, 0},
    {"Init Kit", Rom::initKit, 0, 0},        {"Random Kit", Rom::randomKit, 0, 0},
    {"808 Kit", Rom::factoryKit, 0, 0},      {"909 Kit", Rom::factoryKit, 1, 0},
    {"SDS-5 Kit", Rom::factoryKit, 2, 0},    {"CR-78 Kit", Rom::factoryKit, 3, 0},
    {"9000 Kit", Rom::factoryKit, 4, 0},     {"Fat Kit", Rom::factoryKit, 5, 0},
    {"Hard Kit", Rom::factoryKit, 6, 0},     {"Ambient Kit", Rom::factoryKit, 7, 0},
};

// Virtual keys and modifier bits of the host's key opcodes.
constexpr int kHostKeyBack = 1;
constexpr int kHostKeyReturn = 4;
constexpr int kHostKeyEscape = 6;
constexpr int kHostKeyEnd = 9;
constexpr int kHostKeyHome = 10;
constexpr int kHostKeyLeft = 11;
constexpr int kHostKeyRight = 13;
constexpr int kHostKeyEnter = 19;
constexpr int kHostKeyDelete = 22;
constexpr int kHostShift = 1;
constexpr int kHostAlt = 2;
constexpr int kHostControl = 8;

int kitKey(int hostKey) {
    switch (hostKey) {
        case kHostKeyBack:
            return gui::kVirtualKeyBack;
        case kHostKeyReturn:
        case kHostKeyEnter:
            return gui::kVirtualKeyReturn;
        case kHostKeyEscape:
            return gui::kVirtualKeyEscape;
        case kHostKeyEnd:
            return gui::kVirtualKeyEnd;
        case kHostKeyHome:
            return gui::kVirtualKeyHome;
        case kHostKeyLeft:
            return gui::kVirtualKeyLeft;
        case kHostKeyRight:
            return gui::kVirtualKeyRight;
        case kHostKeyDelete:
            return gui::kVirtualKeyDelete;
        default:
            return gui::kVirtualKeyNone;
    }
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

PanelEditor::PanelEditor(PanelModel& model) : model(model) {
    for (auto& m : marks) m.store(0, std::memory_order_relaxed);
}

PanelEditor::~PanelEditor() {
    close();
}

bool PanelEditor::getRect(vst2::ERect** rect) {
    // Closed, the panel answers the size it will open at.
    if (!opened) fitRectangle(panelZoom());
    *rect = &rectangle;
    return true;
}

void PanelEditor::fitRectangle(int zoomPercent) {
    rectangle.right = static_cast<int16_t>((kPanelWidth * zoomPercent + 99) / 100);
    rectangle.bottom = static_cast<int16_t>((kPanelHeight * zoomPercent + 99) / 100);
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
    parent = parentWindow;
    zoom = panelZoom();
    fitRectangle(zoom);
    frame = new CClickFrame({0, 0, back->getWidth(), back->getHeight()}, parentWindow, this, zoom);
    frame->setBackground(back);
    if (!frame->open()) return false;
    for (int i = 0; i < kNumDescriptors; ++i) {
        controls[i] = makeControl(i);
        if (controls[i] == nullptr) continue;
        controls[i]->setValue(
            model.getParameter(editorParamIndex(i, selectedSound, selectedDelay)));
        frame->addView(controls[i]);
    }
    buildFixedViews();
    opened = true;
    // Everything is read afresh now; earlier marks are done with.
    for (auto& m : marks) m.store(0, std::memory_order_relaxed);
    for (int snd = 0; snd < kNumSounds; ++snd) {
        for (int c = 0; c < kNameLength; ++c) apply(soundParamIndex(snd, kNameFirst + c));
    }
    if (CVKeys* keys = soundKeys()) keys->setSolo(model.isSoloSelectedSound());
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
                if (steps[k].separatorAfter) menu->addSeparator();
            }
            return menu;
        }
        case 8:
            return new CVKeys(r, this, i, kNumSounds, bitmap(128));
        default:
            return nullptr;
    }
}

void PanelEditor::buildFixedViews() {
    gui::CBitmap* back = bitmap(128);
    soloButton = new CLedOnOff({58, 12, 86, 24}, this, kTagSolo, back, bitmap(136), {58, 12});
    // The button shows the plug-in's solo state, which outlives the panel.
    soloButton->setValue(model.isSoloSelectedSound() ? 1.0f : 0.0f);
    frame->addView(soloButton);
    buildMenus();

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
    const gui::CRect graphs[2] = {{324, 332, 500, 378}, {522, 332, 698, 378}};
    const int envelopeParams[2][3] = {{kEnv1Attack, kEnv1Decay, kEnv1Release},
                                      {kEnv2Attack, kEnv2Decay, kEnv2Release}};
    for (int e = 0; e < 2; ++e) {
        auto* graph = new CEnvelope(graphs[e], this, e == 0 ? kTagEnvelope1 : kTagEnvelope2, 3,
                                    back, bitmap(148), {graphs[e].left, graphs[e].top});
        graph->setGraphRect(graphs[e]);
        const float shapes[3] = {1.0f / 3.0f, 0.0f, 0.0f};  // stored as 1.0, 0 and 0
        const float heights[3] = {1.0f, 0.5f, 0.0f};
        for (int h = 0; h < 3; ++h) {
            graph->setHandleTag(h, false, envelopeParams[e][h]);
            graph->setHandleTag(h, true, -1);
            graph->setHandleFlags(h, CEnvelope::kXMovable);
            graph->setHandleShape(h, shapes[h]);
            graph->setHandleValue(h, true, heights[h]);
        }
        graph->setLineColor(kLightText);
        graph->setShadowColor(kTextShadow);
        graph->setStyle(CEnvelope::kShadowStyle);
        graph->setCursorHandle(1);
        envelopeGraphs[e] = graph;
        frame->addView(graph);
    }

    aboutView = new CAbout({190, 222, 302, 300}, this, kTagAbout, bitmap(152), {185, 81, 589, 385},
                           {0, 0}, {4, 0});
    aboutView->setZoom(zoom);
    frame->addView(aboutView);

    keyStrip = new CHKeys({50, 455, 720, 495}, this, kTagKeyStrip, 22, 40, bitmap(149), {0, 0},
                          bitmap(150), {0, 0}, bitmap(151));
    frame->addView(keyStrip);
}

void PanelEditor::buildMenus() {
    gui::CBitmap* back = bitmap(128);
    editMenu = new gui::COptionMenu({90, 12, 118, 26}, this, kTagEditMenu, back,
                                    gui::kMultipleCheckStyle | gui::kNoTextStyle);
    editMenu->setBackOffset({90, 12});
    editMenu->setFont(gui::kNormalFontSmaller);
    for (const EditEntry& e : kEditEntries) {
        if (e.text == nullptr) {
            editMenu->addSeparator();
        } else {
            editMenu->addEntry(e.text);
        }
    }
    frame->addView(editMenu);

    romMenu = new gui::COptionMenu({120, 12, 148, 26}, this, kTagRomMenu, back, gui::kNoTextStyle);
    romMenu->setBackOffset({120, 12});
    romMenu->setFont(gui::kNormalFontSmaller);
    for (const RomEntry& e : kRomEntries) {
        if (e.text == nullptr) {
            romMenu->addSeparator();
        } else {
            romMenu->addEntry(e.text);
        }
    }
    kitMenu = new gui::COptionMenu({120, 12, 148, 26}, this, kTagKitMenu, back, gui::kNoTextStyle);
    kitMenu->setBackOffset({120, 12});
    kitMenu->setFont(gui::kNormalFontSmaller);
    kitMenu->setFontColor(kLightText);
    char name[64];
    for (int k = 0; k < kPanelKits; ++k) {
        kitSoundMenus[k] = new gui::COptionMenu({120, 12, 148, 26}, this, kTagKitSounds - k, back,
                                                gui::kNoTextStyle);
        kitSoundMenus[k]->setFont(gui::kNormalFontSmaller);
        for (int s = 0; s < kNumSounds; ++s) {
            name[0] = 0;
            model.getKitSoundName(k, s, name);
            kitSoundMenus[k]->addEntry(name);
        }
    }
    menusStale.store(false);
    rebuildKitMenu();
    frame->addView(kitMenu);
}

void PanelEditor::rebuildKitMenu() {
    if (kitMenu == nullptr) return;
    kitMenu->removeAllEntry();
    kitMenu->addEntry(romMenu, "ROM");
    kitMenu->addSeparator();
    char name[64];
    for (int k = 0; k < kPanelKits; ++k) {
        name[0] = 0;
        model.getKitName(k, name);
        name[sizeof name - 1] = 0;
        kitMenu->addEntry(kitSoundMenus[k], name);
    }
}

void PanelEditor::updateKitMenuEntry(int kit, int sound) {
    if (kit < 0 || kit >= kPanelKits || kitSoundMenus[kit] == nullptr) return;
    char name[64] = {};
    model.getKitSoundName(kit, sound, name);
    name[sizeof name - 1] = 0;
    kitSoundMenus[kit]->setEntry(sound, name);
}

// Brings every menu title and entry to the plug-in's current names. Never while a menu is
// open, and never from inside a menu's own report.
void PanelEditor::refreshMenus() {
    if (kitMenu == nullptr || frame->popupMenu() != nullptr) return;
    if (!menusStale.exchange(false)) return;
    for (int k = 0; k < kPanelKits; ++k) {
        for (int s = 0; s < kNumSounds; ++s) updateKitMenuEntry(k, s);
    }
    rebuildKitMenu();
}

void PanelEditor::statusChanged() {
    if (!opened) return;
    const bool on = model.isSoloSelectedSound();
    if (soloButton != nullptr) soloButton->setValue(on ? 1.0f : 0.0f);
    if (CVKeys* keys = soundKeys()) keys->setSolo(on);
    if (editMenu != nullptr) {
        editMenu->checkEntry(kCompareSoundEntry, model.isSoundCompareActive());
        editMenu->checkEntry(kCompareKitEntry, model.isKitCompareActive());
    }
}

void PanelEditor::kitNamesChanged() {
    menusStale.store(true);
}

void PanelEditor::menuWillOpen(gui::CControl* menu) {
    if (menu == kitMenu) {
        refreshMenus();
    } else if (menu == editMenu) {
        editMenu->checkEntry(kCompareSoundEntry, model.isSoundCompareActive());
        editMenu->checkEntry(kCompareKitEntry, model.isKitCompareActive());
    }
}

void PanelEditor::close() {
    // A zoom chosen just before the host closed the panel holds from its next open.
    if (zoomRequest != 0) storePanelZoom(zoomRequest);
    zoomRequest = 0;
    // A rename in progress is committed, and its edit gesture closed, before the views go.
    if (frame != nullptr) frame->setFocusView(nullptr);
    opened = false;
    gestureActive = false;
    delete frame;
    frame = nullptr;
    renameField = nullptr;
    editMenu = kitMenu = nullptr;
    if (romMenu != nullptr) romMenu->forget();
    romMenu = nullptr;
    for (auto*& m : kitSoundMenus) {
        if (m != nullptr) m->forget();
        m = nullptr;
    }
    envelopeGraphs[0] = envelopeGraphs[1] = nullptr;
    keyStrip = nullptr;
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
    if (zoomRequest != 0) {
        applyZoom();
        if (!opened) return;
    }
    drainMarks();
    refreshMenus();
    if (renameField == nullptr || !renameField->editing()) {
        showActivity();
        hoverHint();
    }
    if (keyStrip != nullptr) keyStrip->step();
    frame->idle();
}

// A zoom chosen in the about view: stored, the host asked for the new size, and the panel built
// again at it in the same parent window.
void PanelEditor::applyZoom() {
    const int z = zoomRequest;
    zoomRequest = 0;
    if (z == zoom) return;
    storePanelZoom(z);
    fitRectangle(z);
    model.resizeWindow(rectangle.right, rectangle.bottom);
    void* window = parent;
    close();
    open(window);
}

// Lights the keys of the sounds that sound, and the strip's keys of the selected one.
void PanelEditor::showActivity() {
    CVKeys* keys = soundKeys();
    if (keys == nullptr) return;
    int perSound[kNumSounds] = {};
    bool perKey[CHKeys::kKeys] = {};
    const int n = std::clamp(model.numberOfVoicesShown(), 0, kPanelVoices);
    for (int v = 0; v < n; ++v) {
        int s = 0, key = 0;
        if (!model.voiceLit(v, s, key)) continue;
        if (s < 0 || s >= kNumSounds) continue;
        ++perSound[s];
        if (s == selectedSound && key >= 0 && key < CHKeys::kKeys) perKey[key] = true;
    }
    for (int s = 0; s < kNumSounds; ++s) keys->setActive(s, perSound[s] > 0);
    if (keyStrip != nullptr) {
        for (int k = 0; k < CHKeys::kKeys; ++k) keyStrip->setKeyLit(k, perKey[k]);
    }
}

// The hint of the control under the resting mouse, unless a gesture is on.
void PanelEditor::hoverHint() {
    if (gestureActive || (settingsWord() & kHoverHintBit) == 0) return;
    gui::CPoint where;
    if (!frame->mousePosition(where)) return;
    for (gui::CControl* c : controls) {
        if (c != nullptr && c->getViewSize().pointInsideClosed(where)) {
            showHint(c);
            return;
        }
    }
}

// During a mouse gesture: the marks and the lights (a held key shows its sound playing).
void PanelEditor::frameIdle() {
    if (!opened) return;
    drainMarks();
    if (renameField == nullptr || !renameField->editing()) showActivity();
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
    const float v = model.getParameter(index);
    if (a.group == kGroupSound && a.parameter >= kNameFirst &&
        a.parameter < kNameFirst + kNameLength) {
        if (CVKeys* keys = soundKeys()) {
            const int c = std::clamp(static_cast<int>(native(index, v)), 0, 255);
            keys->setNameChar(a.slot, a.parameter - kNameFirst, static_cast<unsigned char>(c));
        }
        // The kit menus follow at the next idle, not from inside whatever made the change.
        menusStale.store(true);
        return;
    }
    if (a.group == kGroupSound && a.slot == selectedSound) {
        const int p = a.parameter;
        if (p == kFilterModSync) {
            if (auto* menu = static_cast<gui::COptionMenu*>(controls[p])) {
                menu->setCurrent(static_cast<int>(native(index, v)), false);
            }
        } else if (p == kBendOffset) {
            if (keyStrip != nullptr) keyStrip->setWheel(v);
        } else {
            if (controls[p] != nullptr) controls[p]->setValue(v);
            showEnvelope(p, v);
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
        if (CVKeys* keys = soundKeys()) keys->setDirty();
    }
    if (a.group == kGroupSound && a.parameter == kOutput && a.slot == selectedSound) {
        refreshDelaySection();
    }
}

// The graph handles of an envelope's times, and the bends of its shape.
void PanelEditor::showEnvelope(int p, float v) {
    const int e = p >= kEnv1Attack && p <= kEnv1Release   ? 0
                  : p >= kEnv2Attack && p <= kEnv2Release ? 1
                                                          : -1;
    if (e < 0 || envelopeGraphs[e] == nullptr) return;
    CEnvelope* graph = envelopeGraphs[e];
    const int attack = e == 0 ? kEnv1Attack : kEnv2Attack;
    if (p == attack + 2) {  // the shape
        graph->setHandleShape(1, v);
        graph->setHandleShape(2, v);
        return;
    }
    graph->setValueByTag(p, v);
    const float decay = model.getParameter(soundParamIndex(selectedSound, attack + 1));
    const float release = model.getParameter(soundParamIndex(selectedSound, attack + 3));
    if (release == 0.0f) {
        graph->setCursorHandle(-1);
        graph->setHandleValue(1, true, 0.0f);
    } else {
        graph->setCursorHandle(1);
        graph->setHandleValue(1, true, decay == 1.0f ? 1.0f : 0.5f);
    }
}

void PanelEditor::refreshSelectedSound() {
    const int idx = globalParamIndex(kSelectedSound);
    selectedSound = std::clamp(static_cast<int>(native(idx, model.getParameter(idx)) + 0.5f), 0,
                               kNumSounds - 1);
    if (keyStrip != nullptr) keyStrip->setSound(selectedSound);
    if (CVKeys* keys = soundKeys()) {
        keys->setValue(model.getParameter(idx));
        keys->setDirty();
    }
    if (editMenu != nullptr) {
        editMenu->checkEntry(kCompareSoundEntry, model.isSoundCompareActive());
        editMenu->checkEntry(kCompareKitEntry, model.isKitCompareActive());
    }
    for (int p = 0; p < kSoundParams; ++p) apply(soundParamIndex(selectedSound, p));
    for (int g = 0; g < kGlobalParams; ++g) {
        if (g != kSelectedSound) apply(globalParamIndex(g));
    }
    refreshDelaySection();
}

void PanelEditor::refreshDelaySection() {
    const int idx = soundParamIndex(selectedSound, kOutput);
    const int o = std::clamp(static_cast<int>(native(idx, model.getParameter(idx))), 0, 5);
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
    if (tag == kTagEnvelope1 || tag == kTagEnvelope2) {
        auto* graph = static_cast<CEnvelope*>(control);
        const int p = graph->getEditedTag();
        if (p < 0 || p >= kSoundParams) return;
        const int h = soundParamIndex(selectedSound, p);
        model.setParameterAutomated(h, graph->getValue());
        hintFor(p, h);
        return;
    }
    if (tag >= 0 && tag < kNumDescriptors) {
        float v = control->getValue();
        const ParamDescriptor& d = descriptor(tag);
        if (d.controlKind == 10 || d.controlKind == 11) {
            const int entry = static_cast<gui::COptionMenu*>(control)->getCurrent(false);
            if (entry < 0) return;
            v = normalizeParam(static_cast<float>(entry), d);
        }
        const int h = editorParamIndex(tag, selectedSound, selectedDelay);
        model.setParameterAutomated(h, v);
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
            model.setParameterAutomated(h, pitchFromDisplays(osc));
            hintFor(p, h);
            break;
        }
        case kTagSolo: {
            const bool on = control->getValue() >= 1.0f;
            model.setSoloSelectedSound(on);
            if (CVKeys* keys = soundKeys()) keys->setSolo(on);
            break;
        }
        case kTagKeyStrip:
            model.setParameterAutomated(soundParamIndex(selectedSound, kBendOffset),
                                        keyStrip->getWheel());
            break;
        case kTagEditMenu:
            runEditCommand(editMenu->getCurrent(true));
            break;
        case kTagRomMenu:
            runRomCommand(romMenu->getCurrent(true));
            break;
        case kTagRename:
            commitRename(renameSound);
            break;
        case kTagAbout:
            // The frame is in the middle of this click: the panel is rebuilt at the next idle.
            if (const int z = aboutView->takeChosenZoom()) zoomRequest = z;
            break;
        default:
            if (tag <= kTagKitSounds && tag > kTagKitSounds - kPanelKits) {
                const int kit = kTagKitSounds - tag;
                const int sound = kitSoundMenus[kit]->getCurrent(true);
                if (sound >= 0 && sound < kNumSounds) model.loadSoundFromKit(kit, sound);
            }
            break;
    }
}

void PanelEditor::runEditCommand(int entry) {
    if (entry < 0 || entry >= static_cast<int>(std::size(kEditEntries))) return;
    const EditEntry& e = kEditEntries[entry];
    if (e.text == nullptr) return;
    model.runCommand(e.command);
    if (e.refresh) refreshSelectedSound();
    // Only the two compare entries keep a mark, and it shows the plug-in's state.
    if (entry != kCompareSoundEntry && entry != kCompareKitEntry)
        editMenu->checkEntry(entry, false);
    editMenu->checkEntry(kCompareSoundEntry, model.isSoundCompareActive());
    editMenu->checkEntry(kCompareKitEntry, model.isKitCompareActive());
}

void PanelEditor::runRomCommand(int entry) {
    if (entry < 0 || entry >= static_cast<int>(std::size(kRomEntries))) return;
    const RomEntry& e = kRomEntries[entry];
    // The sound commands act on the plug-in's own selected sound: the panel's may be an idle
    // behind.
    switch (e.action) {
        case Rom::separator:
            break;
        case Rom::initSound:
            model.runCommand(PanelCommand::initSound);
            break;
        case Rom::randomSound:
            model.runCommand(PanelCommand::randomSound);
            break;
        case Rom::factorySound:
            model.loadFactorySound(e.factoryKit, e.factorySound);
            break;
        case Rom::initKit:
            model.runCommand(PanelCommand::initKit);
            break;
        case Rom::randomKit:
            model.runCommand(PanelCommand::randomKit);
            break;
        case Rom::factoryKit:
            model.loadFactoryKit(e.factoryKit);
            break;
    }
}

CDrumNameEdit* PanelEditor::beginRename(int sound, const gui::CRect& cell) {
    if (frame == nullptr || sound < 0 || sound >= kNumSounds) return nullptr;
    // A rename still open is committed to its own sound first.
    frame->setFocusView(nullptr);
    if (renameField != nullptr) {
        frame->removeView(renameField, true);
        delete renameField;
        renameField = nullptr;
    }
    renameSound = sound;
    char name[CVKeys::kNameSize] = {};
    if (CVKeys* keys = soundKeys()) keys->getName(sound, name);
    name[CDrumNameEdit::kMaxNameLength] = 0;
    renameField = new CDrumNameEdit(cell, this, kTagRename, name, bitmap(128), gui::kNoDrawStyle);
    renameField->setBackOffset({cell.left, cell.top});
    renameField->setHoriAlign(gui::kLeftText);
    renameField->setFont(gui::kNormalFontSmaller);
    renameField->setFontColor(kLightText);
    frame->addView(renameField);
    return renameField;
}

void PanelEditor::commitRename(int sound) {
    if (renameField == nullptr || sound < 0 || sound >= kNumSounds) return;
    char name[CVKeys::kNameSize] = {};
    const std::string& typed = renameField->text();
    std::memcpy(name, typed.data(), std::min(typed.size(), CDrumNameEdit::kMaxNameLength));
    CVKeys* keys = soundKeys();
    if (keys != nullptr) keys->setName(sound, name);
    const ParamDescriptor& record = soundRecord(kNameFirst);
    for (int c = 0; c < kNameLength; ++c) {
        const float byte = static_cast<unsigned char>(name[c]);
        model.setParameter(soundParamIndex(sound, kNameFirst + c), normalizeParam(byte, record));
    }
}

void PanelEditor::playMidi(unsigned char status, unsigned char data1, unsigned char data2) {
    model.playMidi(status, data1, data2);
}

bool PanelEditor::keyDown(int character, int virtualKey, int modifiers) {
    if (!opened || frame == nullptr) return false;
    int kitModifiers = 0;
    if (modifiers & kHostShift) kitModifiers |= gui::kShift;
    if (modifiers & kHostAlt) kitModifiers |= gui::kAlt;
    if (modifiers & kHostControl) kitModifiers |= gui::kControl;
    const int key = kitKey(virtualKey);
    const int c = key == gui::kVirtualKeyNone ? (character & 0xFF) : 0;
    return frame->dispatchKey(c, key, kitModifiers);
}

bool PanelEditor::keyUp(int, int, int) {
    // Typing happens on key down; the field owns its keys' releases while it edits.
    return opened && renameField != nullptr && renameField->editing();
}

void PanelEditor::hintFor(int d, int h) {
    if (hintLine == nullptr) return;
    const ParamDescriptor& record = descriptor(d);
    char value[kParamTextSize] = {};
    model.getParameterDisplay(h, value);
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
    // The sound keys' click ends while the rename field it opened still takes the keys.
    gestureActive = renameField != nullptr && renameField->editing();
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
        case kTagEnvelope1:
        case kTagEnvelope2: {
            const CEnvelope* graph = envelopeGraphs[tag == kTagEnvelope1 ? 0 : 1];
            const int p = graph != nullptr ? graph->getEditedTag() : -1;
            return p >= 0 && p < kSoundParams ? soundParamIndex(selectedSound, p) : -1;
        }
        default:
            return -1;  // solo, the menus of commands and renaming are no parameter edits
    }
}

void PanelEditor::frameBeginEdit(int tag) {
    const int h = editTarget(tag);
    if (h >= 0 && h < kNumParameters) model.beginEdit(h);
}

void PanelEditor::frameEndEdit(int tag) {
    const int h = editTarget(tag);
    if (h >= 0 && h < kNumParameters) model.endEdit(h);
}

}  // namespace drubel
