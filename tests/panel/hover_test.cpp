// The hover hint: with the settings word's hint bit set, resting the pointer on a control shows
// its hint, with no call to the host; with the bit clear only edits show hints. The same test
// runs in two programs, one with the default settings and one whose settings file clears the bit
// (DRUBEL_HINT_BIT_OFF).
#include <string>

#include "diagnostics/diagnostics.h"
#include "recordingplugin.h"
#include "temphome.h"

namespace drubel::test {
namespace {

using gui::CPoint;

#ifdef DRUBEL_HINT_BIT_OFF
constexpr bool kHover = false;
const bool settingsChosen = (TempHome::settings() = "Flags=0x8000C030\n", true);
#else
constexpr bool kHover = true;
#endif

TEST_F(CommandTest, RestingThePointerShowsTheHintOfTheControlUnderIt) {
    ASSERT_EQ((settingsWord() & kHoverHintBit) != 0, kHover);
    selectSound(3);
    open();
    auto at = [&](int d) { return centre(editor->control(d)->getViewSize()); };
    auto hint = [&] { return editor->hint()->text(); };
    auto startsWith = [](const std::string& text, int d) {
        return text.rfind(descriptor(d).name, 0) == 0;
    };
    const std::string before = hint();
    window->setPointer(at(kCutoff));
    editor->idle();
    editor->idle();
    EXPECT_EQ(startsWith(hint(), kCutoff), kHover) << hint();
    if (!kHover) {
        EXPECT_EQ(hint(), before);
    }
    window->setPointer(at(kResonance));
    editor->idle();
    EXPECT_EQ(startsWith(hint(), kResonance), kHover) << hint();
    // Off every control the hint stays as it was.
    const std::string onResonance = hint();
    window->setPointer({250, 320});
    editor->idle();
    EXPECT_EQ(hint(), onResonance);
    EXPECT_TRUE(hostCalls().empty());

    // An edit shows its hint either way.
    const CPoint c = at(kCutoff);
    drag(c, {{c.x, c.y + 10}});
    EXPECT_TRUE(startsWith(hint(), kCutoff)) << hint();
    // While the rename field takes the keys the pointer changes no hint.
    click(keyPoint(5, 50), gui::kAlt);
    ASSERT_TRUE(editor->isGestureActive());
    const std::string renaming = hint();
    window->setPointer(at(kResonance));
    editor->idle();
    EXPECT_EQ(hint(), renaming);
}

}  // namespace
}  // namespace drubel::test
