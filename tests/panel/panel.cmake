# The panel on the offscreen window: picture, gestures, parameter link, keys, menus and
# commands (no display needed).
add_executable(drubel_panel_tests
    ${CMAKE_CURRENT_LIST_DIR}/panel_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/golden.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menus_test.cpp)
target_link_libraries(drubel_panel_tests PRIVATE drubel_core GTest::gtest GTest::gtest_main)
target_compile_definitions(drubel_panel_tests PRIVATE
    DRUBEL_PANEL_GOLDEN="${CMAKE_CURRENT_LIST_DIR}/golden"
    DRUBEL_PANEL_OUTPUT="${CMAKE_BINARY_DIR}")
gtest_discover_tests(drubel_panel_tests DISCOVERY_TIMEOUT 60)
