# Factory kits: the readable kit files become the generated presets table at build time.
set(DRUBEL_KIT_FILES
    ${CMAKE_SOURCE_DIR}/tools/kits/1-808.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/2-909.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/3-sds5.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/4-cr78.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/5-9000.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/6-fat.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/7-hard.kit
    ${CMAKE_SOURCE_DIR}/tools/kits/8-ambient.kit)

if(CMAKE_CROSSCOMPILING)
    include(${CMAKE_CURRENT_LIST_DIR}/buildmachine.cmake)
    drubel_build_machine_tool(drubel_kitgen ${CMAKE_SOURCE_DIR}/tools/kits)
    set(DRUBEL_KITGEN ${drubel_kitgen_PATH})
    set(DRUBEL_KITGEN_DEPENDS ${drubel_kitgen_DEPENDS})
else()
    add_executable(drubel_kitgen ${CMAKE_SOURCE_DIR}/tools/kits/kitgen.cpp
        ${CMAKE_SOURCE_DIR}/code/params/parameters.cpp
        ${CMAKE_SOURCE_DIR}/code/params/utilities.cpp
        ${CMAKE_SOURCE_DIR}/code/params/names.cpp
        ${CMAKE_SOURCE_DIR}/code/params/synctables.cpp)
    target_include_directories(drubel_kitgen PRIVATE ${CMAKE_SOURCE_DIR}/code)
    set(DRUBEL_KITGEN $<TARGET_FILE:drubel_kitgen>)
    set(DRUBEL_KITGEN_DEPENDS drubel_kitgen)
endif()

set(DRUBEL_PRESETS_CPP ${CMAKE_BINARY_DIR}/generated/presets.cpp)
add_custom_command(OUTPUT ${DRUBEL_PRESETS_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${DRUBEL_KITGEN} ${DRUBEL_PRESETS_CPP} ${DRUBEL_KIT_FILES}
    DEPENDS ${DRUBEL_KITGEN_DEPENDS} ${DRUBEL_KIT_FILES}
    COMMENT "Generating the factory kits"
    VERBATIM)
list(APPEND DRUBEL_GENERATED_SOURCES ${DRUBEL_PRESETS_CPP})
