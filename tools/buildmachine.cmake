# Generators run at build time, so they must run on the build machine: when the library is
# cross-compiled, each is built with the build machine's default compiler from its folder's own
# stand-alone CMakeLists.txt. Included by the generators' files.
include_guard(GLOBAL)
include(ExternalProject)

# Builds the program NAME from SOURCE_DIR into NAME-host/; sets NAME_PATH to the program and
# NAME_DEPENDS to what a command that runs it depends on.
function(drubel_build_machine_tool name source_dir)
    set(dir ${CMAKE_BINARY_DIR}/${name}-host)
    ExternalProject_Add(${name}_host
        SOURCE_DIR ${source_dir}
        BINARY_DIR ${dir}
        CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS ${dir}/${name})
    set(${name}_PATH ${dir}/${name} PARENT_SCOPE)
    set(${name}_DEPENDS ${name}_host ${dir}/${name} PARENT_SCOPE)
endfunction()
