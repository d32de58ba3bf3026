// The audio path allocates nothing: the C allocator and operator new are replaced here, the
// loaded plug-in's calls resolve to them, and every allocation made while the plug-in is inside
// processReplacing, process, processEvents or setParameter after its first block is counted,
// and so is every allocation of the panel's thread that sends notes meanwhile.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>

#include "counting.h"
#include "support/midilist.h"
#include "testhost.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void count() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
}

}  // namespace

extern "C" {

void* malloc(size_t n) {
    count();
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t n) {
    count();
    return __libc_realloc(p, n);
}

void* memalign(size_t alignment, size_t n) {
    count();
    return __libc_memalign(alignment, n);
}

void* aligned_alloc(size_t alignment, size_t n) {
    count();
    return __libc_memalign(alignment, n);
}

int posix_memalign(void** p, size_t alignment, size_t n) {
    count();
    *p = __libc_memalign(alignment, n);
    return *p != nullptr ? 0 : ENOMEM;
}

void free(void* p) {
    __libc_free(p);
}

}  // extern "C"

void* operator new(size_t n) {
    count();
    if (void* p = __libc_malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    return operator new(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    count();
    return __libc_malloc(n != 0 ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return operator new(n, std::nothrow);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    __libc_free(p);
}

namespace drubel::test {

void countAllocations(bool on) {
    counting.store(on);
}

long countedAllocations() {
    return allocations.load();
}

namespace {

constexpr int kBlock = 256;

// Prepared before counting, so that building it allocates nothing inside the window.
using EventList = MidiList<512>;

// Output buffers of the host, allocated before counting starts.
struct Outputs {
    explicit Outputs(int frames) {
        for (int o = 0; o < 8; ++o) {
            buffers[o].assign(frames, 0.0f);
            pointers[o] = buffers[o].data();
        }
    }
    std::vector<float> buffers[8];
    float* pointers[8];
};

// Starts counting for the duration of a scope.
struct Counted {
    Counted() { counting.store(true); }
    ~Counted() { counting.store(false); }
};

// A mixed block of events: notes of every sound at spread offsets, note-offs, controllers of the
// map, the modulation wheel, pitch bend, a program change and a channel-mode message.
void fillBlockEvents(EventList& events, int block) {
    events.clear();
    for (int n = 36; n < 60; ++n) {
        events.add(0x90, static_cast<unsigned char>(n), 100, (n * 7 + block) % kBlock);
    }
    events.add(0x92, 64, 90, 3);
    events.add(0x80, 40, 0, 200);
    events.add(0xB0, static_cast<unsigned char>(12 + block % 48), 64, 10);
    events.add(0xB1, 1, static_cast<unsigned char>(block % 128), 20);
    events.add(0xE2, 0, static_cast<unsigned char>(block % 128), 30);
    events.add(0xC0, static_cast<unsigned char>(block % 16), 0, 40);
    events.add(0xB3, 123, 0, 50);
}

}  // namespace

TEST(Allocation, ReplacedAllocatorSeesThePluginAllocate) {
    // resume allocates the work buffers: proof that the counting reaches into the plug-in.
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.dispatch(vst2::effSetBlockSize, 0, kBlock);
    allocations.store(0);
    {
        Counted c;
        host.dispatch(vst2::effMainsChanged, 0, 1);
    }
    EXPECT_GT(allocations.load(), 0);
}

TEST(Allocation, NoneOnTheAudioPathAfterTheFirstBlock) {
    TestHost host;
    ASSERT_NE(host.load(), nullptr);
    host.start(44100.0f, kBlock);
    Outputs out(4 * kBlock);
    EventList events;
    AEffect* e = host.effect;
    fillBlockEvents(events, 0);
    e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
    e->processReplacing(e, nullptr, out.pointers, kBlock);

    // The panel's thread, started before counting: its notes go through the queue.
    std::atomic<int> panelRequests{0};
    std::atomic<bool> panelStop{false};
    EventList panelEvents;
    panelEvents.add(0x90, 37, 120, 0);
    panelEvents.add(0x80, 37, 0, 9);
    std::thread panel([&] {
        while (!panelStop.load()) {
            if (panelRequests.load() > 0) {
                e->dispatcher(e, vst2::effProcessEvents, 0, 0, panelEvents.list(), 0.0f);
                panelRequests.fetch_sub(1);
            }
        }
    });

    allocations.store(0);
    for (int block = 1; block < 400; ++block) {
        if (block % 4 == 0) {
            panelRequests.fetch_add(1);
            while (panelRequests.load() > 0) std::this_thread::yield();
        }
        fillBlockEvents(events, block);
        // Host time information that moves, stops and turns absurd now and then.
        host.timeInfo.tempo = block % 50 == 0 ? 0.0 : 60.0 + block;
        host.timeInfo.ppqPos = block % 70 == 0 ? -1e300 : block * 0.1;
        // Offline rendering applies MIDI program changes at once, inside processEvents.
        host.processLevel =
            block % 11 == 0 ? vst2::kVstProcessLevelOffline : vst2::kVstProcessLevelRealtime;
        Counted c;
        e->dispatcher(e, vst2::effProcessEvents, 0, 0, events.list(), 0.0f);
        // Automation on the audio thread: sounds, delays and globals.
        e->setParameter(e, (block * 37) % 2112, static_cast<float>(block % 10) / 9.0f);
        e->setParameter(e, 2113, static_cast<float>(block % 24) / 23.0f);
        // Blocks shorter, equal and longer than announced; process as well as processReplacing.
        const VstInt32 frames = block % 5 == 0 ? 4 * kBlock : block % 3 == 0 ? 17 : kBlock;
        if (block % 7 == 0) {
            e->process(e, nullptr, out.pointers, frames);
        } else {
            e->processReplacing(e, nullptr, out.pointers, frames);
        }
    }
    panelStop.store(true);
    panel.join();
    EXPECT_EQ(allocations.load(), 0);
    for (const auto& b : out.buffers) {
        for (float x : b) ASSERT_TRUE(std::isfinite(x));
    }
}

}  // namespace drubel::test
