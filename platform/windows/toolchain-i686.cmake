# 32-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=platform/windows/toolchain-i686.cmake
# SSE2 arithmetic instead of x87: the x87 unit's wider registers would make every sound differ
# from the other builds in its last bits.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DRUBEL_MINGW_TRIPLE i686-w64-mingw32)
set(DRUBEL_MINGW_ARCH_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
