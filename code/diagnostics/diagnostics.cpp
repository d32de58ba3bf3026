// The settings word and the diagnostics report: once per process the plug-in reads its settings
// word and, when the word asks for it, writes a plain-text report about host, computer and modules.
// This is the text every platform shares; reportparts.h names the sections each writes itself.
#include "diagnostics/diagnostics.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define DRUBEL_X86 1
#endif

#include "diagnostics/reportparts.h"
#include "vst2/pluginbase.h"

#ifndef DRUBEL_CONTACT
#define DRUBEL_CONTACT "the Drubel issue tracker"
#endif

namespace drubel {

void appendf(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[at], static_cast<size_t>(n) + 1, format, again);
        out.resize(at + static_cast<size_t>(n));
    }
    va_end(again);
}

namespace {

std::atomic<uint32_t> word{kDefaultSettingsWord};
std::atomic<bool> diagnosticsRan{false};

// The host's answers, with the words that stay when it gives none.
void appendHost(std::string& out, vst2::PluginBase* plugin) {
    char text[256];
    std::snprintf(text, sizeof(text), "unknown");
    plugin->getHostVendorString(text);
    text[sizeof(text) - 1] = '\0';
    appendf(out, "Host:       %s ", text);
    std::snprintf(text, sizeof(text), "something");
    plugin->getHostProductString(text);
    text[sizeof(text) - 1] = '\0';
    appendf(out, "%s Version %d\n", text, static_cast<int>(plugin->getHostVendorVersion()));
    appendf(out, "Block Size: %ld samples\n", static_cast<long>(plugin->getBlockSize()));
}

#ifdef DRUBEL_X86
uint32_t tickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Counter cycles over about half a second of busy work, in MHz.
long clockEstimate() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const uint32_t c0 = static_cast<uint32_t>(__rdtsc());
    const uint32_t t0 = tickCount();
    volatile unsigned char scratch[8] = {};
    uint32_t elapsed = 0;
    for (uint32_t step = 0; step < 100000000u; ++step) {
        scratch[step % 8] = static_cast<unsigned char>(scratch[step % 8] + 1);
        if (step % 2048 == 0) {
            elapsed = tickCount() - t0;
            if (elapsed > 500) break;
        }
    }
    const uint32_t dc = static_cast<uint32_t>(__rdtsc()) - c0;
    const uint32_t dms = tickCount() - t0;
    if (dms == 0 || dc < 500u * dms) return 0;
    return static_cast<long>((dc - 500u * dms) / (1000u * dms));
}

void appendCpu(std::string& out) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char vendor[13] = {};
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        std::memcpy(vendor, &b, 4);
        std::memcpy(vendor + 4, &d, 4);
        std::memcpy(vendor + 8, &c, 4);
    }
    unsigned signature = 0, features = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        signature = a;
        features = d;
    }
    appendf(out, "CPU:        \"%s\" [ %08lX %08lX ", vendor, static_cast<unsigned long>(signature),
            static_cast<unsigned long>(features));
    appendf(out, "~%ld MHz ]\n", clockEstimate());
}
#else
void appendCpu(std::string& out) {
    appendf(out, "CPU:        \"%s\" [ %08lX %08lX ", "", 0ul, 0ul);
    appendf(out, "~%ld MHz ]\n", 0l);
}
#endif

}  // namespace

uint32_t settingsWord() {
    return word.load(std::memory_order_relaxed);
}

std::string reportText(vst2::PluginBase* plugin) {
    std::string out;
    out +=
        "Morvane Drubel Debug Information\n\nPlease send me the information provided herein along "
        "with your bug reports. In case\nDrubel crashes, please send also what might be shown in a "
        "Dialog Box after you clicked\nthe \"Details >>\" button, you can copy & paste this.\n\n";
    appendf(out, "Morvane Drubel 1.2 NODEBUG [ compiled %s %s ]\n\n", __DATE__, __TIME__);
    if (plugin != nullptr) appendHost(out, plugin);
    appendCpu(out);
    platform::appendSystem(out);
    platform::appendCodeAndModules(out, reinterpret_cast<const void*>(&reportText));
    out += "\n\nThanks, \n";
    out += DRUBEL_CONTACT;
    out += "\n";
    return out;
}

void runDiagnosticsOnce(vst2::PluginBase* plugin) {
    if (diagnosticsRan.exchange(true)) return;
    try {
        const uint32_t value = platform::loadSettingsWord();
        word.store(value, std::memory_order_relaxed);
        if ((value & kReportBit) != 0) platform::storeReport(reportText(plugin));
    } catch (...) {
        // Nothing here may reach the host; the report is only a courtesy.
    }
}

void readSettingsWordOnce() {
    if (diagnosticsRan.exchange(true)) return;
    try {
        word.store(platform::loadSettingsWord(), std::memory_order_relaxed);
    } catch (...) {}
}

}  // namespace drubel
