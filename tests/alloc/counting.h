// The count of allocations that this test program's replaced allocator sees, for test files
// beside alloc_test.cpp.
#pragma once

namespace drubel::test {

// While on, every allocation on any thread counts.
void countAllocations(bool on);
long countedAllocations();

}  // namespace drubel::test
