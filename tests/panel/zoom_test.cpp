// The panel at 150 and 200 %: its pictures against golden images, the zoom chosen in the about
// view (the host asked for the new size, the choice kept in the settings file beside an
// untouched "Flags"), and mouse distances that scale with the zoom. A program of its own: the
// zoom is a setting of the whole process.
#include <fstream>
#include <sstream>

#include "diagnostics/diagnostics.h"
#include "diagnostics/zoomsetting.h"
#include "golden.h"
#include "linux/linuxdiagnostics.h"
#include "panelfixture.h"

namespace drubel::test {
namespace {

std::string settingsText() {
    std::ifstream in(settingsFilePath());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The settings text with its Zoom line (replaced where it was, else added).
std::string withZoom(const std::string& text, int zoom) {
    const std::string line = "Zoom=" + std::to_string(zoom) + "\n";
    const size_t at = text.find("Zoom=");
    if (at == std::string::npos) return text + line;
    return text.substr(0, at) + line + text.substr(text.find('\n', at) + 1);
}

struct Zoom {
    int percent, width, height;
    const char* golden;
};
constexpr Zoom kZooms[] = {{150, 1154, 758, "panel_150.png"}, {200, 1538, 1010, "panel_200.png"}};

TEST(ZoomSetting, OnlyItsThreeValuesCount) {
    struct Case {
        const char* text;
        int zoom;  // 0: none found
    };
    const Case cases[] = {
        {"Flags=0x8000C031\nZoom=150\n", 150}, {"Flags=0x8000C031\n  Zoom = 200 \r\n", 200},
        {"Zoom=175\nZoom=100\n", 100},         {"Flags=0x8000C031\nZoom=2000\n", 0},
        {"Flags=0x8000C031\nZoomed=150\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        int zoom = 0;
        EXPECT_EQ(parseZoom(c.text, zoom), c.zoom != 0) << c.text;
        EXPECT_EQ(zoom, c.zoom) << c.text;
    }
}

TEST_F(PanelTest, ZoomedPanelsMatchTheirGoldenPictures) {
    for (const Zoom& z : kZooms) {
        SCOPED_TRACE(z.percent);
        storePanelZoom(z.percent);
        vst2::ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->right, z.width);
        EXPECT_EQ(rect->bottom, z.height);
        open();
        ASSERT_EQ(window->screen().width(), z.width);
        ASSERT_EQ(window->screen().height(), z.height);
        EXPECT_EQ(unlikeGolden(window->screen(), z.golden), 0) << z.golden;
        editor->close();
    }
}

TEST_F(PanelTest, KnobDragsNeedTheZoomsMouseDistance) {
    // Cutoff starts at its top; 20 panel pixels down take it to 0.9 at every zoom.
    for (const int percent : {100, 150, 200}) {
        SCOPED_TRACE(percent);
        storePanelZoom(percent);
        plugin->setParameter(kCutoff, 1.0f);
        open();
        const int s = percent;
        const gui::CPoint at{437 * s / 100, 110 * s / 100};
        drag(at, {{at.x, at.y + 10 * s / 100}, {at.x, at.y + 20 * s / 100}});
        ASSERT_FALSE(hostCalls().empty());
        EXPECT_NEAR(hostCalls()[hostCalls().size() - 2].value, 0.9f, 1e-6);
        EXPECT_NEAR(plugin->getParameter(kCutoff), 0.9f, 1e-6);
        editor->close();
    }
}

TEST_F(PanelTest, TheAboutViewChoosesTheZoom) {
    storePanelZoom(100);
    open();
    // A line of the user's own stays; "Flags" is never written again.
    {
        std::ofstream out(settingsFilePath(), std::ios::app);
        out << "# mine\n";
    }
    const std::string before = settingsText();
    ASSERT_EQ(before.rfind("Flags=0x8000C031\n", 0), 0u) << before;
    auto choose = [&](int i) {
        const int s = editor->getZoom();
        click({240 * s / 100, 260 * s / 100});  // the logo shows the about picture
        ASSERT_NE(editor->about()->getValue(), 0.0f);
        const gui::CRect r = editor->about()->zoomRect(i);
        click({(r.left + r.right) / 2 * s / 100, (r.top + r.bottom) / 2 * s / 100});
        editor->idle();
        window = gui::OffscreenWindow::last();
    };
    choose(1);
    EXPECT_EQ(editor->getZoom(), 150);
    ASSERT_TRUE(editor->isOpen());
    EXPECT_EQ(window->screen().width(), 1154);
    const std::vector<HostCall> resize{{vst2::audioMasterSizeWindow, 1154, 758.0f}};
    EXPECT_EQ(hostCalls(), resize);
    EXPECT_EQ(settingsText(), withZoom(before, 150));
    EXPECT_EQ(panelZoom(), 150);

    // The same zoom again changes nothing and writes nothing; another replaces the line.
    hostCalls().clear();
    choose(1);
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_EQ(settingsText(), withZoom(before, 150));
    choose(2);
    EXPECT_EQ(editor->getZoom(), 200);
    EXPECT_EQ(window->screen().width(), 1538);
    EXPECT_EQ(settingsText(), withZoom(before, 200));
    uint32_t word = 0;
    EXPECT_TRUE(parseSettings(settingsText(), word));
    EXPECT_EQ(word, kDefaultSettingsWord);

    // Chosen, then closed by the host before the next idle: the next open is at that zoom.
    click({240 * 2, 260 * 2});
    const gui::CRect r = editor->about()->zoomRect(0);
    const gui::CPoint chip{r.left + r.right, r.top + r.bottom};  // its middle at 200 %
    window->press(frame(), chip, gui::kLButton, {{chip, 0}});
    editor->close();
    open();
    EXPECT_EQ(editor->getZoom(), 100);
    EXPECT_EQ(window->screen().width(), 769);
}

}  // namespace
}  // namespace drubel::test
