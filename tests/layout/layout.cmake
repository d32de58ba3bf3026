# The includes of code/ follow the layers of docs/layout.md.
add_test(NAME Layout.IncludesFollowTheLayers COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layers.sh)
