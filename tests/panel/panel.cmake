# The panel on the offscreen window: picture, gestures, parameter link, keys, menus and
# commands (no display needed).
add_executable(drubel_panel_tests
    ${CMAKE_CURRENT_LIST_DIR}/panel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/golden.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hostile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hover_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menus_test.cpp)
target_link_libraries(drubel_panel_tests PRIVATE drubel_core GTest::gtest GTest::gtest_main)
target_include_directories(drubel_panel_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(drubel_panel_tests PRIVATE
    DRUBEL_PANEL_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/golden"
    DRUBEL_PANEL_OUTPUT="${CMAKE_BINARY_DIR}")
gtest_discover_tests(drubel_panel_tests DISCOVERY_TIMEOUT 60)

# The hover test again in a process whose settings file clears the hint bit (the settings word
# is read once per process).
add_executable(drubel_panel_nohint_tests ${CMAKE_CURRENT_LIST_DIR}/hover_test.cpp)
target_link_libraries(drubel_panel_nohint_tests PRIVATE drubel_core GTest::gtest GTest::gtest_main)
target_include_directories(drubel_panel_nohint_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(drubel_panel_nohint_tests PRIVATE DRUBEL_HINT_BIT_OFF)
gtest_discover_tests(drubel_panel_nohint_tests TEST_PREFIX HintBitOff. DISCOVERY_TIMEOUT 60)

# The zoomed panel, in a process of its own (the zoom is a setting of the whole process).
add_executable(drubel_panel_zoom_tests ${CMAKE_CURRENT_LIST_DIR}/zoom_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/golden.cpp)
target_link_libraries(drubel_panel_zoom_tests PRIVATE drubel_core GTest::gtest GTest::gtest_main)
target_include_directories(drubel_panel_zoom_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(drubel_panel_zoom_tests PRIVATE
    DRUBEL_PANEL_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/golden"
    DRUBEL_PANEL_OUTPUT="${CMAKE_BINARY_DIR}")
gtest_discover_tests(drubel_panel_zoom_tests TEST_PREFIX Zoom. DISCOVERY_TIMEOUT 60)
