// A small VST 2 host for the X11 test: loads drubel.so, opens its panel in a top-level X11 window
// of its own, calls the editor idle at 50 Hz and prints every automation and edit bracket the
// plug-in sends. On SIGTERM it writes a screenshot of its window as PNG and exits. With
// --report it also prints, on each SIGUSR1, the peak of its output since the last one (in
// dBFS), and at the end the program's name and the names of the 24 sounds. With --play it plays
// two sets of notes itself, with sound 14 selected so that its key strip is open, prints which
// sound keys and strip keys light in each against a silent picture, writes the screenshot of the
// first set and exits.
//
//   drubel_xhost <drubel.so> <screenshot.png> [--report | --play]
#include <dlfcn.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vst2/aeffectx.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using namespace vst2;

std::atomic<bool> stop{false};
// The host's window, which audioMasterSizeWindow resizes.
xcb_connection_t* hostConnection = nullptr;
xcb_window_t hostWindow = 0;
std::atomic<bool> peakAsked{false};

void printNames(AEffect* effect) {
    char program[64] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, program, 0.0f);
    std::printf("program %s\n", program);
    for (int s = 0; s < 24; ++s) {
        char name[17] = {};
        for (int c = 0; c < 16; ++c) {
            const float v = effect->getParameter(effect, 87 * s + 70 + c);
            name[c] = static_cast<char>(std::lround(v * 255.0f));
        }
        std::printf("sound %d %s\n", s, name);
    }
}

VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*, float opt) {
    switch (opcode) {
        case audioMasterVersion:
            return 2400;
        case audioMasterAutomate:
            std::printf("automate %d %.6f\n", index, opt);
            break;
        case audioMasterBeginEdit:
            std::printf("begin %d\n", index);
            break;
        case audioMasterEndEdit:
            std::printf("end %d\n", index);
            break;
        case audioMasterSizeWindow: {
            if (hostWindow == 0) return 0;
            const uint32_t size[2] = {static_cast<uint32_t>(index), static_cast<uint32_t>(value)};
            xcb_configure_window(hostConnection, hostWindow,
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_flush(hostConnection);
            std::printf("size %d %d\n", index, static_cast<int>(value));
            break;
        }
        default:
            return 0;
    }
    std::fflush(stdout);
    return 1;
}

// The window's pixels as RGB; empty when the server gives none.
std::vector<unsigned char> grab(xcb_connection_t* c, xcb_window_t w, int width, int height) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
    if (image == nullptr) return {};
    const uint8_t* data = xcb_get_image_data(image);
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
        rgb[i * 3 + 0] = data[i * 4 + 2];
        rgb[i * 3 + 1] = data[i * 4 + 1];
        rgb[i * 3 + 2] = data[i * 4 + 0];
    }
    std::free(image);
    return rgb;
}

bool screenshot(xcb_connection_t* c, xcb_window_t w, int width, int height, const char* path) {
    const std::vector<unsigned char> rgb = grab(c, w, width, height);
    return !rgb.empty() && stbi_write_png(path, width, height, 3, rgb.data(), width * 3) != 0;
}

// --play: the lights against the notes. The panel's sound keys are 17-pixel rows from the
// bottom of {58, 39, 172, 447}; the strip's first five keys (C to E) light inside these areas.
struct Area {
    int left, top, right, bottom;
};

Area soundKey(int s) {
    return {60, 448 - 17 * (s + 1), 160, 445 - 17 * s};
}

constexpr Area kStripKeys[] = {{192, 484, 205, 491},
                               {201, 467, 210, 479},
                               {207, 484, 219, 491},
                               {215, 467, 224, 479},
                               {221, 484, 233, 491}};

bool differs(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width,
             const Area& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) return true;
        }
    }
    return false;
}

void render(AEffect* e, float** outputs) {
    e->processReplacing(e, nullptr, outputs, 256);
}

// Plays `notes` (status, note pairs) for `ms`, retriggered on every block so that even the
// shortest sound stays lit, idling the editor at 50 Hz.
void playFor(AEffect* e, float** outputs, const std::vector<std::pair<int, int>>& notes, int ms) {
    for (int t = 0; t < ms; t += 20) {
        std::vector<VstMidiEvent> events(notes.size());
        std::vector<VstEvent*> list;
        for (size_t i = 0; i < notes.size(); ++i) {
            events[i].type = kVstMidiType;
            events[i].byteSize = sizeof(VstMidiEvent);
            events[i].midiData[0] = static_cast<char>(notes[i].first);
            events[i].midiData[1] = static_cast<char>(notes[i].second);
            events[i].midiData[2] = 110;
            list.push_back(reinterpret_cast<VstEvent*>(&events[i]));
        }
        // VstEvents declares two pointers; a longer list follows it in the same block.
        std::vector<char> block(sizeof(VstEvents) + sizeof(VstEvent*) * list.size());
        auto* header = reinterpret_cast<VstEvents*>(block.data());
        header->numEvents = static_cast<VstInt32>(list.size());
        std::memcpy(header->events, list.data(), sizeof(VstEvent*) * list.size());
        e->dispatcher(e, effProcessEvents, 0, 0, header, 0.0f);
        render(e, outputs);
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
        poll(nullptr, 0, 20);
    }
}

void printLit(const char* what, const std::vector<unsigned char>& silent,
              const std::vector<unsigned char>& now, int width) {
    std::printf("%s sounds", what);
    for (int s = 0; s < 24; ++s) {
        if (differs(silent, now, width, soundKey(s))) std::printf(" %d", s);
    }
    std::printf(" strip");
    for (int k = 0; k < 5; ++k) {
        if (differs(silent, now, width, kStripKeys[k])) std::printf(" %d", k);
    }
    std::printf("\n");
    std::fflush(stdout);
}

void playAndShow(AEffect* e, float** outputs, xcb_connection_t* c, xcb_window_t window, int width,
                 int height, const char* path) {
    e->setParameter(e, 2113, 13.0f / 23.0f);  // sound 14: the strip opens for it
    playFor(e, outputs, {}, 800);
    const std::vector<unsigned char> silent = grab(c, window, width, height);
    // Sounds 1, 3 and 7 by their notes; sound 14 by notes 60 and 64 on its channel (2).
    playFor(e, outputs, {{0x90, 36}, {0x90, 38}, {0x90, 42}, {0x91, 60}, {0x91, 64}}, 400);
    const std::vector<unsigned char> first = grab(c, window, width, height);
    if (silent.empty() || first.empty()) return;
    printLit("first", silent, first, width);
    stbi_write_png(path, width, height, 3, first.data(), width * 3);
    // A suspend silences everything; then sounds 5 and 10, and sound 14's note 62.
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    playFor(e, outputs, {{0x90, 40}, {0x90, 45}, {0x91, 62}}, 400);
    const std::vector<unsigned char> second = grab(c, window, width, height);
    if (!second.empty()) printLit("second", silent, second, width);
}

}  // namespace

int main(int argc, char** argv) {
    const bool report = argc == 4 && std::strcmp(argv[3], "--report") == 0;
    const bool play = argc == 4 && std::strcmp(argv[3], "--play") == 0;
    if (argc != 3 && !report && !play) {
        std::fprintf(stderr, "usage: %s drubel.so screenshot.png [--report | --play]\n", argv[0]);
        return 2;
    }
    std::signal(SIGTERM, [](int) { stop.store(true); });
    std::signal(SIGUSR1, [](int) { peakAsked.store(true); });
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<AEffect* (*)(HostCallback)>(dlsym(library, "VSTPluginMain"));
    AEffect* effect = entry != nullptr ? entry(callback) : nullptr;
    if (effect == nullptr) return 1;
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, 256, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    ERect* rect = nullptr;
    if (effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f) == 0 || rect == nullptr) {
        return 1;
    }
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[1] = {screen->black_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    const char title[] = "Drubel test host";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    xcb_map_window(c, window);
    xcb_flush(c);
    hostConnection = c;
    hostWindow = window;
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window));
    // Hosts open and close the editor as often as they like: once more before the test.
    for (int round = 0; round < 2; ++round) {
        if (round == 1) effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        if (effect->dispatcher(effect, effEditOpen, 0, 0, parent, 0.0f) == 0) {
            std::fprintf(stderr, "the editor did not open\n");
            return 1;
        }
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    std::printf("open %d %d\n", width, height);
    std::fflush(stdout);
    float block[8][256];
    float* outputs[8];
    for (int i = 0; i < 8; ++i) outputs[i] = block[i];
    float peak = 0.0f;
    if (play) {
        playAndShow(effect, outputs, c, window, width, height, argv[2]);
        stop.store(true);
    }
    while (!stop.load()) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) std::free(e);
        effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        effect->processReplacing(effect, nullptr, outputs, 256);
        for (const auto& channel : block) {
            for (float x : channel) peak = std::fmax(peak, std::fabs(x));
        }
        if (peakAsked.exchange(false)) {
            std::printf("peak %.1f\n", peak > 0.0f ? 20.0 * std::log10(peak) : -999.0);
            std::fflush(stdout);
            peak = 0.0f;
        }
        poll(nullptr, 0, 20);
    }
    if (report) printNames(effect);
    const bool shot = play || screenshot(c, window, width, height, argv[2]);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    std::printf("closed\n");
    return shot ? 0 : 1;
}
