# 64-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=platform/windows/toolchain-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(DRUBEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(DRUBEL_MINGW_ARCH_FLAGS "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
