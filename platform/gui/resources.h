// The pictures and the font built into the plug-in. The artwork generator (tools/artwork)
// writes their bytes into a generated source at build time.
#pragma once

#include <cstddef>

namespace gui {

struct Resource {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The PNG file of a bitmap resource id drawn at a zoom of 100, 150 or 200 percent; empty for an
// unknown id or zoom.
Resource findResource(int id, int zoom = 100);
// The TrueType file of the panel's font.
Resource fontResource();

}  // namespace gui
