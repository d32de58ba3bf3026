// What the panel reads of the plug-in and asks of it: parameter values and edits, the kit and
// sound commands of its menus, names, the compare and solo marks and the voices' lights. The
// VST 2 plug-in answers it from its own object (editor/pluginpanel); the LV2 panel from the
// port values and messages of the plug-in, which runs apart from it.
//
// Threads: every call comes from the panel's own thread.
#pragma once

namespace drubel {

// The commands of the edit and ROM menus. The sound commands act on the plug-in's own selected
// sound, which the panel's may trail by an idle.
enum class PanelCommand : int {
    copySound,
    pasteSound,
    compareSound,
    recallSound,
    copyKit,
    pasteKit,
    compareKit,
    recallKit,
    initSound,
    randomSound,
    initKit,
    randomKit,
};
constexpr int kNumPanelCommands = 12;

// The kits of the bank and the voices whose lights the panel shows, at most.
constexpr int kPanelKits = 16;
constexpr int kPanelVoices = 64;

class PanelModel {
public:
    virtual ~PanelModel() = default;

    // Host parameters as 0 to 1 values.
    virtual float getParameter(int index) = 0;
    // An edit the host records (automation); `setParameter` changes a value it does not record
    // (the name characters of a rename).
    virtual void setParameterAutomated(int index, float value) = 0;
    virtual void setParameter(int index, float value) = 0;
    virtual void beginEdit(int index) = 0;
    virtual void endEdit(int index) = 0;
    // The value's text as the host shows it, at most kParamTextSize bytes with the end.
    virtual void getParameterDisplay(int index, char* text) = 0;

    // Names: a kit's (at most kKitNameSize bytes) and a sound's of any kit (17 bytes).
    virtual void getKitName(int kit, char* text) = 0;
    virtual void getKitSoundName(int kit, int sound, char* text) = 0;

    virtual void runCommand(PanelCommand command) = 0;
    // Into the plug-in's selected sound: a sound of a factory kit, or of one of the 16 kits.
    virtual void loadFactorySound(int factoryKit, int factorySound) = 0;
    virtual void loadSoundFromKit(int kit, int sound) = 0;
    virtual void loadFactoryKit(int factoryKit) = 0;

    virtual bool isSoundCompareActive() = 0;
    virtual bool isKitCompareActive() = 0;
    virtual bool isSoloSelectedSound() = 0;
    virtual void setSoloSelectedSound(bool on) = 0;

    // The voices the panel lights (Number of Voices), and whether voice `v` sounds, with the
    // sound and key offset of its latest start.
    virtual int numberOfVoicesShown() = 0;
    virtual bool voiceLit(int v, int& sound, int& key) = 0;

    // A note from the panel's keyboards, as a three-byte MIDI message.
    virtual void playMidi(unsigned char status, unsigned char data1, unsigned char data2) = 0;
    // Asks the host for a window of this size (the zoom); false when it cannot.
    virtual bool resizeWindow(int width, int height) = 0;
};

}  // namespace drubel
