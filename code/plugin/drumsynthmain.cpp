// The library's two entry points. C++ cannot declare a function named main with this type, so
// the old entry is defined under another name and given the symbol name main.
#include "plugin/drumsynth.h"

#define DRUBEL_EXPORT extern "C" __attribute__((visibility("default")))

DRUBEL_EXPORT vst2::AEffect* VSTPluginMain(vst2::HostCallback host) {
    return drubel::PercussionPlugin::create(host);
}

DRUBEL_EXPORT vst2::AEffect* drubelLegacyMain(vst2::HostCallback host) asm("main");
vst2::AEffect* drubelLegacyMain(vst2::HostCallback host) {
    return drubel::PercussionPlugin::create(host);
}
