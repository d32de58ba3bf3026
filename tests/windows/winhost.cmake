# The test host that checks the Windows DLL under wine against the Linux plug-in
# (tests/windows/run.sh). The Linux build has it too: there it writes the reference.
add_executable(drubel_winhost ${CMAKE_SOURCE_DIR}/tests/windows/winhost.cpp
    ${CMAKE_SOURCE_DIR}/tests/windows/diagnostics_cases.cpp ${DRUBEL_PRESETS_CPP})
add_dependencies(drubel_winhost drubel_generated)
target_include_directories(drubel_winhost PRIVATE ${CMAKE_SOURCE_DIR}/code
    ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/tests)
find_package(Threads REQUIRED)
target_link_libraries(drubel_winhost PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
add_dependencies(drubel_winhost drubel)
