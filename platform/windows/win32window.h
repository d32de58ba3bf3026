// The panel's window class on Windows: registered by the first panel that opens, with the DLL's
// module handle, and given back when the DLL is unloaded.
#pragma once

namespace gui {

// Called from DllMain when the DLL is unloaded (not at process exit). Fails quietly while a
// panel window of the class still exists.
void unregisterPanelWindowClass();

}  // namespace gui
