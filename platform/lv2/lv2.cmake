# The LV2 bundle drubel.lv2/ in the build folder: the plug-in binary around the same instrument
# object, and its description, generated from the parameter table and the factory kits.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
    pkg_check_modules(LV2 QUIET lv2)
endif()
if(LV2_FOUND AND TARGET drubel)
    set(DRUBEL_LV2_BUNDLE ${CMAKE_BINARY_DIR}/drubel.lv2)

    add_executable(drubel_ttlgen ${CMAKE_SOURCE_DIR}/tools/lv2/ttlgen.cpp)
    target_link_libraries(drubel_ttlgen PRIVATE drubel_kits drubel_params drubel_shared)
    set(DRUBEL_LV2_TTL ${DRUBEL_LV2_BUNDLE}/manifest.ttl ${DRUBEL_LV2_BUNDLE}/drubel.ttl
        ${DRUBEL_LV2_BUNDLE}/presets.ttl)
    add_custom_command(OUTPUT ${DRUBEL_LV2_TTL}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${DRUBEL_LV2_BUNDLE}
        COMMAND drubel_ttlgen ${DRUBEL_LV2_BUNDLE} drubel_dsp.so
        DEPENDS drubel_ttlgen
        COMMENT "Generating the LV2 description"
        VERBATIM)
    add_custom_target(drubel_lv2_ttl ALL DEPENDS ${DRUBEL_LV2_TTL})

    add_library(drubel_lv2 MODULE ${CMAKE_SOURCE_DIR}/platform/lv2/lv2plugin.cpp
        ${CMAKE_SOURCE_DIR}/platform/lv2/nopanel.cpp)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        target_sources(drubel_lv2 PRIVATE ${CMAKE_SOURCE_DIR}/platform/linux/glibccompat.cpp)
    endif()
    target_include_directories(drubel_lv2 PRIVATE ${LV2_INCLUDE_DIRS})
    target_link_libraries(drubel_lv2 PRIVATE drubel_core)
    set_target_properties(drubel_lv2 PROPERTIES PREFIX "" OUTPUT_NAME "drubel_dsp" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${DRUBEL_LV2_BUNDLE})
    # Hosts unload the library with their last instance (lilv does); a library with a C++
    # runtime of its own would leave that runtime's exception pool behind each time. With no
    # panel (nopanel.cpp) the window layer's X library is not needed, and is not named.
    target_link_options(drubel_lv2 PRIVATE -static-libstdc++ -static-libgcc
        -Wl,--exclude-libs,ALL -Wl,-z,nodelete -Wl,--as-needed
        -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map)
    set_property(TARGET drubel_lv2 APPEND PROPERTY LINK_DEPENDS
        ${CMAKE_CURRENT_LIST_DIR}/exports.map)
    if(NOT DRUBEL_SANITIZE)
        target_link_options(drubel_lv2 PRIVATE -Wl,--no-undefined -Wl,-z,defs)
    endif()
    add_dependencies(drubel_lv2 drubel_lv2_ttl)
endif()
