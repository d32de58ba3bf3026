# A script of host calls from the fuzzer's bytes (host_fuzz.cpp). The core gets coverage
# instrumentation; with DRUBEL_SANITIZE=address everything also runs under ASan and UBSan.
add_executable(drubel_fuzz ${CMAKE_CURRENT_LIST_DIR}/host_fuzz.cpp
    ${CMAKE_CURRENT_LIST_DIR}/largeblocks.cpp)
target_include_directories(drubel_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(drubel_fuzz PRIVATE drubel_core)
target_compile_options(drubel_fuzz PRIVATE -fsanitize=fuzzer)
target_link_options(drubel_fuzz PRIVATE -fsanitize=fuzzer)
get_property(drubel_code_libraries GLOBAL PROPERTY DRUBEL_CODE_LIBRARIES)
foreach(lib ${drubel_code_libraries})
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp)
endforeach()
if(DRUBEL_TESTS)
    # Every seed once, as a regression test.
    add_test(NAME Fuzz.SeedCorpus COMMAND drubel_fuzz -runs=0 ${CMAKE_CURRENT_LIST_DIR}/corpus)
endif()
