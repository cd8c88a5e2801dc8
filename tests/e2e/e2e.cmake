# The editor in a real window: a small application that hosts it, driven by a
# script with real mouse and keyboard events on a private virtual X server.
# Included from tests/CMakeLists.txt.

add_executable(brevant_editor_test_app ${CMAKE_CURRENT_SOURCE_DIR}/e2e/EditorTestApp.cpp)
target_link_libraries(brevant_editor_test_app PRIVATE brevant_core)
brevant_warnings(brevant_editor_test_app)
