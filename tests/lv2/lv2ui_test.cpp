// The LV2 panel in a host of the test's own, under the Xvfb that tests/lv2/ui.sh starts: the
// panel's library loaded with dlopen, opened in an X11 parent window and wired to the real
// plug-in in lilv as hosts wire the two (the panel's port writes and messages into the
// plug-in's ports and event input, the notify port's messages and the port values back into
// port_event). The mouse reaches the panel as X11 events sent to its window, through the GUI
// kit's own event path. Its pictures are held against the VST 2 panel's: the golden pictures,
// and the VST 2 panel on the offscreen window given the same clicks.
#include <dlfcn.h>
#include <lv2/ui/ui.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "editor/editor.h"
#include "gui/offscreenwindow.h"
#include "lv2host.h"
#include "params/utilities.h"
#include "plugin/drumsynth.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace drubel::test {
namespace {

// No hover hint: the pictures then depend only on the clicks.
const bool settingsChosen = (TempHome::settings() = "Flags=0x8000C030\n", true);

using gui::CPoint;
using Picture = std::vector<uint32_t>;  // 0xRRGGBB, row by row

constexpr CPoint kEditButton{104, 19};
constexpr CPoint kKitButton{134, 19};
constexpr CPoint kSoloButton{72, 18};
constexpr CPoint kOutside{400, 450};

struct Write {
    uint32_t port;
    float value;                // a control port's
    std::vector<uint8_t> atom;  // an event's, header and body
};

// The VST 2 panel of a plug-in in this process, on the offscreen window: the reference.
class Vst2Panel {
public:
    Vst2Panel() {
        gui::setWindowFactory(&gui::OffscreenWindow::create);
        plugin = std::make_unique<PercussionPlugin>(&host);
        plugin->setSampleRate(44100.0f);
        plugin->resume();
        editor = static_cast<PanelEditor*>(plugin->panelLink());
        editor->open(nullptr);
        window = gui::OffscreenWindow::last();
    }
    void click(CPoint at, int modifiers = 0) {
        window->press(*editor->getFrame(), at, gui::kLButton | modifiers, {{at, modifiers}});
        editor->idle();
    }
    void key(int character, int virtualKey) {
        editor->getFrame()->onKeyDown(character, virtualKey, 0);
        editor->idle();
    }
    void drag(CPoint from, const std::vector<CPoint>& path) {
        std::deque<gui::MouseState> states;
        for (const CPoint& p : path) states.push_back({p, gui::kLButton});
        states.push_back({path.back(), 0});
        window->press(*editor->getFrame(), from, gui::kLButton, states);
        editor->idle();
    }
    Picture picture() {
        editor->idle();
        window = gui::OffscreenWindow::last();
        const gui::Image& image = window->screen();
        Picture p;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) p.push_back(image.row(y)[x] & 0xFFFFFFu);
        }
        return p;
    }
    CPoint entry(gui::COptionMenu* menu, int i) const {
        const gui::CRect r = menu->entryRect(i);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static vst2::VstIntPtr host(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32,
                                vst2::VstIntPtr, void*, float) {
        return opcode == vst2::audioMasterVersion ? 2400 : 0;
    }
    std::unique_ptr<PercussionPlugin> plugin;
    PanelEditor* editor = nullptr;
    gui::OffscreenWindow* window = nullptr;
};

Picture golden(const char* name) {
    int w = 0, h = 0, n = 0;
    const std::string path = std::string(DRUBEL_PANEL_GOLDEN "/") + name;
    unsigned char* rgb = stbi_load(path.c_str(), &w, &h, &n, 3);
    Picture p;
    for (int i = 0; rgb != nullptr && i < w * h; ++i) {
        p.push_back(uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2]);
    }
    stbi_image_free(rgb);
    return p;
}

// Writes a picture beside the build's output, for a look at a failure.
void writePng(const Picture& p, int width, const std::string& name) {
    if (width <= 0 || p.size() % width != 0) return;
    std::vector<unsigned char> rgb;
    for (uint32_t x : p) {
        rgb.push_back(static_cast<unsigned char>(x >> 16));
        rgb.push_back(static_cast<unsigned char>(x >> 8));
        rgb.push_back(static_cast<unsigned char>(x));
    }
    const std::string path = std::string(DRUBEL_PANEL_OUTPUT "/") + name;
    const int height = static_cast<int>(p.size() / width);
    stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3);
}

long unlike(const Picture& a, const Picture& b) {
    if (a.size() != b.size()) return static_cast<long>(std::max(a.size(), b.size()));
    long wrong = 0;
    for (size_t i = 0; i < a.size(); ++i) wrong += a[i] != b[i];
    return wrong;
}

// The host: the panel's library, its parent window and the plug-in it talks to.
class UiHost {
public:
    explicit UiHost(Lv2Host& dsp) : dsp(dsp) {
        library = dlopen(DRUBEL_LV2_BUNDLE "/drubel_ui.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return;
        auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(
            dlsym(library, "lv2ui_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr || std::strcmp(descriptor->URI, lv2::kUiUri) != 0) return;
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) return;
        screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // The pointer rests away from the panel.
        xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0,
                         screen->width_in_pixels - 1, screen->height_in_pixels - 1);
        parent = xcb_generate_id(connection);
        const uint32_t black = screen->black_pixel;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, kPanelWidth,
                          kPanelHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, &black);
        xcb_map_window(connection, parent);
        xcb_flush(connection);

        resize = {this, [](LV2UI_Feature_Handle h, int width, int height) {
                      static_cast<UiHost*>(h)->resized(width, height);
                      return 0;
                  }};
        touch = {this, [](LV2UI_Feature_Handle h, uint32_t port, bool grabbed) {
                     static_cast<UiHost*>(h)->touches.emplace_back(port, grabbed);
                 }};
        mapF = {LV2_URID__map, dsp.uridMap()};
        parentF = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
        resizeF = {LV2_UI__resize, &resize};
        touchF = {LV2_UI__touch, &touch};
        const LV2_Feature* features[] = {&mapF, &parentF, &resizeF, &touchF, nullptr};
        handle = descriptor->instantiate(descriptor, lv2::kPluginUri, DRUBEL_LV2_BUNDLE "/",
                                         &UiHost::written, this, &widget, features);
        if (handle == nullptr) return;
        // As hosts do: every control port's value once, then its changes.
        for (int i = 0; i < kNumParameters; ++i) {
            descriptor->port_event(handle, lv2::kFirstParameterPort + i, sizeof(float), 0,
                                   &dsp.ports[i]);
        }
    }
    ~UiHost() {
        if (handle != nullptr) descriptor->cleanup(handle);
        if (connection != nullptr) xcb_disconnect(connection);
    }
    bool ok() const { return handle != nullptr && idleInterface != nullptr; }

    // One cycle of the host: the panel's writes into the plug-in, a block, the notify port's
    // messages to the panel, the panel's idle.
    void cycle() {
        for (const Write& w : toPlugin) {
            if (w.atom.empty()) {
                dsp.ports[w.port - lv2::kFirstParameterPort] = w.value;
            } else {
                dsp.event(0, reinterpret_cast<const LV2_Atom*>(w.atom.data()));
            }
        }
        toPlugin.clear();
        dsp.run(256);
        const LV2_URID transfer = dsp.map(LV2_ATOM__eventTransfer);
        for (const auto& atom : dsp.notifyAtoms) {
            descriptor->port_event(handle, lv2::kNotifyPort, static_cast<uint32_t>(atom.size()),
                                   transfer, atom.data());
        }
        dsp.notifyAtoms.clear();
        EXPECT_EQ(idleInterface->idle(handle), 0);
    }
    void settle(int cycles = 30) {
        for (int i = 0; i < cycles; ++i) cycle();
    }

    // The mouse, as the X server tells the panel's window.
    void click(CPoint at, uint16_t modifiers = 0) {
        pointer(XCB_BUTTON_PRESS, at, modifiers);
        pointer(XCB_BUTTON_RELEASE, at, XCB_BUTTON_MASK_1 | modifiers);
        delivered();
    }
    // A key by its keysym (unshifted), as the server's keymap places it.
    void key(uint32_t keysym) {
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            connection,
            xcb_get_keyboard_mapping(connection, xcb_get_setup(connection)->min_keycode,
                                     xcb_get_setup(connection)->max_keycode -
                                         xcb_get_setup(connection)->min_keycode + 1),
            nullptr);
        ASSERT_NE(map, nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        const int count = xcb_get_keyboard_mapping_keysyms_length(map);
        int code = -1;
        for (int i = 0; i < count && code < 0; ++i) {
            if (syms[i] == keysym)
                code = xcb_get_setup(connection)->min_keycode + i / map->keysyms_per_keycode;
        }
        std::free(map);
        ASSERT_GE(code, 0) << keysym;
        xcb_key_press_event_t e{};
        e.response_type = XCB_KEY_PRESS;
        e.detail = static_cast<xcb_keycode_t>(code);
        e.root = screen->root;
        e.event = panelWindow();
        e.same_screen = 1;
        sendEvent(&e, sizeof(e));
        delivered();
    }
    void drag(CPoint from, const std::vector<CPoint>& path) {
        pointer(XCB_BUTTON_PRESS, from, 0);
        for (const CPoint& p : path) pointer(XCB_MOTION_NOTIFY, p, XCB_BUTTON_MASK_1);
        pointer(XCB_BUTTON_RELEASE, path.back(), XCB_BUTTON_MASK_1);
        delivered();
    }

    // The parent window's pixels, once the panel's drawing has reached the server.
    Picture picture() {
        sync();
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, parent, 0, 0, width, height, ~0u),
            nullptr);
        Picture p;
        if (image == nullptr) return p;
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image));
        p.assign(data, data + static_cast<size_t>(width) * height);
        for (uint32_t& x : p) x &= 0xFFFFFFu;
        std::free(image);
        return p;
    }
    // The pixels unlike `expected` once the panel has had time to show it.
    long unlikeAfterSettling(const Picture& expected) {
        long wrong = -1;
        Picture shown;
        for (int round = 0; round < 20 && wrong != 0; ++round) {
            settle(2);
            poll(nullptr, 0, 10);
            shown = picture();
            wrong = unlike(shown, expected);
        }
        if (wrong != 0) {
            static int failures = 0;
            const std::string name = "lv2ui-failure" + std::to_string(++failures);
            writePng(shown, width, name + ".png");
            writePng(expected, width, name + "-expected.png");
        }
        return wrong;
    }

    // The messages the panel wrote to the event input with this object type, oldest first.
    std::vector<const LV2_Atom_Object*> messages(const char* type) {
        std::vector<const LV2_Atom_Object*> found;
        for (const Write& w : writes) {
            if (w.atom.empty() || w.port != lv2::kControlPort) continue;
            const auto* o = reinterpret_cast<const LV2_Atom_Object*>(w.atom.data());
            if (o->atom.type == dsp.map(LV2_ATOM__Object) && o->body.otype == dsp.map(type)) {
                found.push_back(o);
            }
        }
        return found;
    }
    int intProperty(const LV2_Atom_Object* o, const char* key) {
        const LV2_Atom* v = nullptr;
        lv2_atom_object_get(o, dsp.map(key), &v, 0);
        return v != nullptr ? reinterpret_cast<const LV2_Atom_Int*>(v)->body : -999;
    }
    // The MIDI messages the panel wrote, as status << 16 | data1 << 8 | data2.
    std::vector<int> midi() {
        std::vector<int> found;
        for (const Write& w : writes) {
            const auto* a = reinterpret_cast<const LV2_Atom*>(w.atom.data());
            if (w.atom.empty() || a->type != dsp.map(LV2_MIDI__MidiEvent) || a->size != 3) continue;
            const uint8_t* b = w.atom.data() + sizeof(LV2_Atom);
            found.push_back(b[0] << 16 | b[1] << 8 | b[2]);
        }
        return found;
    }

    std::vector<Write> writes;  // everything the panel wrote, until the test clears it
    std::vector<std::pair<uint32_t, bool>> touches;
    std::vector<std::pair<int, int>> sizes;
    int width = kPanelWidth, height = kPanelHeight;

private:
    static void written(LV2UI_Controller controller, uint32_t port, uint32_t size,
                        uint32_t protocol, const void* buffer) {
        auto* self = static_cast<UiHost*>(controller);
        if (protocol == 0 && size == sizeof(float)) {
            self->writes.push_back({port, *static_cast<const float*>(buffer), {}});
        } else if (protocol == self->dsp.map(LV2_ATOM__eventTransfer)) {
            const auto* b = static_cast<const uint8_t*>(buffer);
            self->writes.push_back({port, 0.0f, std::vector<uint8_t>(b, b + size)});
        } else {
            return;
        }
        self->toPlugin.push_back(self->writes.back());
    }
    void resized(int w, int h) {
        sizes.emplace_back(w, h);
        width = w;
        height = h;
        const uint32_t size[2] = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
        xcb_configure_window(connection, parent, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             size);
        xcb_flush(connection);
    }
    // A round trip: the server has handled every request sent before it.
    void sync() {
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_window_t panelWindow() const {
        return static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(widget));
    }
    // A button or motion event: the two share their layout.
    void pointer(uint8_t type, CPoint at, uint16_t state) {
        xcb_button_press_event_t e{};
        e.response_type = type;
        e.detail = type == XCB_MOTION_NOTIFY ? 0 : 1;
        e.root = screen->root;
        e.event = panelWindow();
        e.root_x = e.event_x = static_cast<int16_t>(at.x);
        e.root_y = e.event_y = static_cast<int16_t>(at.y);
        e.state = state;
        e.same_screen = 1;
        sendEvent(&e, sizeof(e));
    }
    void sendEvent(const void* e, size_t size) {
        char bytes[32] = {};
        std::memcpy(bytes, e, std::min(size, sizeof(bytes)));
        // No mask: the event goes to the client that made the window, the panel.
        xcb_send_event(connection, 0, panelWindow(), 0, bytes);
        xcb_flush(connection);
    }
    // Once the server has handled the sent events, the panel reads them at its next idles.
    void delivered() {
        sync();
        poll(nullptr, 0, 5);
        settle(3);
    }
    Lv2Host& dsp;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t parent = 0;
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
    LV2_Feature mapF{}, parentF{}, resizeF{}, touchF{};
    std::vector<Write> toPlugin;  // for the next cycle
};

class Lv2Panel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dsp.ok());
        ui = std::make_unique<UiHost>(dsp);
        ASSERT_TRUE(ui->ok()) << "the panel did not open";
        ui->settle();
    }
    // The same clicks on both panels.
    void click(CPoint at) {
        ui->click(at);
        vst.click(at);
    }

    Lv2Host dsp;
    Vst2Panel vst;
    std::unique_ptr<UiHost> ui;
};

// The panel opens as the VST 2 panel does, with what the plug-in holds; a kit loaded from the
// ROM menu runs in the plug-in, whose reports bring the panel the new kit.
TEST_F(Lv2Panel, ShowsWhatThePluginHoldsAsTheVst2Panel) {
    EXPECT_EQ(ui->messages(LV2_PATCH__Get).size(), 1u) << "the panel asks for every value";
    EXPECT_EQ(ui->unlikeAfterSettling(golden("panel.png")), 0);

    click(kKitButton);
    click(vst.entry(vst.editor->menuKit(), 0));   // "ROM"
    click(vst.entry(vst.editor->menuRom(), 15));  // "909 Kit"
    const auto commands = ui->messages(lv2::kCommandMessage);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(ui->intProperty(commands[0], lv2::kCommand), lv2::kLoadFactoryKit);
    EXPECT_EQ(ui->intProperty(commands[0], lv2::kKit), 1);
    ui->settle();
    EXPECT_EQ(dsp.name, "909 Kit");
    EXPECT_EQ(ui->unlikeAfterSettling(vst.picture()), 0);

    // The kit menu names the plug-in's kits.
    click(kKitButton);
    EXPECT_EQ(ui->unlikeAfterSettling(vst.picture()), 0);
    click(kOutside);
}

// A knob drag is a gesture of port writes in the port's units; the key strip and the sound keys
// send notes; the solo button and the edit menu's commands are messages, and the plug-in's
// compare mark comes back to the menu.
TEST_F(Lv2Panel, EditsReachThePluginAsPortWritesAndMessages) {
    ui->writes.clear();
    const std::vector<CPoint> path = {{437, 115}, {437, 120}, {437, 125}, {437, 130},
                                      {437, 135}, {437, 140}, {437, 145}, {437, 150}};
    ui->drag({437, 110}, path);
    vst.drag({437, 110}, path);
    const int cutoff = soundParamIndex(0, kCutoff);
    const uint32_t port = lv2::kFirstParameterPort + cutoff;
    ASSERT_FALSE(ui->writes.empty());
    for (const Write& w : ui->writes) EXPECT_EQ(w.port, port);
    EXPECT_NEAR(ui->writes.back().value, denormalizeParam(0.8f, lv2::parameterRecord(cutoff)),
                1e-3f * lv2::parameterRecord(cutoff).maximum);
    EXPECT_EQ(dsp.ports[cutoff], ui->writes.back().value);
    const std::vector<std::pair<uint32_t, bool>> bracket = {{port, true}, {port, false}};
    EXPECT_EQ(ui->touches, bracket);
    EXPECT_EQ(ui->unlikeAfterSettling(vst.picture()), 0) << "the hint shows the new value";

    ui->writes.clear();
    click({120, 438});  // the lowest sound key plays sound 1
    const std::vector<int> notes = ui->midi();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0] >> 8, 0x9024) << "note on, note 36";
    EXPECT_GT(notes[0] & 0xFF, 0) << "a velocity";
    EXPECT_EQ(notes[1], notes[0] - (0x10 << 16)) << "its note off";

    ui->writes.clear();
    click(kSoloButton);
    ASSERT_EQ(ui->messages(LV2_PATCH__Set).size(), 1u);
    click(kEditButton);
    click(vst.entry(vst.editor->menuEdit(), 2));  // "Compare Sound"
    const auto commands = ui->messages(lv2::kCommandMessage);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(ui->intProperty(commands[0], lv2::kCommand),
              static_cast<int>(PanelCommand::compareSound));
    ui->settle();
    click(kEditButton);  // open: its compare mark is the plug-in's
    EXPECT_EQ(ui->unlikeAfterSettling(vst.picture()), 0);
    click(kOutside);
}

// A sound renamed on the panel: its name's characters reach the plug-in's ports (those the port
// already held as messages), and the kit menu names it as the plug-in reports it.
TEST_F(Lv2Panel, RenamedSoundReachesThePluginAndTheKitMenu) {
    const CPoint fourthKey{110, 387};
    ui->click(fourthKey, XCB_MOD_MASK_1);  // Alt+click opens the name field
    vst.click(fourthKey, gui::kAlt);
    ui->key(0xff57);  // End
    vst.key(0, gui::kVirtualKeyEnd);
    for (int i = 0; i < 16; ++i) {
        ui->key(0xff08);  // BackSpace
        vst.key(0, gui::kVirtualKeyBack);
    }
    for (const char c : std::string("init lv2")) {
        ui->key(static_cast<unsigned char>(c));
        vst.key(static_cast<unsigned char>(c), gui::kVirtualKeyNone);
    }
    ui->key(0xff0d);  // Return
    vst.key(0, gui::kVirtualKeyReturn);
    ui->settle();
    for (int c = 0; c < kNameLength; ++c) {
        const char expected = c < 8 ? "init lv2"[c] : '\0';
        EXPECT_EQ(dsp.ports[soundParamIndex(3, kNameFirst + c)], static_cast<float>(expected)) << c;
    }
    EXPECT_EQ(ui->unlikeAfterSettling(vst.picture()), 0);

    click(kKitButton);
    click(vst.entry(vst.editor->menuKit(), 2));  // the first kit's sounds
    EXPECT_EQ(ui->unlikeAfterSettling(vst.picture()), 0);
    click(kOutside);
}

// The plug-in's voices light the sound keys: the lights come in the notify port's messages.
TEST_F(Lv2Panel, LightsFollowThePluginsVoices) {
    const Picture silent = ui->picture();
    for (int i = 0; i < 10; ++i) {
        dsp.midi(0, 0x90, 36, 110);
        ui->cycle();
    }
    poll(nullptr, 0, 20);
    ui->settle(2);
    const Picture lit = ui->picture();
    long keyChanged = 0, elsewhere = 0;
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kPanelWidth + x;
            const bool inKey = x >= 58 && x < 172 && y >= 430 && y < 447;  // sound 1's key
            (inKey ? keyChanged : elsewhere) += lit[i] != silent[i];
        }
    }
    EXPECT_GT(keyChanged, 0);
    EXPECT_EQ(elsewhere, 0);
}

// A zoom chosen in the about view asks the host for the new size and opens again at it.
TEST_F(Lv2Panel, ZoomAsksTheHostForItsSize) {
    ui->sizes.clear();
    click({240, 260});  // the logo shows the about view
    const gui::CRect r = vst.editor->about()->zoomRect(1);
    ui->click({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    ui->settle();
    const std::vector<std::pair<int, int>> sizes = {{1154, 758}};
    EXPECT_EQ(ui->sizes, sizes);
    EXPECT_EQ(ui->unlikeAfterSettling(golden("panel_150.png")), 0);
    // Back to 100 %, for whoever runs next in this home folder.
    ui->click({240 * 3 / 2, 260 * 3 / 2});
    const gui::CRect back = vst.editor->about()->zoomRect(0);
    ui->click({(back.left + back.right) / 2 * 3 / 2, (back.top + back.bottom) / 2 * 3 / 2});
    ui->settle();
    EXPECT_EQ(ui->sizes.back(), std::make_pair(kPanelWidth, kPanelHeight));
}

}  // namespace
}  // namespace drubel::test
