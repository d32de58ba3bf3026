// Keeps drubel.so loadable on systems with glibc 2.35 (Ubuntu 22.04 and its audio distributions).
// The statically linked C++ runtime refers to arc4random, new in glibc 2.36, from the code of
// std::random_device, which the plug-in never uses; this local definition satisfies it.
#include <sys/random.h>

#include <cerrno>
#include <cstdint>

extern "C" __attribute__((visibility("hidden"))) uint32_t arc4random(void) {
    uint32_t value = 0;
    for (int tries = 0; tries < 16; ++tries) {
        if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) break;
        if (errno != EINTR) break;
    }
    return value;
}
