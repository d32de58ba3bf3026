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
    endif()
    if(NOT DRUBEL_SANITIZE)
        add_test(NAME Lv2File.ExportsAndLibraryVersions
            COMMAND ${CMAKE_SOURCE_DIR}/tests/abi/check_plugin_file.sh $<TARGET_FILE:drubel_lv2>
                lv2_descriptor)
    endif()
    find_program(DRUBEL_LV2_VALIDATE lv2_validate)
    if(DRUBEL_LV2_VALIDATE)
        add_test(NAME lv2_validate
            COMMAND ${CMAKE_CURRENT_LIST_DIR}/validate.sh ${DRUBEL_LV2_BUNDLE})
    endif()
endif()
