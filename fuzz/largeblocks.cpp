// The fuzzer's operator new and delete: blocks of 64 KiB and more (the delay lines, the kit bank,
// long work buffers) are kept when freed and handed out again, poisoned while they wait so that a
// use after free is still reported. AddressSanitizer maps and unmaps every large block, and the
// fresh pages of one instance's delay lines cost more than a whole short script. The ctest suite
// of the same build keeps AddressSanitizer's own operators, with their new/delete mismatch check.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRUBEL_KEEP_LARGE_BLOCKS 1
#endif
#endif

#ifdef DRUBEL_KEEP_LARGE_BLOCKS
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kLargeBlock = 64 * 1024;
constexpr int kKept = 32;

struct Kept {
    void* block;
    std::size_t size;
};

Kept kept[kKept];
int keptCount = 0;
std::atomic_flag busy = ATOMIC_FLAG_INIT;

class Guard {
public:
    Guard() {
        while (busy.test_and_set(std::memory_order_acquire)) {}
    }
    ~Guard() { busy.clear(std::memory_order_release); }
};

void* allocate(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    if (size >= kLargeBlock) {
        // The smallest kept block that fits, up to twice the size; only the asked part is
        // unpoisoned, so that a write past it is still caught.
        Guard guard;
        int best = -1;
        for (int i = 0; i < keptCount; ++i) {
            if (kept[i].size < size || kept[i].size / 2 > size) continue;
            if (reinterpret_cast<std::uintptr_t>(kept[i].block) % alignment != 0) continue;
            if (best < 0 || kept[i].size < kept[best].size) best = i;
        }
        if (best >= 0) {
            void* block = kept[best].block;
            kept[best] = kept[--keptCount];
            ASAN_UNPOISON_MEMORY_REGION(block, size);
            return block;
        }
    }
    if (alignment <= alignof(std::max_align_t)) return std::malloc(size != 0 ? size : 1);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void release(void* block) {
    if (block == nullptr) return;
    const std::size_t size = __sanitizer_get_allocated_size(block);
    if (size >= kLargeBlock) {
        Guard guard;
        if (keptCount < kKept) {
            ASAN_POISON_MEMORY_REGION(block, size);
            kept[keptCount++] = {block, size};
            return;
        }
    }
    std::free(block);
}

void* allocateOrThrow(std::size_t size, std::size_t alignment = alignof(std::max_align_t)) {
    void* block = allocate(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept {
    release(block);
}
void operator delete[](void* block) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    release(block);
}

#endif  // DRUBEL_KEEP_LARGE_BLOCKS
