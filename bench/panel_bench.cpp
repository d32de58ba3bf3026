// The panel on the offscreen window: opening it (decoding the pictures, drawing every view,
// the first present), an idle call with nothing changed, a redraw after one knob change, and
// what the panel adds to a parameter change on the audio thread (its mark).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "diagnostics/zoomsetting.h"
#include "editor/editor.h"
#include "gui/offscreenwindow.h"
#include "params/parameters.h"
#include "plugin/drumsynth.h"

namespace drubel {
namespace {

vst2::VstIntPtr hostCallback(vst2::AEffect*, vst2::VstInt32 opcode, vst2::VstInt32, vst2::VstIntPtr,
                             void*, float) {
    return opcode == vst2::audioMasterVersion ? 2400 : 0;
}

struct Panel {
    Panel() {
        gui::setWindowFactory(&gui::OffscreenWindow::create);
        plugin = std::make_unique<PercussionPlugin>(&hostCallback);
        plugin->setSampleRate(48000.0f);
        plugin->resume();
        editor = static_cast<PanelEditor*>(plugin->panelLink());
    }
    std::unique_ptr<PercussionPlugin> plugin;
    PanelEditor* editor;
};

void BM_PanelOpen(benchmark::State& state) {
    Panel p;
    for (auto _ : state) {
        if (!p.editor->open(nullptr)) state.SkipWithError("open failed");
        state.PauseTiming();
        p.editor->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelOpen)->Unit(benchmark::kMillisecond);

void BM_PanelIdleNothingChanged(benchmark::State& state) {
    Panel p;
    p.editor->open(nullptr);
    p.editor->idle();
    for (auto _ : state) p.editor->idle();
}
BENCHMARK(BM_PanelIdleNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_PanelRedrawAfterKnobChange(benchmark::State& state) {
    Panel p;
    p.editor->open(nullptr);
    const int cutoff = soundParamIndex(0, kCutoff);
    float v = 0.25f;
    for (auto _ : state) {
        p.plugin->setParameter(cutoff, v);
        p.editor->idle();
        v = v == 0.25f ? 0.75f : 0.25f;
    }
}
BENCHMARK(BM_PanelRedrawAfterKnobChange)->Unit(benchmark::kMicrosecond);

// setParameter as automation calls it, with the panel closed and open (the panel only marks).
void BM_SetParameterWithPanel(benchmark::State& state) {
    Panel p;
    if (state.range(0) != 0) p.editor->open(nullptr);
    const int cutoff = soundParamIndex(3, kCutoff);
    float v = 0.25f;
    for (auto _ : state) {
        p.plugin->setParameter(cutoff, v);
        v = v == 0.25f ? 0.75f : 0.25f;
    }
}
BENCHMARK(BM_SetParameterWithPanel)->Arg(0)->Arg(1);

void BM_PanelMarkAlone(benchmark::State& state) {
    Panel p;
    const int cutoff = soundParamIndex(3, kCutoff);
    for (auto _ : state) p.editor->parameterChanged(cutoff);
}
BENCHMARK(BM_PanelMarkAlone);

// Opening the zoomed panel (its pictures decoded at the zoom, everything drawn at that size).
// The zoom is a setting kept in the settings file: this benchmark keeps it in a folder of its
// own.
void BM_PanelOpenZoomed(benchmark::State& state) {
    static const std::string home = [] {
        char folder[] = "/tmp/drubel-bench-home-XXXXXX";
        return std::string(mkdtemp(folder) != nullptr ? folder : "");
    }();
    if (home.empty()) return state.SkipWithError("no folder for the settings");
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    Panel p;
    storePanelZoom(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!p.editor->open(nullptr)) state.SkipWithError("open failed");
        state.PauseTiming();
        p.editor->close();
        state.ResumeTiming();
    }
    storePanelZoom(100);
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_PanelOpenZoomed)->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace drubel
