// Hosts that drive the editor out of order, from several threads or with a window that goes
// away, through the plug-in's dispatcher and on the offscreen window. Whatever they do nothing
// crashes (nor leaks, in the AddressSanitizer build), the panel ends closed when the host closed
// it, and the plug-in keeps playing.
#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "panelfixture.h"

namespace drubel::test {
namespace {

enum class Op {
    open,         // effEditOpen with a window
    openFails,    // effEditOpen where no window can be made (no display, a parent gone)
    close,        // effEditClose
    idle,         // effEditIdle
    idleThread,   // effEditIdle from a thread of its own
    closeThread,  // effEditClose from a thread of its own
    key,          // effEditKeyDown and effEditKeyUp
    click,        // a click on the Cutoff knob, if a window is there
    menu,         // a click that opens a sync menu
    lose,         // the window goes away (its parent destroyed, its display gone)
};

struct Sequence {
    const char* name;
    std::vector<Op> ops;
    bool openAtEnd;
};

class HostileEditorTest : public PanelTest {
protected:
    vst2::VstIntPtr dispatch(int opcode, vst2::VstInt32 index = 0, vst2::VstIntPtr value = 0,
                             float opt = 0.0f) {
        vst2::AEffect* e = plugin->getAeffect();
        return e->dispatcher(e, opcode, index, value, nullptr, opt);
    }
    void elsewhere(int opcode) {
        std::thread([&] { dispatch(opcode); }).join();
    }
    void run(Op op) {
        switch (op) {
            case Op::open: {
                vst2::AEffect* e = plugin->getAeffect();
                int parent = 0;
                EXPECT_EQ(e->dispatcher(e, vst2::effEditOpen, 0, 0, &parent, 0.0f), 1);
                window = gui::OffscreenWindow::last();
                break;
            }
            case Op::openFails: {
                gui::OffscreenWindow::failNext(true);
                vst2::AEffect* e = plugin->getAeffect();
                int parent = 0;
                EXPECT_EQ(e->dispatcher(e, vst2::effEditOpen, 0, 0, &parent, 0.0f), 0);
                gui::OffscreenWindow::failNext(false);
                break;
            }
            case Op::close:
                dispatch(vst2::effEditClose);
                break;
            case Op::idle:
                dispatch(vst2::effEditIdle);
                break;
            case Op::idleThread:
                elsewhere(vst2::effEditIdle);
                break;
            case Op::closeThread:
                elsewhere(vst2::effEditClose);
                break;
            case Op::key:
                dispatch(vst2::effEditKeyDown, 'a', 0, 0.0f);
                dispatch(vst2::effEditKeyUp, 'a', 0, 0.0f);
                dispatch(vst2::effEditKeyDown, 0, 6, 0.0f);  // Escape
                break;
            case Op::click:
            case Op::menu:
                if (editor->isOpen() && editor->getFrame()->getWindow() != nullptr) {
                    const gui::CPoint at =
                        op == Op::click ? gui::CPoint{437, 110} : gui::CPoint{440, 220};
                    drag(at, {{at.x, at.y + 5}});
                }
                break;
            case Op::lose:
                if (editor->isOpen() && window != nullptr) window->lose();
                break;
        }
    }
    // The peak of a note of sound 1 over a few blocks.
    float playNote() {
        const vst2::VstMidiEvent note{vst2::kVstMidiType,       32, 0, 0, 0, 0,
                                      {char(0x90), 36, 100, 0}, 0,  0, 0, 0};
        vst2::VstEvents events{1, 0, {(vst2::VstEvent*)&note, nullptr}};
        plugin->processEvents(&events);
        std::vector<float> buffer(8 * 512);
        float* outs[8];
        for (int o = 0; o < 8; ++o) outs[o] = buffer.data() + o * 512;
        float peak = 0.0f;
        for (int b = 0; b < 8; ++b) {
            plugin->processReplacing(nullptr, outs, 512);
            for (float x : buffer) peak = std::max(peak, std::fabs(x));
        }
        return peak;
    }
};

TEST_F(HostileEditorTest, OddOrdersThreadsAndLostWindowsCrashNothing) {
    const Sequence sequences[] = {
        {"idle before open", {Op::idle, Op::key, Op::idleThread, Op::open, Op::idle}, true},
        {"close without open", {Op::close, Op::close, Op::open, Op::close, Op::close}, false},
        {"two opens", {Op::open, Op::open, Op::click, Op::idle, Op::close}, false},
        {"another thread's idle",
         {Op::open, Op::idleThread, Op::click, Op::idleThread, Op::closeThread},
         false},
        {"window gone before close",
         {Op::open, Op::lose, Op::click, Op::idle, Op::click, Op::key, Op::idle, Op::close},
         false},
        {"window gone with a menu open",
         {Op::open, Op::menu, Op::lose, Op::idle, Op::key, Op::close, Op::open},
         true},
        {"no window to open in",
         {Op::openFails, Op::idle, Op::key, Op::click, Op::close, Op::openFails, Op::open},
         true},
        {"reopened many times",
         {Op::open, Op::close, Op::open, Op::idle, Op::open, Op::idleThread, Op::close, Op::open},
         true},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.name);
        for (Op op : s.ops) {
            run(op);
            playNote();
        }
        EXPECT_EQ(editor->isOpen(), s.openAtEnd);
        EXPECT_FALSE(editor->isGestureActive());
        EXPECT_GT(playNote(), 0.01f);
        run(Op::close);
        EXPECT_EQ(editor->getFrame(), nullptr);
    }
    EXPECT_FALSE(outOfMemory());
    // The plug-in closed by the host with its panel still open takes the panel down.
    run(Op::open);
    run(Op::lose);
    dispatch(vst2::effClose);
    plugin.release();  // effClose deleted it
}

}  // namespace
}  // namespace drubel::test
