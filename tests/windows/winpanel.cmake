# The panel's test host under wine and Xvfb (tests/windows/panel.sh), for Windows builds only. It
# reads the golden image with stb, which a cross build sees through its own include folder.
if(WIN32 AND NOT TARGET drubel_winpanel)
    add_executable(drubel_winpanel ${CMAKE_SOURCE_DIR}/tests/windows/winpanel.cpp)
    target_include_directories(drubel_winpanel PRIVATE ${CMAKE_SOURCE_DIR}/platform)
    target_include_directories(drubel_winpanel SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/stb-include)
    target_link_libraries(drubel_winpanel PRIVATE user32 gdi32)
    add_dependencies(drubel_winpanel drubel)
endif()
