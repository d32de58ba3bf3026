// The sound keys, the rename field, the key strip and the envelope graphs on the offscreen
// window, driven by a scripted mouse and keyboard.
#include <cmath>
#include <thread>

#include "golden.h"
#include "recordingplugin.h"

namespace drubel::test {
namespace {

using gui::CPoint;
constexpr int kBegin = vst2::audioMasterBeginEdit;
constexpr int kEnd = vst2::audioMasterEndEdit;
constexpr int kAutomate = vst2::audioMasterAutomate;
const int kSelected = globalParamIndex(kSelectedSound);

TEST_F(CommandTest, SoundKeyClicksSelectPlayAndRelease) {
    open();
    struct Case {
        int key;
        int x;  // pixels into the key
        int modifiers;
        int velocity;  // -1: no note
    };
    const Case cases[] = {
        {5, 57, 0, 127 * 57 / 114},     // white key, middle
        {23, 113, 0, 127 * 113 / 114},  // the right edge of the top key
        {1, 0, 0, 0},                   // black key, left edge: velocity 0
        {8, 40, gui::kShift, -1},       // Shift only selects
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        hostCalls().clear();
        recorder->midi.clear();
        click(keyPoint(c.key, c.x), c.modifiers);
        const float v = static_cast<float>(c.key) / 23.0f;
        EXPECT_EQ(hostCalls(), gesture(kSelected, {v}));
        EXPECT_EQ(editor->getSelectedSound(), c.key);
        EXPECT_EQ(editor->soundKeys()->selectedKey(), c.key);
        if (c.velocity < 0) {
            EXPECT_TRUE(recorder->midi.empty());
        } else {
            const std::vector<Midi> notes{{0x90, 36 + c.key, c.velocity},
                                          {0x80, 36 + c.key, c.velocity}};
            EXPECT_EQ(recorder->midi, notes);
        }
    }
    // The note reaches the voices: the key lights while the sound plays.
    click(keyPoint(3, 100));
    render(512);
    editor->idle();
    EXPECT_TRUE(editor->soundKeys()->isActive(3));
    EXPECT_FALSE(editor->soundKeys()->isActive(4));
}

TEST_F(CommandTest, AltClickAndTypingRenameTheSound) {
    open();
    click(keyPoint(3, 50), gui::kAlt);
    ASSERT_NE(editor->renaming(), nullptr);
    EXPECT_TRUE(editor->renaming()->editing());
    EXPECT_TRUE(editor->isGestureActive());
    EXPECT_EQ(editor->getSelectedSound(), 3);
    // A click into the field moves the caret and plays nothing.
    recorder->midi.clear();
    const gui::CRect& field = editor->renaming()->getViewSize();
    click({field.left + 1, (field.top + field.bottom) / 2});
    EXPECT_TRUE(editor->renaming()->editing());
    EXPECT_EQ(editor->renaming()->caret(), 0u);
    EXPECT_TRUE(recorder->midi.empty());
    // Edit "Init Sound" into "Big Kick 2": keys, caret moves, deletions.
    hostKey(kHostHome);
    for (int i = 0; i < 5; ++i) hostKey(kHostDelete);  // "Sound"
    type("Big ");
    hostKey(kHostEnd);
    for (int i = 0; i < 5; ++i) hostKey(kHostBack);  // "Sound"
    type("Kick 2X");
    hostKey(kHostLeft);
    hostKey(kHostDelete);  // the X
    EXPECT_EQ(editor->renaming()->text(), "Big Kick 2");
    // The selection moves meanwhile; the name still goes to the sound that was Alt+clicked.
    setNative(kSelected, 9.0f);
    editor->idle();
    hostCalls().clear();
    hostKey(kHostReturn);
    EXPECT_FALSE(editor->renaming()->editing());
    EXPECT_FALSE(editor->isGestureActive());
    EXPECT_FALSE(editor->getFrame()->isEditing());
    EXPECT_TRUE(hostCalls().empty()) << "renaming opens no host gesture";
    EXPECT_EQ(nameOf(3), "Big Kick 2");
    EXPECT_FLOAT_EQ(plugin->getParameter(soundParamIndex(3, kNameFirst)), 'B' / 255.0f);
    editor->idle();
    EXPECT_STREQ(editor->soundKeys()->name(3), "Big Kick 2");

    // At most 16 Latin-1 characters; control codes are not typed; Escape restores.
    click(keyPoint(4, 50), gui::kAlt);
    hostKey(kHostEnd);
    for (int i = 0; i < 12; ++i) hostKey(kHostBack);
    type(
        "Ch\xe9val \x01"
        "12345678901234");
    EXPECT_EQ(editor->renaming()->text(), "Ch\xe9val 123456789");
    hostKey(kHostReturn);
    EXPECT_EQ(nameOf(4), "Ch\xe9val 123456789");
    EXPECT_FLOAT_EQ(plugin->getParameter(soundParamIndex(4, kNameFirst + 2)), 233.0f / 255.0f);
    click(keyPoint(4, 50), gui::kAlt);
    type("zzz");
    hostKey(kHostEscape);
    EXPECT_EQ(nameOf(4), "Ch\xe9val 123456789");
    EXPECT_FALSE(editor->isGestureActive());

    // A new rename commits the open one; so does a click elsewhere, and so does closing.
    // The click puts the caret under the mouse: between "Init So" and "und".
    click(keyPoint(5, 50), gui::kAlt);
    type("!");
    click(keyPoint(6, 50), gui::kAlt);
    EXPECT_EQ(nameOf(5), "Init So!und");
    hostKey(kHostEnd);
    type("?");
    click({700, 480});
    EXPECT_EQ(nameOf(6), "Init Sound?");
    click(keyPoint(7, 50), gui::kAlt);
    hostKey(kHostEnd);
    type("#");
    editor->close();
    EXPECT_EQ(nameOf(7), "Init Sound#");
    EXPECT_FALSE(editor->isGestureActive());
    open();
    EXPECT_FALSE(editor->getFrame()->isEditing());
    EXPECT_STREQ(editor->soundKeys()->name(7), "Init Sound#");
}

TEST_F(CommandTest, KeysOnTheWindowTypeIntoTheField) {
    open();
    click(keyPoint(2, 50), gui::kAlt);
    frame().onKeyDown(0, gui::kVirtualKeyEnd, 0);
    frame().onKeyDown('!', gui::kVirtualKeyNone, 0);
    // While the field types, no light changes.
    const vst2::VstMidiEvent note{vst2::kVstMidiType,       32, 0, 0, 0, 0,
                                  {char(0x90), 36, 100, 0}, 0,  0, 0, 0};
    vst2::VstEvents events{1, 0, {(vst2::VstEvent*)&note, nullptr}};
    plugin->processEvents(&events);
    render(256);
    editor->idle();
    EXPECT_FALSE(editor->soundKeys()->isActive(0));
    frame().onFocusLost();  // another window took the keyboard: the entry ends
    EXPECT_EQ(nameOf(2), "Init Sound!");
    EXPECT_FALSE(editor->isGestureActive());
    editor->idle();
    EXPECT_TRUE(editor->soundKeys()->isActive(0));
}

TEST_F(CommandTest, StripSlidesOpenForTheUpperSoundsAndPlaysThem) {
    open();
    selectSound(14);
    // Drawing does not move the strip (a covered panel draws nothing); each idle steps it.
    const float first = editor->strip()->getValue();
    EXPECT_GT(first, 0.0f);
    for (int i = 0; i < 30; ++i) {
        editor->strip()->setDirty();
        frame().redraw();
    }
    EXPECT_EQ(editor->strip()->getValue(), first);
    int redraws = 0;
    while (editor->strip()->getSpeed() != 0.0f && redraws < 60) {
        editor->idle();
        ++redraws;
    }
    EXPECT_NEAR(redraws, 21, 1);
    ASSERT_EQ(editor->strip()->getValue(), 1.0f);
    const gui::CRect& s = editor->strip()->getViewSize();
    struct Case {
        CPoint at;  // in the strip
        int note;
    };
    const Case cases[] = {
        {{145, 18}, 60}, {{153, 15}, 61}, {{160, 30}, 62}, {{645, 18}, 120}, {{635, 30}, 119}};
    for (const Case& c : cases) {
        recorder->midi.clear();
        hostCalls().clear();
        click({s.left + c.at.x, s.top + c.at.y});
        const std::vector<Midi> notes{{0x92, c.note, 127}, {0x82, c.note, 127}};
        EXPECT_EQ(recorder->midi, notes) << c.note;
    }
    // The wheel bends while dragged and springs back to exactly the middle.
    const int bend = soundParamIndex(14, kBendOffset);
    plugin->setParameter(bend, 0.5f);
    editor->idle();
    hostCalls().clear();
    drag({s.left + 70, s.top + 12}, {{s.left + 75, s.top + 12}, {s.left + 65, s.top + 13}});
    ASSERT_EQ(hostCalls().size(), 5u);
    EXPECT_EQ(hostCalls().front(), (HostCall{kBegin, bend, 0.0f}));
    EXPECT_NEAR(hostCalls()[1].value, 0.55f, 1e-6);
    EXPECT_NEAR(hostCalls()[2].value, 0.45f, 1e-6);
    EXPECT_EQ(hostCalls()[3], (HostCall{kAutomate, bend, 0.5f}));
    EXPECT_EQ(hostCalls().back(), (HostCall{kEnd, bend, 0.0f}));
    EXPECT_EQ(plugin->getParameter(bend), 0.5f);

    // Selecting a lower sound closes it again; a click while it moves plays nothing.
    selectSound(5);
    EXPECT_LT(editor->strip()->getSpeed(), 0.0f);
    recorder->midi.clear();
    click({s.left + 145, s.top + 18});
    EXPECT_TRUE(recorder->midi.empty());
    idleUntilStripStops();
    EXPECT_EQ(editor->strip()->getValue(), 0.0f);
}

TEST_F(CommandTest, HostNotesLightTheirSoundUntilItEnds) {
    open();
    selectSound(14);  // the strip lights only the selected sound's notes
    idleUntilStripStops();
    const vst2::VstMidiEvent notes[2] = {
        {vst2::kVstMidiType, 32, 0, 0, 0, 0, {char(0x90), 38, 100, 0}, 0, 0, 0, 0},
        {vst2::kVstMidiType, 32, 10, 0, 0, 0, {char(0x95), 38, 60, 0}, 0, 0, 0, 0}};
    vst2::VstEvents events{2, 0, {(vst2::VstEvent*)&notes[0], (vst2::VstEvent*)&notes[1]}};
    plugin->processEvents(&events);
    // Nothing lights before the audio thread has published a block.
    editor->idle();
    EXPECT_FALSE(editor->soundKeys()->isActive(2));
    render(512);
    editor->idle();
    for (int s = 0; s < kNumSounds; ++s) EXPECT_EQ(editor->soundKeys()->isActive(s), s == 2) << s;
    for (int k = 0; k < CHKeys::kKeys; ++k) EXPECT_FALSE(editor->strip()->isKeyLit(k)) << k;
    // The light goes out once both voices have faded, within the sound's length.
    int blocks = 0;
    auto sounding = [&] {
        for (int v = 0; v < kNumVoices; ++v) {
            if (plugin->voiceDisplayLevel(v) > 0.01f) return true;
        }
        return false;
    };
    while (sounding() && blocks < 20 * 44100 / 512) {
        render(512);
        ++blocks;
    }
    ASSERT_FALSE(sounding());
    editor->idle();
    EXPECT_FALSE(editor->soundKeys()->isActive(2));
    // A resume silences the voices, and with them the lights.
    plugin->processEvents(&events);
    render(512);
    editor->idle();
    EXPECT_TRUE(editor->soundKeys()->isActive(2));
    plugin->resume();
    editor->idle();
    EXPECT_FALSE(editor->soundKeys()->isActive(2));
}

TEST_F(CommandTest, StripLightsTheKeysThatSound) {
    open();
    selectSound(14);
    idleUntilStripStops();
    const vst2::VstMidiEvent notes[2] = {
        {vst2::kVstMidiType, 32, 0, 0, 0, 0, {char(0x92), 60, 100, 0}, 0, 0, 0, 0},
        {vst2::kVstMidiType, 32, 0, 0, 0, 0, {char(0x92), 64, 100, 0}, 0, 0, 0, 0}};
    vst2::VstEvents events{2, 0, {(vst2::VstEvent*)&notes[0], (vst2::VstEvent*)&notes[1]}};
    plugin->processEvents(&events);
    render(256);
    editor->idle();
    for (int k = 0; k < CHKeys::kKeys; ++k) {
        EXPECT_EQ(editor->strip()->isKeyLit(k), k == 0 || k == 4) << k;
    }
    EXPECT_EQ(unlikeGolden(window->screen(), "strip_open.png"), 0) << "strip_open.png";
}

TEST_F(CommandTest, IdleShowsTheHintOfTheControlUnderTheMouse) {
    selectSound(3);
    open();
    window->setPointer({437, 110});  // resting on Cutoff
    editor->idle();
    EXPECT_EQ(editor->hint()->text().rfind("Cutoff ", 0), 0u) << editor->hint()->text();
    EXPECT_NE(editor->hint()->text().find("#37"), std::string::npos);
    EXPECT_TRUE(hostCalls().empty());
}

TEST_F(CommandTest, EnvelopeHandleDragsAutomateTheirParameter) {
    const int params[2][3] = {{kEnv1Attack, kEnv1Decay, kEnv1Release},
                              {kEnv2Attack, kEnv2Decay, kEnv2Release}};
    selectSound(2);
    for (const auto& row : params) {
        for (int p : row) plugin->setParameter(soundParamIndex(2, p), 0.5f);
    }
    open();
    for (int e = 0; e < 2; ++e) {
        CEnvelope* graph = editor->envelope(e);
        EXPECT_EQ(graph->getSpan(), 57);
        EXPECT_EQ(graph->getCursorHandle(), 1);
        for (int h = 0; h < 3; ++h) {
            SCOPED_TRACE(e * 3 + h);
            const int index = soundParamIndex(2, params[e][h]);
            const CPoint from = graph->handlePoint(h);
            hostCalls().clear();
            drag(from, {{from.x + 5, from.y + 9}, {from.x + 9, from.y - 20}});
            ASSERT_EQ(hostCalls().size(), 4u);
            EXPECT_EQ(hostCalls().front(), (HostCall{kBegin, index, 0.0f}));
            EXPECT_EQ(hostCalls()[1].index, index);
            EXPECT_NEAR(hostCalls()[2].value, (28 + 9) / 57.0f, 1e-6);
            EXPECT_EQ(hostCalls().back(), (HostCall{kEnd, index, 0.0f}));
            EXPECT_NEAR(plugin->getParameter(index), (28 + 9) / 57.0f, 1e-2);
            editor->idle();
        }
        // Past the edge the value stops at 1.
        const CPoint from = graph->handlePoint(2);
        drag(from, {{from.x + 200, from.y}});
        EXPECT_EQ(plugin->getParameter(soundParamIndex(2, params[e][2])), 1.0f);
    }
    // Shift+click opens and closes the gesture and moves nothing.
    hostCalls().clear();
    const CPoint decay = editor->envelope(1)->handlePoint(1);
    click(decay, gui::kShift);
    const int decayIndex = soundParamIndex(2, kEnv2Decay);
    EXPECT_EQ(hostCalls(), gesture(decayIndex, {}));
    // The handles chain from left to right, each segment at most one span long.
    CEnvelope* graph = editor->envelope(0);
    const float xs[3] = {0.5f, 1.0f, 0.25f};
    for (int h = 0; h < 3; ++h) graph->setHandleValue(h, false, xs[h]);
    graph->layout();
    EXPECT_EQ(graph->handle(0).px, 28);
    EXPECT_EQ(graph->handle(1).px, 85);
    EXPECT_EQ(graph->handle(2).px, 99);
    // Release 0 takes the cursor away and drops the decay handle to the floor.
    plugin->setParameter(soundParamIndex(2, kEnv1Release), 0.0f);
    editor->idle();
    EXPECT_EQ(editor->envelope(0)->getCursorHandle(), -1);
    EXPECT_EQ(editor->envelope(0)->handle(1).y, 0.0f);
}

}  // namespace
}  // namespace drubel::test
