// The plug-in's panel: builds the frame and its controls on open, keeps them in step with the
// parameters, and turns the user's edits into automated parameter changes bracketed for the
// host.
//
// Threads: `parameterChanged` comes from any thread (the audio thread too) and only sets an
// atomic mark per host parameter. Everything else runs on the host's GUI thread: `idle`
// drains the marks and moves the controls of the selected sound and delay.
#pragma once

#include <atomic>
#include <cstdint>

#include "controls/cabout.h"
#include "controls/cclickframe.h"
#include "controls/cdrumnameedit.h"
#include "controls/cenvelope.h"
#include "controls/chkeys.h"
#include "controls/cledcontrol.h"
#include "controls/csliderdisplay.h"
#include "controls/cvkeys.h"
#include "controls/panellistener.h"
#include "gui/controls.h"
#include "params/parameters.h"
#include "plugin/panellink.h"
#include "plugin/panelmodel.h"

namespace drubel {

// Tags of the panel's views that show no parameter descriptor.
enum PanelTag : int {
    kTagNone = -1,
    kTagEnvelope1 = -2,
    kTagEnvelope2 = -3,
    kTagSolo = -4,
    kTagOsc1Coarse = -5,
    kTagOsc1Fine = -6,
    kTagOsc2Coarse = -7,
    kTagOsc2Fine = -8,
    kTagEditMenu = -9,
    kTagRomMenu = -10,
    kTagRename = -11,
    kTagAbout = -12,
    kTagKeyStrip = -13,
    kTagKitMenu = -14,
    kTagKitSounds = -15,  // -15 - kit
};

constexpr int kSelectedSoundDescriptor = kFirstGlobalDescriptor + kSelectedSound;  // 100
constexpr int kPanelWidth = 769;
constexpr int kPanelHeight = 505;

class PanelEditor : public PanelLink, public PanelListener, public gui::FrameOwner {
public:
    explicit PanelEditor(PanelModel& model);
    ~PanelEditor() override;

    // PanelLink.
    bool getRect(vst2::ERect** rect) override;
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    void parameterChanged(int index) override;
    void kitNamesChanged() override;
    bool keyDown(int character, int virtualKey, int modifiers) override;
    bool keyUp(int character, int virtualKey, int modifiers) override;

    // Controls.
    void valueChanged(gui::CDrawContext* context, gui::CControl* control) override;
    void gestureBegin(int tag) override;
    void gestureEnd(int tag) override;
    void playMidi(unsigned char status, unsigned char data1, unsigned char data2) override;
    CDrumNameEdit* beginRename(int sound, const gui::CRect& cell) override;
    void menuWillOpen(gui::CControl* menu) override;
    // Frame.
    void frameBeginEdit(int tag) override;
    void frameEndEdit(int tag) override;
    void frameIdle() override;

    // The host parameter that an edit of the view with this tag changes; -1 for none.
    int editTarget(int tag) const;
    void refreshSelectedSound();
    void refreshDelaySection();
    void showHint(gui::CControl* control);
    void commitRename(int sound);
    void updateKitMenuEntry(int kit, int sound);
    void rebuildKitMenu();
    // The model's compare and solo marks changed: a model that hears them later than it asks
    // (the LV2 panel's) shows them again.
    void statusChanged();

    // For tests and benchmarks.
    bool isOpen() const { return opened; }
    CClickFrame* getFrame() const { return frame; }
    gui::CControl* control(int descriptor) const { return controls[descriptor]; }
    gui::CControl* pitchCoarseDisplay(int osc) const { return pitchCoarse[osc]; }
    gui::CControl* pitchFineDisplay(int osc) const { return pitchFine[osc]; }
    CLedControl* delayLeds() const { return delayIndicator; }
    gui::CTextEdit* hint() const { return hintLine; }
    CVKeys* soundKeys() const { return static_cast<CVKeys*>(controls[kSelectedSoundDescriptor]); }
    CHKeys* strip() const { return keyStrip; }
    CEnvelope* envelope(int i) const { return envelopeGraphs[i]; }
    CDrumNameEdit* renaming() const { return renameField; }
    CLedControl* solo() const { return soloButton; }
    gui::COptionMenu* menuEdit() const { return editMenu; }
    gui::COptionMenu* menuKit() const { return kitMenu; }
    gui::COptionMenu* menuRom() const { return romMenu; }
    gui::COptionMenu* menuKitSounds(int kit) const { return kitSoundMenus[kit]; }
    CAbout* about() const { return aboutView; }
    int getSelectedSound() const { return selectedSound; }
    int getSelectedDelay() const { return selectedDelay; }
    bool isGestureActive() const { return gestureActive; }
    int getZoom() const { return zoom; }

private:
    bool build(void* parentWindow);
    gui::CControl* makeControl(int index);
    void buildFixedViews();
    void drainMarks();
    void buildMenus();
    void refreshMenus();
    void showActivity();
    void hoverHint();
    void runEditCommand(int entry);
    void runRomCommand(int entry);
    void endRename();
    void apply(int index);
    void showEnvelope(int parameter, float v);
    void hintFor(int descriptorIndex, int hostIndex);
    float pitchFromDisplays(int osc) const;
    void applyZoom();
    void fitRectangle(int zoomPercent);
    gui::CBitmap* bitmap(int id) const;

    PanelModel& model;
    vst2::ERect rectangle{0, 0, kPanelHeight, kPanelWidth};
    CClickFrame* frame = nullptr;
    void* parent = nullptr;
    bool opened = false;
    int zoom = 100;       // of the open panel
    int zoomRequest = 0;  // chosen in the about view, applied at the next idle
    bool gestureActive = false;
    gui::CControl* controls[kNumDescriptors] = {};
    CLedControl* soloButton = nullptr;
    gui::CTextEdit* hintLine = nullptr;
    CSliderDisplay* pitchCoarse[2] = {};
    CSliderDisplay* pitchFine[2] = {};
    CLedControl* delayIndicator = nullptr;
    CAbout* aboutView = nullptr;
    gui::COptionMenu* editMenu = nullptr;
    gui::COptionMenu* romMenu = nullptr;
    gui::COptionMenu* kitMenu = nullptr;
    gui::COptionMenu* kitSoundMenus[kPanelKits] = {};
    CEnvelope* envelopeGraphs[2] = {};
    CHKeys* keyStrip = nullptr;
    CDrumNameEdit* renameField = nullptr;
    int renameSound = 0;  // the sound whose key was Alt+clicked
    int selectedSound = 0;
    int selectedDelay = 0;
    // Pictures 128 to 152 by id - 128; the sound keys' pictures (137 to 146) are the keyboard's.
    gui::CBitmap* bitmaps[25] = {};

    // One bit per host parameter, set by parameterChanged from any thread.
    static constexpr int kMarkWords = (kNumParameters + 31) / 32;
    std::atomic<uint32_t> marks[kMarkWords];
    // Kit names or sound names changed: the menus are rebuilt at the next idle or popup.
    std::atomic<bool> menusStale{false};
};

}  // namespace drubel
