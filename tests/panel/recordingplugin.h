// The plug-in with its panel open, recording the MIDI its keyboards send and the kit commands
// its menus call, besides the host calls of the panel fixture.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "panelfixture.h"

namespace drubel::test {

struct Midi {
    int status, data1, data2;
    bool operator==(const Midi& o) const {
        return status == o.status && data1 == o.data1 && data2 == o.data2;
    }
};

class RecordingPlugin : public PercussionPlugin {
public:
    using PercussionPlugin::PercussionPlugin;
    vst2::VstInt32 processEvents(vst2::VstEvents* events) override {
        for (int i = 0; i < events->numEvents; ++i) {
            const auto* m = reinterpret_cast<const vst2::VstMidiEvent*>(events->events[i]);
            midi.push_back({static_cast<unsigned char>(m->midiData[0]),
                            static_cast<unsigned char>(m->midiData[1]),
                            static_cast<unsigned char>(m->midiData[2])});
        }
        return PercussionPlugin::processEvents(events);
    }
    void copySound() override {
        log("copySound");
        nested([this] { PercussionPlugin::copySound(); });
    }
    void pasteSound() override {
        log("pasteSound");
        nested([this] { PercussionPlugin::pasteSound(); });
    }
    void compareSound() override {
        log("compareSound");
        nested([this] { PercussionPlugin::compareSound(); });
    }
    void recallSound() override {
        log("recallSound");
        nested([this] { PercussionPlugin::recallSound(); });
    }
    void copyKit() override {
        log("copyKit");
        nested([this] { PercussionPlugin::copyKit(); });
    }
    void pasteKit() override {
        log("pasteKit");
        nested([this] { PercussionPlugin::pasteKit(); });
    }
    void compareKit() override {
        log("compareKit");
        nested([this] { PercussionPlugin::compareKit(); });
    }
    void recallKit() override {
        log("recallKit");
        nested([this] { PercussionPlugin::recallKit(); });
    }
    void initKit() override {
        log("initKit");
        nested([this] { PercussionPlugin::initKit(); });
    }
    void randomKit() override {
        log("randomKit");
        nested([this] { PercussionPlugin::randomKit(); });
    }
    void initSound(int s) override {
        log("initSound " + std::to_string(s));
        PercussionPlugin::initSound(s);
    }
    void randomSound(int s) override {
        log("randomSound " + std::to_string(s));
        PercussionPlugin::randomSound(s);
    }
    void loadFactorySound(int d, int k, int f) override {
        log("loadFactorySound " + std::to_string(d) + " " + std::to_string(k) + " " +
            std::to_string(f));
        PercussionPlugin::loadFactorySound(d, k, f);
    }
    void loadFactoryKit(int k) override {
        log("loadFactoryKit " + std::to_string(k));
        PercussionPlugin::loadFactoryKit(k);
    }
    void loadSoundFromKit(int k, int s) override {
        log("loadSoundFromKit " + std::to_string(k) + " " + std::to_string(s));
        PercussionPlugin::loadSoundFromKit(k, s);
    }

    std::vector<Midi> midi;
    std::vector<std::string> commands;

private:
    // Commands call each other (compare ends the other compare): only the outermost counts.
    void log(const std::string& c) {
        if (depth == 0) commands.push_back(c);
    }
    template <typename F>
    void nested(F command) {
        ++depth;
        command();
        --depth;
    }
    int depth = 0;
};

class CommandTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        plugin.reset();
        auto* p = new RecordingPlugin(&recordingHost);
        plugin.reset(p);
        recorder = p;
        plugin->setSampleRate(44100.0f);
        plugin->resume();
        editor = static_cast<PanelEditor*>(plugin->panelLink());
        ASSERT_NE(editor, nullptr);
    }
    // Types a text through the host's key opcode, one key down and up per character.
    void type(const std::string& text) {
        for (char c : text) {
            plugin->editorKeyDown(static_cast<unsigned char>(c), 0, 0.0f);
            plugin->editorKeyUp(static_cast<unsigned char>(c), 0, 0.0f);
        }
    }
    void hostKey(int virtualKey) { plugin->editorKeyDown(0, virtualKey, 0.0f); }
    std::string nameOf(int sound) {
        std::string name;
        for (int c = 0; c < kNameLength; ++c) {
            const int index = soundParamIndex(sound, kNameFirst + c);
            const int byte = static_cast<int>(std::lround(plugin->getParameter(index) * 255.0f));
            if (byte == 0) break;
            name.push_back(static_cast<char>(byte));
        }
        return name;
    }
    gui::CPoint centre(const gui::CRect& r) {
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The middle of sound key i, at `x` pixels into the key.
    gui::CPoint keyPoint(int i, int x) {
        const gui::CRect& k = editor->soundKeys()->keyRect(i);
        const gui::CRect& v = editor->soundKeys()->getViewSize();
        return {v.left + k.left + x, v.top + (k.top + k.bottom) / 2};
    }
    // One block of audio, so that the notes sent so far sound.
    void render(int frames) {
        std::vector<float> buffer(8 * static_cast<size_t>(frames));
        float* outs[8];
        for (int o = 0; o < 8; ++o) outs[o] = buffer.data() + o * frames;
        plugin->processReplacing(nullptr, outs, frames);
    }
    void idleUntilStripStops(int limit = 60) {
        for (int i = 0; i < limit && editor->strip()->getSpeed() != 0.0f; ++i) editor->idle();
    }

    RecordingPlugin* recorder = nullptr;
};

// Host virtual keys.
constexpr int kHostBack = 1;
constexpr int kHostReturn = 4;
constexpr int kHostEscape = 6;
constexpr int kHostEnd = 9;
constexpr int kHostHome = 10;
constexpr int kHostLeft = 11;
constexpr int kHostDelete = 22;

}  // namespace drubel::test
