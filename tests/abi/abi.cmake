# The plug-in file itself: what it exports and which C library versions it needs.
if(NOT DRUBEL_SANITIZE)
    add_test(NAME PluginFile.ExportsAndLibraryVersions
        COMMAND ${CMAKE_SOURCE_DIR}/tests/abi/check_plugin_file.sh $<TARGET_FILE:drubel>)
endif()
