# The LV2 bundle in a headless lilv host, beside the VST 2 plug-in loaded through dlopen, and the
# bundle's description checked by lv2_validate.
if(TARGET drubel_lv2)
    pkg_check_modules(LILV QUIET lilv-0)
    if(LILV_FOUND)
        add_executable(drubel_lv2_tests ${CMAKE_CURRENT_LIST_DIR}/lv2_test.cpp)
        target_include_directories(drubel_lv2_tests PRIVATE ${CMAKE_SOURCE_DIR}/platform
            ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/host ${LILV_INCLUDE_DIRS})
        target_link_directories(drubel_lv2_tests PRIVATE ${LILV_LIBRARY_DIRS})
        target_link_libraries(drubel_lv2_tests PRIVATE drubel_kits GTest::gtest GTest::gtest_main
            ${LILV_LIBRARIES} ${CMAKE_DL_LIBS})
        target_compile_definitions(drubel_lv2_tests PRIVATE
            DRUBEL_PLUGIN_PATH="$<TARGET_FILE:drubel>" DRUBEL_LV2_BUNDLE="${DRUBEL_LV2_BUNDLE}")
        add_dependencies(drubel_lv2_tests drubel drubel_lv2)
        gtest_discover_tests(drubel_lv2_tests DISCOVERY_TIMEOUT 60)

        # The run of the LV2 plug-in under the counting allocator of tests/alloc.
        if(TARGET drubel_alloc_tests)
            target_sources(drubel_alloc_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/lv2_alloc_test.cpp)
            target_include_directories(drubel_alloc_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests
                ${CMAKE_SOURCE_DIR}/tests/alloc ${CMAKE_SOURCE_DIR}/tests/lv2 ${LILV_INCLUDE_DIRS})
            target_link_directories(drubel_alloc_tests PRIVATE ${LILV_LIBRARY_DIRS})
            target_link_libraries(drubel_alloc_tests PRIVATE drubel_params ${LILV_LIBRARIES})
            target_compile_definitions(drubel_alloc_tests PRIVATE
                DRUBEL_LV2_BUNDLE="${DRUBEL_LV2_BUNDLE}")
            add_dependencies(drubel_alloc_tests drubel_lv2)
        endif()
    endif()
    if(NOT DRUBEL_SANITIZE)
        add_test(NAME Lv2File.ExportsAndLibraryVersions
            COMMAND ${CMAKE_SOURCE_DIR}/tests/abi/check_plugin_file.sh $<TARGET_FILE:drubel_lv2>
                lv2_descriptor "^$")
    endif()
    find_program(DRUBEL_LV2_VALIDATE lv2_validate)
    if(DRUBEL_LV2_VALIDATE)
        add_test(NAME lv2_validate
            COMMAND ${CMAKE_CURRENT_LIST_DIR}/validate.sh ${DRUBEL_LV2_BUNDLE})
    endif()
endif()
