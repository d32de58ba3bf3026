# The two-thread test: TSan-clean in the thread-sanitizer build (scripts/sanitize.sh), and a short
# run of it in every other build.
add_executable(drubel_tsan_tests ${CMAKE_CURRENT_LIST_DIR}/race_test.cpp)
target_include_directories(drubel_tsan_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/host)
target_link_libraries(drubel_tsan_tests PRIVATE drubel_core)
if(DRUBEL_SANITIZE STREQUAL "thread")
    add_test(NAME Threads.AudioAndIdleThreads COMMAND drubel_tsan_tests 5)
else()
    add_test(NAME Threads.AudioAndIdleThreads COMMAND drubel_tsan_tests 1)
endif()

# The panel opened and closed 100 times while the audio thread automates.
add_executable(drubel_panel_race_tests ${CMAKE_CURRENT_LIST_DIR}/panel_race_test.cpp)
target_link_libraries(drubel_panel_race_tests PRIVATE drubel_core)
add_test(NAME Threads.PanelOpenCloseWhileAudioAutomates COMMAND drubel_panel_race_tests 100)
