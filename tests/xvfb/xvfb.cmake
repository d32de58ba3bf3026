# The panel in a real X11 window under an Xvfb that the test starts (skipped without Xvfb and
# xdotool). drubel_xhost is the small host it runs the plug-in in.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT DRUBEL_SANITIZE)
    add_executable(drubel_xhost ${CMAKE_CURRENT_LIST_DIR}/xhost.cpp)
    target_include_directories(drubel_xhost PRIVATE ${CMAKE_SOURCE_DIR}/platform)
    target_link_libraries(drubel_xhost PRIVATE PkgConfig::DRUBEL_XCB ${CMAKE_DL_LIBS})
    add_dependencies(drubel_xhost drubel)
    add_test(NAME Panel.X11WindowUnderXvfb
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh $<TARGET_FILE:drubel_xhost> $<TARGET_FILE:drubel>
            ${CMAKE_BINARY_DIR}/panel-xvfb.png)
    set_tests_properties(Panel.X11WindowUnderXvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
    add_test(NAME Panel.ZoomedPanelUnderXvfb
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/run.sh $<TARGET_FILE:drubel_xhost> $<TARGET_FILE:drubel>
            ${CMAKE_BINARY_DIR}/panel-xvfb-200.png 200)
    set_tests_properties(Panel.ZoomedPanelUnderXvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
    add_test(NAME Panel.KeysAndMenusUnderXvfb
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/keys.sh $<TARGET_FILE:drubel_xhost> $<TARGET_FILE:drubel>
            ${CMAKE_BINARY_DIR}/panel-xvfb-keys.png)
    set_tests_properties(Panel.KeysAndMenusUnderXvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
    add_test(NAME Panel.LightsFollowTheNotesUnderXvfb
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/lights.sh $<TARGET_FILE:drubel_xhost> $<TARGET_FILE:drubel>
            ${CMAKE_BINARY_DIR}/panel-xvfb-lights.png)
    set_tests_properties(Panel.LightsFollowTheNotesUnderXvfb PROPERTIES SKIP_RETURN_CODE 77
        TIMEOUT 120)
endif()

# Hostile hosts against the real window layer, with the plug-in linked in: also in the
# sanitizer builds.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    add_executable(drubel_xhostile ${CMAKE_CURRENT_LIST_DIR}/hostile.cpp)
    target_link_libraries(drubel_xhostile PRIVATE drubel_core PkgConfig::DRUBEL_XCB)
    add_test(NAME Panel.HostileHostsUnderXvfb
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/hostile.sh $<TARGET_FILE:drubel_xhostile>)
    set_tests_properties(Panel.HostileHostsUnderXvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
