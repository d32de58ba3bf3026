// The panel on the offscreen window: its picture against a golden image, the gestures of each
// kind of control as the host sees them, host changes moving the controls, open and close.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "golden.h"
#include "panelfixture.h"

namespace drubel::test {
namespace {

using gui::CPoint;
constexpr int kBegin = vst2::audioMasterBeginEdit;
constexpr int kEnd = vst2::audioMasterEndEdit;
constexpr int kAutomate = vst2::audioMasterAutomate;

// Pixels that differ between two equal-sized images inside `area`.
long differing(const gui::Image& a, const gui::Image& b, gui::CRect area) {
    long n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) n += a.row(y)[x] != b.row(y)[x];
    }
    return n;
}

gui::Image copyOf(const gui::Image& image) {
    gui::Image c(image.width(), image.height());
    std::memcpy(c.data(), image.data(), sizeof(uint32_t) * image.width() * image.height());
    return c;
}

const gui::CRect kWhole{0, 0, kPanelWidth, kPanelHeight};

TEST_F(PanelTest, RendersTheGoldenPicture) {
    vst2::ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));  // before any open
    EXPECT_EQ(rect->right - rect->left, 769);
    EXPECT_EQ(rect->bottom - rect->top, 505);
    open();
    const gui::Image& screen = window->screen();
    ASSERT_EQ(screen.width(), 769);
    EXPECT_EQ(differing(screen, frame().image(), kWhole), 0) << "presented image is the frame's";
    EXPECT_EQ(unlikeGolden(screen, "panel.png"), 0)
        << "pixels unlike the golden panel.png; see " DRUBEL_PANEL_OUTPUT "/panel.png";
}

TEST(PanelText, Latin1BytesAreCharacters) {
    // Names come as Latin-1 bytes: 233 is an e with an acute accent, drawn as such.
    gui::Image image(60, 20, 0xFF000000u);
    gui::CDrawContext context(image);
    context.setFont(gui::kNormalFont);
    EXPECT_GT(context.getStringWidth("\xE9"), 3);
    EXPECT_EQ(context.getStringWidth("\x85"), 0);  // a control code draws nothing
    context.drawString("Caf\xE9 \xFF", {0, 0, 60, 20}, gui::kLeftText);
    long lit = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 30; x < 60; ++x) lit += image.row(y)[x] != 0xFF000000u;
    }
    EXPECT_GT(lit, 10);
}

TEST_F(PanelTest, KnobGesturesAreOneBracketedEditEach) {
    selectSound(3);
    open();
    const int h = soundParamIndex(3, kResonance);
    const float start = plugin->getParameter(h);
    const CPoint centre{465 + 19, 91 + 19};
    struct Case {
        const char* name;
        int modifiers;
        int pixels;  // upward, in two steps
        float change;
    };
    const Case cases[] = {{"plain", 0, 20, 20.0f / 200.0f},
                          {"Shift", gui::kShift, 20, 20.0f / 2000.0f}};
    float value = start;
    for (const Case& c : cases) {
        hostCalls().clear();
        drag(centre, {{centre.x, centre.y - c.pixels / 2}, {centre.x + 7, centre.y - c.pixels}},
             c.modifiers);
        const float mid =
            static_cast<float>(double{value} + c.pixels / 2 * double{c.change} / c.pixels);
        const float end = static_cast<float>(double{value} + double{c.change});
        ASSERT_EQ(hostCalls().size(), 4u) << c.name;
        EXPECT_EQ(hostCalls().front(), (HostCall{kBegin, h, 0.0f})) << c.name;
        EXPECT_NEAR(hostCalls()[1].value, mid, 1e-6f) << c.name;
        EXPECT_NEAR(hostCalls()[2].value, end, 1e-6f) << c.name;
        EXPECT_EQ(hostCalls().back(), (HostCall{kEnd, h, 0.0f})) << c.name;
        value = plugin->getParameter(h);
        EXPECT_NEAR(value, end, 1e-6f) << c.name;
    }
    EXPECT_FALSE(editor->isGestureActive());

    // A window that goes away in the middle of a drag ends it, bracket closed.
    hostCalls().clear();
    window->loseAfter(1);
    drag(centre, {{centre.x, centre.y - 4}, {centre.x, centre.y - 8}, {centre.x, centre.y - 12}});
    EXPECT_EQ(hostCalls(), gesture(h, {static_cast<float>(double{value} + 4.0 / 200.0)}));
    EXPECT_FALSE(editor->isGestureActive());
    editor->close();
    open();

    // Ctrl+click goes back to the default; a wheel notch is one edit of 1/100.
    hostCalls().clear();
    click(centre, gui::kControl);
    const float initial =
        normalizeParam(soundRecord(kResonance).defaultValue, soundRecord(kResonance));
    EXPECT_EQ(hostCalls(), gesture(h, {initial}));
    hostCalls().clear();
    frame().onMouseWheel(centre, 1.0f, 0);
    ASSERT_EQ(hostCalls().size(), 3u);
    EXPECT_NEAR(hostCalls()[1].value, initial + 0.01f, 1e-6f);
}

TEST_F(PanelTest, LedSelectorsChangeOnAnotherCellOnly) {
    open();
    const int h = soundParamIndex(0, kFilterType);
    click({438 + 16 + 8, 49 + 16 + 8});  // the fifth cell of the 3 x 2 grid
    EXPECT_EQ(hostCalls(), gesture(h, {0.8f}));
    EXPECT_FLOAT_EQ(editor->control(kFilterType)->getValue(), 0.8f);
    hostCalls().clear();
    click({438 + 16 + 8, 49 + 16 + 8});  // the same cell: a gesture without a change
    EXPECT_EQ(hostCalls(), gesture(h, {}));
}

TEST_F(PanelTest, NumberDisplaysDragPlainShiftAndCtrl) {
    open();
    const int h = soundParamIndex(0, kOsc1Pitch);
    plugin->setParameter(h, 0.703125f);
    editor->idle();
    hostCalls().clear();
    const CPoint coarse{210, 50};
    drag(coarse, {{210, 47}});  // three notes up
    EXPECT_EQ(hostCalls(), gesture(h, {0.703125f + 3.0f / 256.0f}));
    hostCalls().clear();
    drag(coarse, {{210, 46}}, gui::kShift);  // 1/21 per pixel, back on a whole note
    ASSERT_EQ(hostCalls().size(), 3u);
    const float shifted = hostCalls()[1].value;
    EXPECT_FLOAT_EQ(shifted * 256.0f, std::round(shifted * 256.0f));
    hostCalls().clear();
    click(coarse, gui::kControl);
    EXPECT_EQ(hostCalls(), gesture(h, {0.703125f}));

    // The cent display: to the top of its range and back to +0.00 with Ctrl+click.
    hostCalls().clear();
    drag({210, 82}, {{210, 20}});
    EXPECT_EQ(hostCalls(), gesture(h, {0.703125f + 0.4999f / 256.0f}));
    hostCalls().clear();
    click({210, 82}, gui::kControl);
    EXPECT_EQ(hostCalls(), gesture(h, {0.703125f}));

    // At the top note the cent display cannot go past 1.0.
    plugin->setParameter(h, 1.0f);
    editor->idle();
    hostCalls().clear();
    drag({210, 82}, {{210, 20}});
    EXPECT_EQ(hostCalls(), gesture(h, {1.0f}));

    // Number of Voices: Ctrl+click gives its default.
    hostCalls().clear();
    click({170, 18}, gui::kControl);
    const ParamDescriptor& voices = globalRecord(kNumberOfVoices);
    EXPECT_EQ(hostCalls(), gesture(globalParamIndex(kNumberOfVoices),
                                   {normalizeParam(voices.defaultValue, voices)}));
}

TEST_F(PanelTest, SyncMenusOpenOverThePanelAndSendTheChosenValue) {
    selectSound(2);
    open();
    const gui::Image before = copyOf(window->screen());
    click({440, 220});  // opens; the release leaves it open
    gui::COptionMenu* menu = frame().popupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(hostCalls().empty());
    const gui::CRect popup = menu->popupRect();
    EXPECT_GE(popup.top, 0);
    EXPECT_LE(popup.bottom, kPanelHeight);
    EXPECT_LE(popup.right, kPanelWidth);
    EXPECT_GT(differing(before, window->screen(), popup), 0);
    const gui::CRect last = menu->entryRect(28);  // "1/64t"
    click({last.left + 3, last.top + 3});
    EXPECT_EQ(frame().popupMenu(), nullptr);
    const int h = soundParamIndex(2, kFilterModSync);
    EXPECT_EQ(hostCalls(), gesture(h, {1.0f}));
    EXPECT_FLOAT_EQ(denormalizeParam(plugin->getParameter(h), soundRecord(kFilterModSync)), 24.0f);

    // Press, drag onto "2 bars" of the delay menu, release there.
    hostCalls().clear();
    frame().onMouseDown({680, 84}, gui::kLButton);
    menu = frame().popupMenu();
    ASSERT_NE(menu, nullptr);
    const gui::CRect bars = menu->entryRect(2);
    frame().onMouseUp({bars.left + 2, bars.top + 2}, 0);
    const int d = delayParamIndex(0, kDelaySync);
    EXPECT_EQ(hostCalls(), gesture(d, {normalizeParam(1.0f, delayRecord(kDelaySync))}));
    // A click outside closes the menu and sends nothing; the panel is as it was.
    hostCalls().clear();
    click({440, 220});
    click({5, 500});
    EXPECT_EQ(frame().popupMenu(), nullptr);
    EXPECT_TRUE(hostCalls().empty());
    editor->idle();
    EXPECT_EQ(differing(before, window->screen(), {0, 300, kPanelWidth, kPanelHeight}), 0);
}

TEST_F(PanelTest, HostChangesMoveOnlyTheSelectedSoundsControls) {
    selectSound(3);
    open();
    const gui::Image before = copyOf(window->screen());
    plugin->setParameter(soundParamIndex(7, kCutoff), 0.2f);
    editor->idle();
    EXPECT_EQ(differing(before, window->screen(), kWhole), 0);
    plugin->setParameter(soundParamIndex(3, kCutoff), 0.2f);
    editor->idle();
    EXPECT_FLOAT_EQ(editor->control(kCutoff)->getValue(), 0.2f);
    EXPECT_GT(differing(before, window->screen(), {418, 91, 456, 129}), 0);
    EXPECT_EQ(differing(before, window->screen(), {0, 0, 418, kPanelHeight}), 0);

    // Output 1 shows delay 1; Output 3 keeps it.
    setNative(soundParamIndex(3, kOutput), 1.0f);
    editor->idle();
    EXPECT_EQ(editor->getSelectedDelay(), 1);
    EXPECT_FLOAT_EQ(editor->delayLeds()->getValue(), 1.0f);
    setNative(soundParamIndex(3, kOutput), 3.0f);
    editor->idle();
    EXPECT_EQ(editor->getSelectedDelay(), 1);
    // "Osc 1 Pitch" at 0.703125: note C 4 and +0.00 cents.
    plugin->setParameter(soundParamIndex(3, kOsc1Pitch), 0.703125f);
    editor->idle();
    EXPECT_FLOAT_EQ(editor->pitchCoarseDisplay(0)->getValue(), 180.0f / 256.0f);
    EXPECT_FLOAT_EQ(editor->pitchFineDisplay(0)->getValue(), 0.5f);
}

TEST_F(PanelTest, HintsNameValueUnitAndController) {
    struct Case {
        int sound, delay, descriptorIndex;
        const char* ending;
    };
    const Case cases[] = {{3, 0, kCutoff, " #37"},
                          {12, 0, kCutoff, " #97"},
                          {5, 1, kFirstDelayDescriptor + kDelayFeedback, " #74"},
                          {5, 0, kFirstGlobalDescriptor + kNumberOfVoices, nullptr}};
    for (const Case& c : cases) {
        selectSound(c.sound);
        setNative(soundParamIndex(c.sound, kOutput), static_cast<float>(c.delay));
        if (!editor->isOpen()) open();
        editor->idle();
        editor->showHint(editor->control(c.descriptorIndex));
        const std::string text = editor->hint()->text();
        EXPECT_EQ(text.rfind(descriptor(c.descriptorIndex).name, 0), 0u) << text;
        if (c.ending != nullptr) {
            EXPECT_EQ(text.substr(text.size() - std::strlen(c.ending)), c.ending) << text;
        } else {
            EXPECT_EQ(text.find('#'), std::string::npos) << text;
        }
    }
}

TEST_F(PanelTest, AboutViewShowsAndHidesRestoringThePanel) {
    open();
    EXPECT_STREQ(CAbout::versionText(), "Version 1.2.0");
    const gui::Image before = copyOf(window->screen());
    click({240, 260});
    EXPECT_GT(differing(before, window->screen(), {185, 81, 589, 385}), 1000);
    // The version line is written over the picture at its corner plus (4, 0).
    gui::CBitmap* picture = new gui::CBitmap(152);
    long written = 0;
    for (int y = 83; y < 96; ++y) {
        for (int x = 189; x < 301; ++x) {
            written += window->screen().row(y)[x] != picture->image().row(y - 81)[x - 185];
        }
    }
    picture->forget();
    EXPECT_GT(written, 50);
    click({250, 320});  // anywhere on the picture hides it (here on no control: no hover hint)
    EXPECT_EQ(differing(before, window->screen(), kWhole), 0);
}

TEST_F(PanelTest, OpenCloseOpenAndFailures) {
    selectSound(5);
    editor->close();  // never opened: nothing happens
    open();
    EXPECT_EQ(editor->control(kNameFirst), nullptr);
    ASSERT_NE(editor->control(kFirstGlobalDescriptor + kNumberOfVoices), nullptr);
    EXPECT_FLOAT_EQ(editor->control(kFirstGlobalDescriptor + kNumberOfVoices)->getValue(),
                    plugin->getParameter(globalParamIndex(kNumberOfVoices)));
    const size_t views = frame().views().size();
    editor->close();
    plugin->setParameter(soundParamIndex(5, kCutoff), 0.3f);  // while closed: read at open
    ASSERT_TRUE(editor->open(nullptr));
    EXPECT_EQ(frame().views().size(), views);
    EXPECT_EQ(editor->getSelectedSound(), 5);
    EXPECT_FLOAT_EQ(editor->control(kCutoff)->getValue(), 0.3f);
    ASSERT_TRUE(editor->open(nullptr));  // open while open starts afresh

    // No window (no display, the parent gone): open fails without the out-of-memory flag.
    gui::OffscreenWindow::failNext(true);
    EXPECT_FALSE(editor->open(nullptr));
    gui::OffscreenWindow::failNext(false);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_FALSE(outOfMemory());
    editor->close();
    // A window that goes away while open: idle keeps going, close takes the panel down.
    open();
    window->lose();
    editor->idle();
    editor->close();
    // The plug-in deleted with its panel open closes it.
    open();
    plugin.reset();
}

}  // namespace
}  // namespace drubel::test
