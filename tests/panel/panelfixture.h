// A plug-in instance with its panel open on the offscreen window, and a host callback that
// records what the panel sends to the host (automation and edit brackets). The settings file
// lives in a temporary home folder.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "editor/editor.h"
#include "gui/offscreenwindow.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"
#include "shared/outofmemory.h"
#include "temphome.h"

namespace drubel::test {

struct HostCall {
    int opcode;  // audioMasterAutomate, BeginEdit, EndEdit or SizeWindow
    int index;
    float value;
    bool operator==(const HostCall& o) const {
        return opcode == o.opcode && index == o.index && value == o.value;
    }
};

inline std::vector<HostCall>& hostCalls() {
    static std::vector<HostCall> calls;
    return calls;
}

inline vst2::VstIntPtr recordingHost(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32 index,
                                     vst2::VstIntPtr value, void*, float opt) {
    switch (opcode) {
        case vst2::audioMasterVersion:
            return 2400;
        case vst2::audioMasterAutomate:
        case vst2::audioMasterBeginEdit:
        case vst2::audioMasterEndEdit:
            hostCalls().push_back(
                {opcode, index, opcode == vst2::audioMasterAutomate ? opt : 0.0f});
            return 1;
        case vst2::audioMasterSizeWindow:  // width, height
            hostCalls().push_back({opcode, index, static_cast<float>(value)});
            return 1;
        default:
            return 0;
    }
}

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::setWindowFactory(&gui::OffscreenWindow::create);
        plugin = std::make_unique<PercussionPlugin>(&recordingHost);
        plugin->setSampleRate(44100.0f);
        plugin->resume();
        editor = static_cast<PanelEditor*>(plugin->panelLink());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override { hostCalls().clear(); }

    void open() {
        ASSERT_TRUE(editor->open(nullptr));
        window = gui::OffscreenWindow::last();
        hostCalls().clear();
    }
    gui::CFrame& frame() { return *editor->getFrame(); }
    // A press at `from`, the button held along `path`, released at its end.
    void drag(gui::CPoint from, std::vector<gui::CPoint> path, int modifiers = 0) {
        std::deque<gui::MouseState> states;
        for (const gui::CPoint& p : path) states.push_back({p, gui::kLButton | modifiers});
        states.push_back({path.empty() ? from : path.back(), modifiers});
        window->press(frame(), from, gui::kLButton | modifiers, states);
        editor->idle();
    }
    void click(gui::CPoint at, int modifiers = 0) { drag(at, {}, modifiers); }
    void setNative(int index, float native) {
        plugin->setParameter(index,
                             normalizeParam(native, descriptor(paramAddress(index).descriptor)));
    }
    void selectSound(int s) {
        setNative(globalParamIndex(kSelectedSound), static_cast<float>(s));
        editor->idle();
    }
    static std::vector<HostCall> gesture(int index, std::vector<float> values) {
        std::vector<HostCall> calls{{vst2::audioMasterBeginEdit, index, 0.0f}};
        for (float v : values) calls.push_back({vst2::audioMasterAutomate, index, v});
        calls.push_back({vst2::audioMasterEndEdit, index, 0.0f});
        return calls;
    }

    std::unique_ptr<PercussionPlugin> plugin;
    PanelEditor* editor = nullptr;
    gui::OffscreenWindow* window = nullptr;
};

}  // namespace drubel::test
