# Counts heap allocations inside the plug-in's audio calls: the allocator is replaced in the test
# executable, which the loaded plug-in's calls resolve to.
# (Not in sanitizer builds: their runtimes replace the allocator themselves.)
if(NOT DRUBEL_SANITIZE)
add_executable(drubel_alloc_tests ${CMAKE_CURRENT_LIST_DIR}/alloc_test.cpp)
target_include_directories(drubel_alloc_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform
    ${CMAKE_SOURCE_DIR}/tests/host ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(drubel_alloc_tests PRIVATE GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
target_compile_definitions(drubel_alloc_tests PRIVATE DRUBEL_PLUGIN_PATH="$<TARGET_FILE:drubel>")
set_target_properties(drubel_alloc_tests PROPERTIES ENABLE_EXPORTS ON)
add_dependencies(drubel_alloc_tests drubel)
gtest_discover_tests(drubel_alloc_tests DISCOVERY_TIMEOUT 60)
endif()
