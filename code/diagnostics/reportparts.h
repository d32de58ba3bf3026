// What each platform keeps and reports for itself (platform/linux, platform/windows): where the
// settings word is stored, the system, memory and module sections of the report, and where the
// report goes. The common text around them is code/diagnostics/diagnostics.cpp.
#pragma once

#include <cstdint>
#include <string>

#ifdef __MINGW32__
#define DRUBEL_PRINTF(f, a) __attribute__((format(__MINGW_PRINTF_FORMAT, f, a)))
#else
#define DRUBEL_PRINTF(f, a) __attribute__((format(printf, f, a)))
#endif

namespace drubel {

// Appends printf-formatted text.
void appendf(std::string& out, const char* format, ...) DRUBEL_PRINTF(2, 3);

namespace platform {

// The stored settings word. Where none is stored yet, the default is stored and returned; where
// nothing can be read or stored, the default is returned.
uint32_t loadSettingsWord();

// "System:" lines, then "RAM:        N MB installed" and the optional "\nBIOS:" line.
void appendSystem(std::string& out);

// The "\nCode:" line for the memory region that holds `probe`, then "\nModules:" and one line
// per module of the process.
void appendCodeAndModules(std::string& out, const void* probe);

// Writes the report where this platform keeps it; false when it could not be written anywhere.
bool storeReport(const std::string& text);

// The panel's zoom stored beside the settings word; 0 when none is stored.
int loadZoom();
// Stores the zoom beside the settings word, which stays as it is.
void storeZoom(int zoom);

}  // namespace platform
}  // namespace drubel
