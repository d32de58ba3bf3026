// The DLL's own module handle, kept when the DLL is attached to a process: the panel loads its
// pictures through it.
#pragma once

namespace drubel {

// The HINSTANCE of drubel.dll, as a plain pointer so that callers need not include windows.h.
void* moduleHandle();

}  // namespace drubel
