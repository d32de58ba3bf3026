# The panel on the offscreen window: picture, gestures, parameter link, keys, menus and
# commands (no display needed). Settings of the whole process (the hover hint bit, the zoom) are
# tested in programs of their own.
function(drubel_panel_test_program name prefix)
    add_executable(${name} ${ARGN} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/golden.cpp)
    target_link_libraries(${name} PRIVATE drubel_core GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        DRUBEL_PANEL_GOLDEN="${CMAKE_CURRENT_FUNCTION_LIST_DIR}/golden"
        DRUBEL_PANEL_OUTPUT="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name} TEST_PREFIX "${prefix}" DISCOVERY_TIMEOUT 60)
endfunction()

drubel_panel_test_program(drubel_panel_tests ""
    ${CMAKE_CURRENT_LIST_DIR}/panel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hover_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menus_test.cpp)
# The hover test again, with a settings file that clears the hint bit.
drubel_panel_test_program(drubel_panel_nohint_tests HintBitOff.
    ${CMAKE_CURRENT_LIST_DIR}/hover_test.cpp)
target_compile_definitions(drubel_panel_nohint_tests PRIVATE DRUBEL_HINT_BIT_OFF)
# The zoomed panel.
drubel_panel_test_program(drubel_panel_zoom_tests Zoom. ${CMAKE_CURRENT_LIST_DIR}/zoom_test.cpp)
