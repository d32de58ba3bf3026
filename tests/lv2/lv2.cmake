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

        # The panel's library in a host of the test's own under an Xvfb that ui.sh starts, wired
        # to the plug-in in lilv, with the VST 2 panel in the same program for its pictures.
        if(TARGET drubel_lv2_ui AND NOT DRUBEL_SANITIZE)
            add_executable(drubel_lv2ui_tests ${CMAKE_CURRENT_LIST_DIR}/lv2ui_test.cpp)
            target_include_directories(drubel_lv2ui_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests
                ${LILV_INCLUDE_DIRS})
            target_link_directories(drubel_lv2ui_tests PRIVATE ${LILV_LIBRARY_DIRS})
            target_link_libraries(drubel_lv2ui_tests PRIVATE drubel_core GTest::gtest
                GTest::gtest_main ${LILV_LIBRARIES} PkgConfig::DRUBEL_XCB ${CMAKE_DL_LIBS})
            target_compile_definitions(drubel_lv2ui_tests PRIVATE
                DRUBEL_LV2_BUNDLE="${DRUBEL_LV2_BUNDLE}"
                DRUBEL_PANEL_GOLDEN="${CMAKE_SOURCE_DIR}/tests/panel/golden"
                DRUBEL_PANEL_OUTPUT="${CMAKE_BINARY_DIR}")
            add_dependencies(drubel_lv2ui_tests drubel_lv2 drubel_lv2_ui)
            add_test(NAME Lv2Ui.PanelUnderXvfb
                COMMAND ${CMAKE_CURRENT_LIST_DIR}/ui.sh $<TARGET_FILE:drubel_lv2ui_tests>)
            set_tests_properties(Lv2Ui.PanelUnderXvfb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
        endif()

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
        if(TARGET drubel_lv2_ui)
            add_test(NAME Lv2UiFile.ExportsAndLibraryVersions
                COMMAND ${CMAKE_SOURCE_DIR}/tests/abi/check_plugin_file.sh
                    $<TARGET_FILE:drubel_lv2_ui> lv2ui_descriptor)
        endif()
    endif()
    if(TARGET drubel_lv2_ui AND NOT DRUBEL_SANITIZE)
        add_test(NAME Lv2Ui.OpensInJalv
            COMMAND ${CMAKE_CURRENT_LIST_DIR}/jalv.sh ${DRUBEL_LV2_BUNDLE})
        set_tests_properties(Lv2Ui.OpensInJalv PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
    endif()
    find_program(DRUBEL_LV2_VALIDATE lv2_validate)
    if(DRUBEL_LV2_VALIDATE)
        add_test(NAME lv2_validate
            COMMAND ${CMAKE_CURRENT_LIST_DIR}/validate.sh ${DRUBEL_LV2_BUNDLE})
    endif()
endif()
