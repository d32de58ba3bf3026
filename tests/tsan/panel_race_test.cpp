// The panel and the audio thread at once: the audio thread renders blocks and automates
// parameters (the selected sound and the Output that picks the shown delay among them) while the
// panel's thread opens the editor on the offscreen window, idles, drags a knob and a number
// display, plays a sound key, renames a sound, opens the kit menu and closes the editor again,
// cycle after cycle. Built with ThreadSanitizer it must report
// nothing.
//
// Usage: drubel_panel_race_tests [cycles]
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <thread>

#include "editor/editor.h"
#include "gui/offscreenwindow.h"
#include "plugin/drumsynth.h"

namespace {

using drubel::PercussionPlugin;
using vst2::VstInt32;
using vst2::VstIntPtr;

VstIntPtr hostCallback(vst2::AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

void audio(PercussionPlugin& plugin, const std::atomic<bool>& stop, std::atomic<long>& blocks) {
    float buffers[8][64];
    float* outputs[8];
    for (int o = 0; o < 8; ++o) outputs[o] = buffers[o];
    std::mt19937 random(7);
    while (!stop.load()) {
        for (int k = 0; k < 8; ++k) {
            plugin.setParameter(static_cast<VstInt32>(random() % drubel::kNumParameters),
                                static_cast<float>(random() % 1000) / 999.0f);
        }
        plugin.setParameter(drubel::globalParamIndex(drubel::kSelectedSound),
                            static_cast<float>(random() % 24) / 23.0f);
        plugin.processReplacing(nullptr, outputs, 64);
        blocks.fetch_add(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;
    gui::setWindowFactory(&gui::OffscreenWindow::create);
    PercussionPlugin plugin(&hostCallback);
    plugin.setSampleRate(44100.0f);
    plugin.setBlockSize(64);
    plugin.resume();
    auto* editor = static_cast<drubel::PanelEditor*>(plugin.panelLink());
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audioThread(audio, std::ref(plugin), std::cref(stop), std::ref(blocks));
    int opened = 0;
    for (int c = 0; c < cycles; ++c) {
        if (!editor->open(nullptr)) continue;
        ++opened;
        gui::OffscreenWindow* window = gui::OffscreenWindow::last();
        for (int i = 0; i < 4; ++i) editor->idle();
        std::deque<gui::MouseState> knob{{{437, 100}, gui::kLButton}, {{437, 90}, gui::kLButton}};
        window->press(*editor->getFrame(), {437, 110}, gui::kLButton, knob);
        std::deque<gui::MouseState> display{{{210, 45}, gui::kLButton}};
        window->press(*editor->getFrame(), {210, 50}, gui::kLButton, display);
        editor->idle();
        // A sound key plays a note (queued for the audio thread), another is renamed by typing,
        // and the kit menu opens and closes.
        gui::CFrame& frame = *editor->getFrame();
        window->press(frame, {120, 438}, gui::kLButton, {{{120, 438}, 0}});
        window->press(frame, {110, 404}, gui::kLButton | gui::kAlt, {{{110, 404}, 0}});
        frame.onKeyDown(0, gui::kVirtualKeyEnd, 0);
        frame.onKeyDown('0' + c % 10, gui::kVirtualKeyNone, 0);
        frame.onKeyDown(0, gui::kVirtualKeyReturn, 0);
        window->press(frame, {134, 19}, gui::kLButton, {{{134, 19}, 0}});
        editor->idle();
        frame.onKeyDown(0, gui::kVirtualKeyEscape, 0);
        editor->idle();
        editor->close();
    }
    stop.store(true);
    audioThread.join();
    std::printf("%d of %d cycles opened, %ld blocks rendered meanwhile\n", opened, cycles,
                blocks.load());
    return opened == cycles && blocks.load() > 0 ? 0 : 1;
}
