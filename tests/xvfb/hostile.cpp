// Hostile hosts against the real X11 window layer, with the plug-in linked in (so that the
// AddressSanitizer build checks it too): no display at all, a parent window that does not exist,
// idle before open, close without open, two opens, idle from another thread than open, the
// parent destroyed before effEditClose, the hover hint from the pointer's motion, and at last the
// display itself going away while a knob is being dragged (tests/xvfb/hostile.sh moves the
// pointer and kills the Xvfb). The plug-in must keep playing
// throughout; the program prints what the host saw and "survived" at the end.
//
//   drubel_xhostile
#include <poll.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "editor/editor.h"
#include "plugin/drumsynth.h"

namespace {

using vst2::AEffect;
using vst2::VstInt32;
using vst2::VstIntPtr;

VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
    switch (opcode) {
        case vst2::audioMasterVersion:
            return 2400;
        case vst2::audioMasterBeginEdit:
            std::printf("begin %d\n", index);
            break;
        case vst2::audioMasterEndEdit:
            std::printf("end %d\n", index);
            break;
        default:
            return 0;
    }
    std::fflush(stdout);
    return 1;
}

VstIntPtr dispatch(AEffect* e, VstInt32 opcode, void* ptr = nullptr) {
    return e->dispatcher(e, opcode, 0, 0, ptr, 0.0f);
}

void* asParent(xcb_window_t w) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(w));
}

// The peak of a fresh note over a few blocks: the plug-in still plays.
float playNote(AEffect* e) {
    static int note = 36;
    note = note == 59 ? 36 : note + 1;
    vst2::VstMidiEvent on{
        vst2::kVstMidiType, 32, 0, 0, 0, 0, {char(0x90), char(note), 110, 0}, 0, 0, 0, 0};
    vst2::VstEvents events{1, 0, {reinterpret_cast<vst2::VstEvent*>(&on), nullptr}};
    dispatch(e, vst2::effProcessEvents, &events);
    static float block[8][256];
    float* outputs[8];
    for (int o = 0; o < 8; ++o) outputs[o] = block[o];
    float peak = 0.0f;
    for (int b = 0; b < 8; ++b) {
        e->processReplacing(e, nullptr, outputs, 256);
        for (const auto& channel : block) {
            for (float x : channel) peak = std::fmax(peak, std::fabs(x));
        }
    }
    return peak;
}

int failures = 0;
void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok" : "FAIL", what);
    std::fflush(stdout);
    if (!ok) ++failures;
}

xcb_window_t makeParent(xcb_connection_t* c) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[1] = {screen->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 769, 505, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

void idleFor(AEffect* e, int times) {
    for (int i = 0; i < times; ++i) {
        dispatch(e, vst2::effEditIdle);
        poll(nullptr, 0, 10);
    }
}

}  // namespace

int main() {
    AEffect* e = drubel::PercussionPlugin::create(callback);
    if (e == nullptr) return 1;
    dispatch(e, vst2::effOpen);
    e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, vst2::effSetBlockSize, 0, 256, nullptr, 0.0f);
    e->dispatcher(e, vst2::effMainsChanged, 0, 1, nullptr, 0.0f);

    // No display at all.
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    check(dispatch(e, vst2::effEditOpen, asParent(0x200001)) == 0, "no display: open fails");
    idleFor(e, 2);
    dispatch(e, vst2::effEditClose);
    check(playNote(e) > 0.01f, "no display: plays");
    setenv("DISPLAY", display.c_str(), 1);

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    // A parent that does not exist; idle before open, close without open.
    idleFor(e, 2);
    dispatch(e, vst2::effEditClose);
    check(dispatch(e, vst2::effEditOpen, asParent(0x3FFFFF)) == 0, "no parent: open fails");
    idleFor(e, 2);
    dispatch(e, vst2::effEditClose);

    // Two opens, idle from another thread than open, close from a third.
    xcb_window_t parent = makeParent(c);
    check(dispatch(e, vst2::effEditOpen, asParent(parent)) == 1, "open");
    check(dispatch(e, vst2::effEditOpen, asParent(parent)) == 1, "open again");
    std::thread([e] { idleFor(e, 5); }).join();
    std::thread([e] { dispatch(e, vst2::effEditClose); }).join();
    check(playNote(e) > 0.01f, "threads: plays");

    // The parent destroyed before effEditClose.
    check(dispatch(e, vst2::effEditOpen, asParent(parent)) == 1, "open in the parent");
    idleFor(e, 3);
    xcb_destroy_window(c, parent);
    xcb_flush(c);
    idleFor(e, 5);
    dispatch(e, vst2::effEditClose);
    check(playNote(e) > 0.01f, "parent gone: plays");

    // The display goes away, in the middle of a drag (the script presses on Cutoff, then kills
    // the server): the drag ends, its edit is closed and everything after fails quietly.
    parent = makeParent(c);
    check(dispatch(e, vst2::effEditOpen, asParent(parent)) == 1, "open for the drag");
    // The hover hint follows the pointer's motion events (the script moves it onto Cutoff).
    auto* editor = static_cast<drubel::PanelEditor*>(
        static_cast<drubel::PercussionPlugin*>(vst2::PluginBase::fromEffect(e))->panelLink());
    std::printf("hover\n");
    std::fflush(stdout);
    bool hinted = false;
    for (int i = 0; i < 500 && !hinted; ++i) {
        idleFor(e, 1);
        hinted = editor->hint() != nullptr && editor->hint()->text().rfind("Cutoff ", 0) == 0;
    }
    check(hinted, "hover: the Cutoff hint");
    std::printf("ready\n");
    std::fflush(stdout);
    bool gone = false;
    for (int i = 0; i < 1500 && !gone; ++i) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
        gone = xcb_connection_has_error(c) != 0;
        dispatch(e, vst2::effEditIdle);
        playNote(e);
        poll(nullptr, 0, 10);
    }
    check(gone, "the display went away");
    idleFor(e, 3);
    dispatch(e, vst2::effEditClose);
    check(dispatch(e, vst2::effEditOpen, asParent(parent)) == 0, "no server: open fails");
    idleFor(e, 2);
    dispatch(e, vst2::effEditClose);
    check(playNote(e) > 0.01f, "display gone: plays");
    xcb_disconnect(c);
    dispatch(e, vst2::effClose);
    if (failures == 0) std::printf("survived\n");
    return failures == 0 ? 0 : 1;
}
