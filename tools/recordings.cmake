# The built-in recordings (closed hihat, open hihat, crash cymbal) are synthesised at build time
# by tools/recordings, a host program, into generated/hhcl.cpp, hhop.cpp and Crash16.cpp.
set(DRUBEL_RECORDINGS_DIR ${CMAKE_BINARY_DIR}/generated)
set(DRUBEL_RECORDINGS_SOURCES
    ${DRUBEL_RECORDINGS_DIR}/hhcl.cpp
    ${DRUBEL_RECORDINGS_DIR}/hhop.cpp
    ${DRUBEL_RECORDINGS_DIR}/Crash16.cpp)
file(GLOB DRUBEL_RECORDINGS_TOOL_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/tools/recordings/*.cpp
    ${CMAKE_SOURCE_DIR}/tools/recordings/*.h)

if(CMAKE_CROSSCOMPILING)
    include(${CMAKE_CURRENT_LIST_DIR}/buildmachine.cmake)
    drubel_build_machine_tool(drubel_recordings ${CMAKE_SOURCE_DIR}/tools/recordings)
    set(DRUBEL_RECORDINGS_GENERATOR ${drubel_recordings_PATH})
    set(DRUBEL_RECORDINGS_GENERATOR_DEPENDS ${drubel_recordings_DEPENDS})
else()
    add_executable(drubel_recordings
        ${CMAKE_SOURCE_DIR}/tools/recordings/main.cpp
        ${CMAKE_SOURCE_DIR}/tools/recordings/instruments.cpp)
    target_include_directories(drubel_recordings PRIVATE ${CMAKE_SOURCE_DIR}/code)
    set(DRUBEL_RECORDINGS_GENERATOR $<TARGET_FILE:drubel_recordings>)
    set(DRUBEL_RECORDINGS_GENERATOR_DEPENDS drubel_recordings)
endif()

add_custom_command(
    OUTPUT ${DRUBEL_RECORDINGS_SOURCES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DRUBEL_RECORDINGS_DIR}
    COMMAND ${DRUBEL_RECORDINGS_GENERATOR} --out ${DRUBEL_RECORDINGS_DIR}
    DEPENDS ${DRUBEL_RECORDINGS_GENERATOR_DEPENDS} ${DRUBEL_RECORDINGS_TOOL_FILES}
        ${CMAKE_SOURCE_DIR}/code/shared/hhcl.h ${CMAKE_SOURCE_DIR}/code/shared/hhop.h
        ${CMAKE_SOURCE_DIR}/code/shared/Crash16.h
    COMMENT "Synthesising the built-in recordings"
    VERBATIM)

list(APPEND DRUBEL_GENERATED_SOURCES ${DRUBEL_RECORDINGS_SOURCES})
