# The Windows DLL, cross-built with a toolchain of this folder (scripts/build-windows.sh). It
# exports VSTPluginMain and main through drubel.def and nothing else, and links its C and C++
# runtime in statically, so that it imports only system DLLs.
add_library(drubel MODULE ${CMAKE_SOURCE_DIR}/platform/windows/entry.cpp
    ${CMAKE_SOURCE_DIR}/platform/windows/drubel.def)
target_link_libraries(drubel PRIVATE drubel_core)
set_target_properties(drubel PROPERTIES PREFIX "" OUTPUT_NAME "drubel" SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(drubel PRIVATE -Wl,--no-undefined)

# The test host that runs under wine (tests/windows).
include(${CMAKE_SOURCE_DIR}/tests/windows/winhost.cmake)
