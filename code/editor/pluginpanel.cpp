// The VST 2 plug-in's panel: the editor on a model that answers from the plug-in object itself,
// on the host's GUI thread. `createPanel` is how the plug-in makes it.
#include <memory>
#include <new>

#include "editor/editor.h"
#include "plugin/drumsynth.h"

namespace drubel {

namespace {

static_assert(kPanelKits == kNumPrograms && kPanelVoices == kNumVoices);

class PluginModel : public PanelModel {
public:
    explicit PluginModel(PercussionPlugin& plugin) : plugin(plugin) {}

    float getParameter(int index) override { return plugin.getParameter(index); }
    void setParameterAutomated(int index, float value) override {
        plugin.setParameterAutomated(index, value);
    }
    void setParameter(int index, float value) override { plugin.setParameter(index, value); }
    void beginEdit(int index) override { plugin.beginEdit(index); }
    void endEdit(int index) override { plugin.endEdit(index); }
    void getParameterDisplay(int index, char* text) override {
        plugin.getParameterDisplay(index, text);
    }
    void getKitName(int kit, char* text) override { plugin.getProgramNameIndexed(0, kit, text); }
    void getKitSoundName(int kit, int sound, char* text) override {
        plugin.getKitSoundName(kit, sound, text);
    }

    void runCommand(PanelCommand command) override { plugin.runCommand(command); }
    void loadFactorySound(int factoryKit, int factorySound) override {
        plugin.loadFactorySound(plugin.selectedSoundIndex(), factoryKit, factorySound);
    }
    void loadSoundFromKit(int kit, int sound) override { plugin.loadSoundFromKit(kit, sound); }
    void loadFactoryKit(int factoryKit) override { plugin.loadFactoryKit(factoryKit); }

    bool isSoundCompareActive() override { return plugin.isSoundCompareActive(); }
    bool isKitCompareActive() override { return plugin.isKitCompareActive(); }
    bool isSoloSelectedSound() override { return plugin.isSoloSelectedSound(); }
    void setSoloSelectedSound(bool on) override { plugin.setSoloSelectedSound(on); }

    int numberOfVoicesShown() override { return plugin.numberOfVoicesShown(); }
    bool voiceLit(int v, int& sound, int& key) override {
        return plugin.voiceDisplayLevel(v) > 0.01f && plugin.voiceStart(v, sound, key);
    }

    void playMidi(unsigned char status, unsigned char data1, unsigned char data2) override {
        vst2::VstMidiEvent event{};
        event.type = vst2::kVstMidiType;
        event.byteSize = sizeof(vst2::VstMidiEvent);
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        vst2::VstEvents events{};
        events.numEvents = 1;
        events.events[0] = reinterpret_cast<vst2::VstEvent*>(&event);
        plugin.processEvents(&events);
    }
    bool resizeWindow(int width, int height) override { return plugin.sizeWindow(width, height); }

private:
    PercussionPlugin& plugin;
};

// The model is a base ahead of the editor, so that it outlives the editor's last call (a
// rename that the closing frame commits).
struct ModelHolder {
    explicit ModelHolder(PercussionPlugin& plugin) : pluginModel(plugin) {}
    PluginModel pluginModel;
};

class PluginPanel : private ModelHolder, public PanelEditor {
public:
    explicit PluginPanel(PercussionPlugin& plugin)
        : ModelHolder(plugin), PanelEditor(pluginModel) {}
};

}  // namespace

std::unique_ptr<PanelLink> createPanel(PercussionPlugin& plugin) {
    return std::unique_ptr<PanelLink>(new (std::nothrow) PluginPanel(plugin));
}

}  // namespace drubel
