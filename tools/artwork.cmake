# The panel's pictures are drawn at build time by tools/artwork (cairo) into generated PNGs and
# one generated source that also carries the panel's font, Liberation Sans from Debian's
# fonts-liberation2 (SIL Open Font License 1.1: tools/artwork/font/LICENSE-LiberationSans.txt).
set(DRUBEL_FONT_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH "Liberation Sans fonts")
set(DRUBEL_FONT_REGULAR ${DRUBEL_FONT_DIR}/LiberationSans-Regular.ttf)
set(DRUBEL_FONT_BOLD ${DRUBEL_FONT_DIR}/LiberationSans-Bold.ttf)
set(DRUBEL_ARTWORK_DIR ${CMAKE_BINARY_DIR}/generated/artwork)
set(DRUBEL_ARTWORK_CPP ${CMAKE_BINARY_DIR}/generated/resources.cpp)

if(CMAKE_CROSSCOMPILING)
    # The generator runs on the build machine: build it with the host's default compiler.
    include(ExternalProject)
    set(DRUBEL_ARTWORK_HOST_DIR ${CMAKE_BINARY_DIR}/artwork-host)
    ExternalProject_Add(drubel_artwork_host
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/tools/artwork
        BINARY_DIR ${DRUBEL_ARTWORK_HOST_DIR}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${DRUBEL_ARTWORK_HOST_DIR}/drubel_artwork)
    set(DRUBEL_ARTWORK_GENERATOR ${DRUBEL_ARTWORK_HOST_DIR}/drubel_artwork)
    set(DRUBEL_ARTWORK_GENERATOR_DEPENDS drubel_artwork_host ${DRUBEL_ARTWORK_GENERATOR})
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(DRUBEL_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft freetype2)
    add_executable(drubel_artwork ${CMAKE_SOURCE_DIR}/tools/artwork/artwork.cpp
        ${CMAKE_SOURCE_DIR}/code/params/parameters.cpp)
    target_include_directories(drubel_artwork PRIVATE ${CMAKE_SOURCE_DIR}/code ${CMAKE_SOURCE_DIR})
    target_link_libraries(drubel_artwork PRIVATE PkgConfig::DRUBEL_CAIRO)
    set(DRUBEL_ARTWORK_GENERATOR $<TARGET_FILE:drubel_artwork>)
    set(DRUBEL_ARTWORK_GENERATOR_DEPENDS drubel_artwork)
endif()
file(GLOB DRUBEL_ARTWORK_TOOL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artwork/*.cpp
    ${CMAKE_SOURCE_DIR}/tools/artwork/*.h)

add_custom_command(OUTPUT ${DRUBEL_ARTWORK_CPP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DRUBEL_ARTWORK_DIR}
    COMMAND ${DRUBEL_ARTWORK_GENERATOR} ${DRUBEL_FONT_REGULAR} ${DRUBEL_FONT_BOLD} ${DRUBEL_ARTWORK_DIR}
        ${DRUBEL_ARTWORK_CPP}
    DEPENDS ${DRUBEL_ARTWORK_GENERATOR_DEPENDS} ${DRUBEL_ARTWORK_TOOL_FILES}
        ${DRUBEL_FONT_REGULAR} ${DRUBEL_FONT_BOLD}
    COMMENT "Drawing the panel's pictures"
    VERBATIM)
list(APPEND DRUBEL_GENERATED_SOURCES ${DRUBEL_ARTWORK_CPP})
