// The panel in a Win32 window, for wine under Xvfb: a small host opens the editors of two
// instances in top-level windows of its own, pumps messages and calls the editor idle as hosts
// do, captures each window's client area with BitBlt and compares it with the Linux panel's
// golden image pixel for pixel. Input comes from a second thread while the host idles, as a
// user's would: posted messages drag and Ctrl-click a knob of one panel, open a menu on the other
// and close it with Escape, turn a knob with the wheel with and without Shift, and Alt+click a
// sound key and type its new name; the user's mouse (SendInput) drags a knob out of the window.
// Then the cases of a host's window life: the
// parent destroyed before the editor is closed, and the window class given back when the DLL is
// unloaded, so that a second load opens its panel again. Last, the zoom stored in the user's
// registry key: a fresh load opens at 150 and 200 % with the Linux panel's zoomed pictures
// (panel_150.png and panel_200.png beside the golden image). Prints "N passed, M failed".
//
//   drubel_winpanel.exe <drubel.dll> <golden.png> <folder for captures that differ>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vst2/aeffectx.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using namespace vst2;

constexpr int kWidth = 769;
constexpr int kHeight = 505;
constexpr int kCutoff = 31;                // sound 1's Cutoff, its knob at (418,91)-(456,129)
constexpr int kResonance = 32;             // its knob at (465,91)-(503,129)
constexpr int kSound4Name = 3 * 87 + 70;   // the first of sound 4's name characters
constexpr int kKey4X = 108, kKey4Y = 387;  // inside sound 4's key
constexpr const char* kNewName = "Win Kick";

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what) {
    ++(ok ? passed : failed);
    if (!ok) std::printf("FAIL: %s\n", what.c_str());
}

struct Call {
    VstInt32 opcode;
    VstInt32 index;
    float value;
};

// What each instance sent to the host, kept by instance.
struct Record {
    AEffect* effect = nullptr;
    std::vector<Call> calls;
};
Record records[2];

VstIntPtr callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
    switch (opcode) {
        case audioMasterVersion:
            return 2400;
        case audioMasterAutomate:
        case audioMasterBeginEdit:
        case audioMasterEndEdit:
            for (Record& r : records) {
                if (r.effect == effect && effect != nullptr)
                    r.calls.push_back({opcode, index, opt});
            }
            return 1;
        default:
            return 0;
    }
}

VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    return e->dispatcher(e, opcode, 0, value, ptr, 0.0f);
}

AEffect* makeInstance(HMODULE library) {
    auto entry = reinterpret_cast<AEffect* (*)(HostCallback)>(
        reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
    AEffect* e = entry != nullptr ? entry(callback) : nullptr;
    if (e == nullptr) return nullptr;
    dispatch(e, effOpen);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(e, effSetBlockSize, 256);
    dispatch(e, effMainsChanged, 1);
    return e;
}

void closeInstance(AEffect* e) {
    dispatch(e, effMainsChanged, 0);
    dispatch(e, effClose);
}

LRESULT CALLBACK hostProcedure(HWND h, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcW(h, message, w, l);
}

HWND makeHostWindow(int x, int y, int width = kWidth, int height = kHeight) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSW c{};
        c.lpfnWndProc = hostProcedure;
        c.hInstance = GetModuleHandleW(nullptr);
        c.lpszClassName = L"DrubelTestHost";
        c.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        registered = RegisterClassW(&c) != 0;
    }
    HWND w = CreateWindowExW(0, L"DrubelTestHost", L"Drubel", WS_POPUP, x, y, width, height,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Shown without activation, wine leaves the window to no window manager, and destroying it
    // need not wait for one.
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    return w;
}

// The host's loop: messages, then each open editor's idle, about 100 times a second.
void run(const std::vector<AEffect*>& editors, int milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    do {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageW(&m);
        }
        for (AEffect* e : editors) dispatch(e, effEditIdle);
        Sleep(10);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
}

bool openEditor(AEffect* e, HWND parent, int width = kWidth, int height = kHeight) {
    ERect* rect = nullptr;
    if (dispatch(e, effEditGetRect, 0, &rect) == 0 || rect == nullptr) return false;
    check(rect->right - rect->left == width && rect->bottom - rect->top == height,
          "the editor is " + std::to_string(width) + " x " + std::to_string(height));
    return dispatch(e, effEditOpen, 0, parent) != 0;
}

// The client area as the screen shows it, 0xRRGGBB per pixel.
std::vector<uint32_t> capture(HWND w, int width = kWidth, int height = kHeight) {
    std::vector<uint32_t> pixels;
    HDC dc = GetDC(w);
    if (dc == nullptr) return pixels;
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        if (BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY)) {
            GdiFlush();
            const auto* p = static_cast<const uint32_t*>(bits);
            pixels.assign(p, p + static_cast<size_t>(width) * height);
            for (uint32_t& v : pixels) v &= 0xFFFFFFu;
        }
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(w, dc);
    return pixels;
}

void writePng(const std::vector<uint32_t>& pixels, const std::string& path, int width = kWidth,
              int height = kHeight) {
    std::vector<unsigned char> rgb(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        rgb[i * 3 + 0] = (pixels[i] >> 16) & 255;
        rgb[i * 3 + 1] = (pixels[i] >> 8) & 255;
        rgb[i * 3 + 2] = pixels[i] & 255;
    }
    stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
}

struct Area {
    int left, top, right, bottom;
};
constexpr Area kWhole{0, 0, kWidth, kHeight};

// Pixels inside `a` that differ; with `report`, the first of them is printed.
long differing(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y, Area a,
               bool report = true) {
    if (x.size() != y.size() || x.empty()) return -1;
    long n = 0;
    for (int row = a.top; row < a.bottom; ++row) {
        for (int col = a.left; col < a.right; ++col) {
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            if (x[i] == y[i]) continue;
            if (n++ == 0 && report)
                std::printf("  first difference at (%d,%d): %06x, not %06x\n", col, row, x[i],
                            y[i]);
        }
    }
    return n;
}

std::vector<uint32_t>& withoutHint(std::vector<uint32_t>& pixels) {
    for (int row = 282; row < 298 && !pixels.empty(); ++row) {
        for (int col = 524; col < 700; ++col) pixels[static_cast<size_t>(row) * kWidth + col] = 0;
    }
    return pixels;
}

std::string folder;
std::vector<uint32_t> golden;

// A PNG of the given size as 0xRRGGBB pixels; empty when it cannot be read or has another size.
std::vector<uint32_t> loadPicture(const char* path, int width, int height) {
    int w = 0, h = 0, n = 0;
    unsigned char* rgb = stbi_load(path, &w, &h, &n, 3);
    std::vector<uint32_t> pixels;
    if (rgb != nullptr && w == width && h == height) {
        pixels.resize(static_cast<size_t>(w) * h);
        for (size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
        }
    }
    stbi_image_free(rgb);
    return pixels;
}

void checkGolden(const std::vector<uint32_t>& shot, const std::string& name) {
    const long n = differing(shot, golden, kWhole);
    if (n != 0) writePng(shot, folder + "\\" + name + ".png");
    std::printf("%s: %ld pixels unlike the golden image\n", name.c_str(), n);
    check(n == 0, name + " equals the golden image");
}

// Mouse messages to a panel window, posted from a thread of their own while the host runs.
struct Post {
    UINT message;
    WPARAM keys;  // for the wheel: its delta and key state
    int x, y;
    DWORD pauseMs;
    bool input = false;  // sent as the user's mouse (SendInput), not posted to the panel
};

void sendInput(HWND panel, const Post& p) {
    POINT s{p.x, p.y};
    ClientToScreen(panel, &s);
    INPUT i{};
    i.type = INPUT_MOUSE;
    i.mi.dx = MulDiv(s.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    i.mi.dy = MulDiv(s.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    i.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if (p.message == WM_LBUTTONDOWN) i.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    if (p.message == WM_LBUTTONUP) i.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(1, &i, sizeof i);
}

void postAll(HWND panel, const std::vector<Post>& posts) {
    std::thread sender([panel, &posts] {
        for (const Post& p : posts) {
            LPARAM where = MAKELPARAM(p.x, p.y);
            if (p.message == WM_MOUSEWHEEL) {
                POINT s{p.x, p.y};
                ClientToScreen(panel, &s);
                where = MAKELPARAM(s.x, s.y);
            }
            if (p.input) {
                sendInput(panel, p);
            } else {
                PostMessageW(panel, p.message, p.keys, where);
            }
            Sleep(p.pauseMs);
        }
    });
    // The host idles meanwhile: the drag's modal loop reads the messages as they come.
    const DWORD started = GetTickCount();
    DWORD total = 0;
    for (const Post& p : posts) total += p.pauseMs;
    while (GetTickCount() - started < total + 200) run({records[0].effect, records[1].effect}, 20);
    sender.join();
    run({records[0].effect, records[1].effect}, 100);
}

int count(const std::vector<Call>& calls, VstInt32 opcode, VstInt32 index) {
    int n = 0;
    for (const Call& c : calls) n += c.opcode == opcode && c.index == index;
    return n;
}

// One begin and one end of `index`, only its changes between them; the last value.
float oneGesture(const std::vector<Call>& calls, VstInt32 index, const std::string& what) {
    check(count(calls, audioMasterBeginEdit, index) == 1, what + ": one begin edit");
    check(count(calls, audioMasterEndEdit, index) == 1, what + ": one end edit");
    bool ordered = calls.size() >= 3 && calls.front().opcode == audioMasterBeginEdit &&
                   calls.back().opcode == audioMasterEndEdit;
    float last = -1.0f;
    for (size_t i = 1; ordered && i + 1 < calls.size(); ++i) {
        ordered = calls[i].opcode == audioMasterAutomate && calls[i].index == index;
        last = calls[i].value;
    }
    check(ordered, what + ": the changes lie between the bracket");
    return last;
}

void panelsAndInput(HMODULE library) {
    AEffect* a = makeInstance(library);
    AEffect* b = makeInstance(library);
    check(a != nullptr && b != nullptr, "two instances");
    if (a == nullptr || b == nullptr) return;
    records[0].effect = a;
    records[1].effect = b;
    HWND hostA = makeHostWindow(0, 0);
    HWND hostB = makeHostWindow(800, 0);
    check(openEditor(a, hostA) && openEditor(b, hostB), "both editors open");
    HWND panelA = GetWindow(hostA, GW_CHILD);
    HWND panelB = GetWindow(hostB, GW_CHILD);
    RECT client{};
    check(panelA != nullptr && panelB != nullptr && GetClientRect(panelA, &client) &&
              client.right == kWidth && client.bottom == kHeight,
          "each panel is a 769 x 505 child of its host window");
    run({a, b}, 300);
    checkGolden(capture(hostA), "panel-a");
    checkGolden(capture(hostB), "panel-b");

    // A drag on A's Cutoff, which starts at its top: 40 pixels down take it to 0.8.
    const float cutoffB = b->getParameter(b, kCutoff);
    std::vector<Post> drag{{WM_LBUTTONDOWN, MK_LBUTTON, 437, 110, 30}};
    for (int y = 115; y <= 150; y += 5) drag.push_back({WM_MOUSEMOVE, MK_LBUTTON, 437, y, 20});
    drag.push_back({WM_LBUTTONUP, 0, 437, 150, 30});
    postAll(panelA, drag);
    const float last = oneGesture(records[0].calls, kCutoff, "drag");
    std::printf("drag: %zu host calls, last value %.6f\n", records[0].calls.size(), last);
    check(std::fabs(last - 0.8f) < 0.001f, "the drag takes Cutoff to 0.8");
    check(std::fabs(a->getParameter(a, kCutoff) - 0.8f) < 0.001f, "the plug-in has 0.8");
    check(records[1].calls.empty() && b->getParameter(b, kCutoff) == cutoffB,
          "the other instance saw nothing");

    // Keys: a click opens B's filter sync menu over the panel, and Escape closes it unchosen.
    postAll(panelB, {{WM_LBUTTONDOWN, MK_LBUTTON, 430, 221, 20}, {WM_LBUTTONUP, 0, 430, 221, 20}});
    check(differing(capture(hostB), golden, kWhole, false) > 0, "a click opens the menu");
    postAll(panelB, {{WM_KEYDOWN, VK_ESCAPE, 0, 0, 20}});
    checkGolden(capture(hostB), "panel-b-escape");
    check(records[1].calls.empty(), "the menu closed by Escape changed nothing");

    // What idle presented equals a panel drawn whole, but for the hint line, which names the
    // control last touched and is empty in a new panel.
    std::vector<uint32_t> moved = capture(hostA);
    const Area knob{418, 91, 456, 129};
    check(differing(moved, golden, knob, false) > 0, "the knob shows its new value");
    dispatch(a, effEditClose);
    check(!IsWindow(panelA), "closing the editor destroys its window");
    check(openEditor(a, hostA), "the editor opens again");
    run({a, b}, 200);
    std::vector<uint32_t> fresh = capture(hostA);
    check(differing(withoutHint(fresh), withoutHint(moved), kWhole) == 0,
          "a new panel shows the same picture");
    panelA = GetWindow(hostA, GW_CHILD);

    // Ctrl-click: the knob's default, in one gesture.
    records[0].calls.clear();
    postAll(panelA, {{WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 437, 110, 20},
                     {WM_LBUTTONUP, MK_CONTROL, 437, 110, 20}});
    const float reset = oneGesture(records[0].calls, kCutoff, "ctrl-click");
    check(reset == cutoffB, "Ctrl-click gives the default back");

    // The user's mouse: a drag that leaves the window and ends below it still ends, as the
    // panel holds the mouse; Cutoff goes down to 0 on the way.
    records[0].calls.clear();
    std::vector<Post> out{{WM_MOUSEMOVE, 0, 437, 110, 20, true},
                          {WM_LBUTTONDOWN, 0, 437, 110, 30, true}};
    for (int y = 150; y <= 590; y += 40) out.push_back({WM_MOUSEMOVE, 0, 437, y, 20, true});
    out.push_back({WM_LBUTTONUP, 0, 437, 590, 30, true});
    postAll(panelA, out);
    const float outside = oneGesture(records[0].calls, kCutoff, "drag out of the window");
    check(outside == 0.0f, "the drag out of the window takes Cutoff to 0");

    // The wheel on B's Resonance, which starts at 0: one notch up, then one with Shift.
    const float r0 = b->getParameter(b, kResonance);
    postAll(panelB, {{WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 484, 110, 20}});
    const float r1 = b->getParameter(b, kResonance);
    postAll(panelB, {{WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, WHEEL_DELTA), 484, 110, 20}});
    const float r2 = b->getParameter(b, kResonance);
    std::printf("wheel: resonance %.6f, %.6f, %.6f\n", r0, r1, r2);
    check(r1 > r0 && std::fabs((r1 - r0) - 10.0f * (r2 - r1)) < 1e-4f,
          "a notch turns the knob, with Shift a tenth as far");
    check(count(records[1].calls, audioMasterBeginEdit, kResonance) == 2,
          "each notch is a gesture");

    // Alt+click on sound 4's key opens its rename field; the keys typed then name the sound.
    // Alt is read from the thread's key state, as a user's held key would set it.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_MENU] = 0x80;
    SetKeyboardState(keys);
    postAll(panelB, {{WM_LBUTTONDOWN, MK_LBUTTON, kKey4X, kKey4Y, 20},
                     {WM_LBUTTONUP, 0, kKey4X, kKey4Y, 20}});
    keys[VK_MENU] = 0;
    SetKeyboardState(keys);
    std::vector<Post> typing{{WM_KEYDOWN, VK_END, 0, 0, 5}};
    for (int i = 0; i < 16; ++i) typing.push_back({WM_KEYDOWN, VK_BACK, 0, 0, 5});
    for (const char c : std::string(kNewName)) typing.push_back({WM_CHAR, WPARAM(c), 0, 0, 5});
    typing.push_back({WM_KEYDOWN, VK_RETURN, 0, 0, 20});
    postAll(panelB, typing);
    std::string named;
    for (int i = 0; i < 16; ++i) {
        named += static_cast<char>(std::lround(b->getParameter(b, kSound4Name + i) * 255.0f));
    }
    std::printf("rename: \"%s\"\n", named.c_str());
    check(named.compare(0, std::string(kNewName).size(), kNewName) == 0,
          "Alt+click and typing rename the sound");

    // A host that destroys its window before closing the editor.
    DestroyWindow(hostB);
    check(!IsWindow(panelB), "the panel goes with its parent");
    run({a, b}, 50);
    dispatch(b, effEditClose);

    dispatch(a, effEditClose);
    DestroyWindow(hostA);
    closeInstance(a);
    closeInstance(b);
    records[0] = {};
    records[1] = {};
}

// The zoom as the user's registry key holds it; 0 removes it.
void storeZoom(int zoom) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Morvane\\Drubel", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const DWORD value = static_cast<DWORD>(zoom);
    if (zoom == 0) {
        RegDeleteValueW(key, L"Zoom");
    } else {
        RegSetValueExW(key, L"Zoom", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
    }
    RegCloseKey(key);
}

// The panel at a zoom stored in an earlier session: a fresh load of the DLL reads it, the
// editor asks for the zoomed size and shows the Linux panel's picture at that zoom.
void zoomedPanel(const char* dll, int zoom, const std::string& goldenPath) {
    const std::string name = "panel-" + std::to_string(zoom);
    const int width = (kWidth * zoom + 99) / 100;
    const int height = (kHeight * zoom + 99) / 100;
    const std::vector<uint32_t> expected = loadPicture(goldenPath.c_str(), width, height);
    check(!expected.empty(), name + ": its golden image");
    storeZoom(zoom);
    HMODULE library = LoadLibraryA(dll);
    AEffect* e = library != nullptr ? makeInstance(library) : nullptr;
    check(e != nullptr, name + ": an instance");
    if (e != nullptr && !expected.empty()) {
        HWND host = makeHostWindow(0, 0, width, height);
        check(openEditor(e, host, width, height), name + ": the editor opens");
        run({e}, 300);
        const std::vector<uint32_t> shot = capture(host, width, height);
        long n = shot.size() == expected.size() ? 0 : -1;
        for (size_t i = 0; n >= 0 && i < shot.size(); ++i) n += shot[i] != expected[i];
        if (n != 0) writePng(shot, folder + "\\" + name + ".png", width, height);
        std::printf("%s: %ld pixels unlike the golden image\n", name.c_str(), n);
        check(n == 0, name + " equals the golden image");
        dispatch(e, effEditClose);
        DestroyWindow(host);
    }
    if (e != nullptr) closeInstance(e);
    if (library != nullptr) FreeLibrary(library);
}

// One instance's panel on its own, for a library loaded again.
void panelAlone(HMODULE library, const std::string& name) {
    AEffect* e = makeInstance(library);
    check(e != nullptr, name + ": an instance");
    if (e == nullptr) return;
    HWND host = makeHostWindow(0, 0);
    check(openEditor(e, host), name + ": the editor opens");
    run({e}, 300);
    checkGolden(capture(host), name);
    dispatch(e, effEditClose);
    DestroyWindow(host);
    closeInstance(e);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s drubel.dll golden.png folder\n", argv[0]);
        return 2;
    }
    folder = argv[3];
    golden = loadPicture(argv[2], kWidth, kHeight);
    if (golden.empty()) {
        std::printf("FAIL: no golden image %s\n0 passed, 1 failed\n", argv[2]);
        return 1;
    }

    HMODULE library = LoadLibraryA(argv[1]);
    check(library != nullptr, "the DLL loads");
    if (library != nullptr) {
        panelsAndInput(library);
        // The panel's class, found through a window of it, is given back with the DLL.
        AEffect* e = makeInstance(library);
        HWND host = makeHostWindow(0, 0);
        wchar_t name[64] = {};
        if (e != nullptr && openEditor(e, host)) {
            GetClassNameW(GetWindow(host, GW_CHILD), name, 64);
            dispatch(e, effEditClose);
        }
        if (e != nullptr) closeInstance(e);
        DestroyWindow(host);
        check(name[0] != 0, "the panel's window class has a name");
        FreeLibrary(library);
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        check(!GetClassInfoExW(library, name, &info), "unloading unregisters the window class");
        library = LoadLibraryA(argv[1]);
        check(library != nullptr, "the DLL loads again");
        if (library != nullptr) {
            panelAlone(library, "panel-reloaded");
            FreeLibrary(library);
        }
        const std::string goldens(argv[2], std::strlen(argv[2]) - std::strlen("panel.png"));
        for (const int zoom : {150, 200}) {
            zoomedPanel(argv[1], zoom, goldens + "panel_" + std::to_string(zoom) + ".png");
        }
        storeZoom(0);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
