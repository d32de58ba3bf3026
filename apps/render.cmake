# drubel-render: the command-line renderer. Its modules form a library that the program and its
# tests share; it drives the instrument core through the plug-in's own VST 2 entry.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
find_package(ZLIB REQUIRED)

file(GLOB DRUBEL_RENDER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/apps/render/*.cpp)
list(REMOVE_ITEM DRUBEL_RENDER_SOURCES ${CMAKE_SOURCE_DIR}/apps/render/main.cpp)
add_library(drubel_render_lib STATIC ${DRUBEL_RENDER_SOURCES})
target_include_directories(drubel_render_lib PUBLIC ${CMAKE_SOURCE_DIR}/apps/render)
target_link_libraries(drubel_render_lib PUBLIC drubel_core PkgConfig::SNDFILE ZLIB::ZLIB)

add_executable(drubel-render ${CMAKE_SOURCE_DIR}/apps/render/main.cpp)
target_link_libraries(drubel-render PRIVATE drubel_render_lib)
set_target_properties(drubel-render PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

if(DRUBEL_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
    include(GoogleTest)
    file(GLOB DRUBEL_RENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/render/*.cpp)
    if(DRUBEL_RENDER_TEST_SOURCES)
        add_executable(drubel_render_tests ${DRUBEL_RENDER_TEST_SOURCES})
        target_link_libraries(drubel_render_tests PRIVATE drubel_render_lib GTest::gtest
            GTest::gtest_main)
        gtest_discover_tests(drubel_render_tests DISCOVERY_TIMEOUT 60)
    endif()
endif()
