// The DLL's entry points: DllMain keeps the module handle, and VSTPluginMain creates an
// instance. C++ cannot declare the old entry named main, so drubel.def exports VSTPluginMain a
// second time under that name.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "plugin/drumsynth.h"
#include "windows/module.h"

namespace {
HINSTANCE module = nullptr;
}

void* drubel::moduleHandle() {
    return module;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) module = instance;
    return TRUE;
}

extern "C" vst2::AEffect* VSTPluginMain(vst2::HostCallback host) {
    return drubel::PercussionPlugin::create(host);
}
