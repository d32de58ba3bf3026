// The plug-in's side of its panel: the editor operations the host drives, and the note of every
// parameter change. The VST 2 panel (editor/pluginpanel) provides `createPanel`.
#pragma once

#include <memory>

#include "vst2/aeffectx.h"

namespace drubel {

class PercussionPlugin;

class PanelLink {
public:
    virtual ~PanelLink() = default;
    virtual bool getRect(vst2::ERect** rect) = 0;
    virtual bool open(void* parentWindow) = 0;
    virtual void close() = 0;
    virtual void idle() = 0;
    // From any thread, the audio thread included: it only marks the change for the panel.
    virtual void parameterChanged(int index) = 0;
    // A kit's name or a sound name of another kit changed (any thread): the panel's menus
    // follow at its next idle.
    virtual void kitNamesChanged() {}
    // The host's keys (effEditKeyDown, effEditKeyUp); true when the panel used the key.
    virtual bool keyDown(int character, int virtualKey, int modifiers) {
        (void)character;
        (void)virtualKey;
        (void)modifiers;
        return false;
    }
    virtual bool keyUp(int character, int virtualKey, int modifiers) {
        (void)character;
        (void)virtualKey;
        (void)modifiers;
        return false;
    }
};

std::unique_ptr<PanelLink> createPanel(PercussionPlugin& plugin);

}  // namespace drubel
