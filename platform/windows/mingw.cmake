# Shared part of the two Windows toolchains: Debian's mingw-w64 cross compilers with the posix
# thread model (the win32 model has no std::mutex and gives every thread one id), and a static
# runtime, so that the DLL imports only system DLLs. Set DRUBEL_MINGW_TRIPLE before including.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${DRUBEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DRUBEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DRUBEL_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DRUBEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# M_PI and friends need _USE_MATH_DEFINES with mingw's headers. Vector code may spill to a stack
# that mingw aligns to 16 bytes only: the assembler turns aligned moves into unaligned ones.
set(DRUBEL_MINGW_FLAGS "-D_USE_MATH_DEFINES -Wa,-muse-unaligned-vector-move ${DRUBEL_MINGW_ARCH_FLAGS}")
set(CMAKE_C_FLAGS_INIT "${DRUBEL_MINGW_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${DRUBEL_MINGW_FLAGS}")
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()
