# The editor in a real window: a small application that hosts it, driven by a
# script with real mouse and keyboard events on a private virtual X server.
# Included from tests/CMakeLists.txt.

add_executable(brevant_editor_test_app ${CMAKE_CURRENT_SOURCE_DIR}/e2e/EditorTestApp.cpp)
target_link_libraries(brevant_editor_test_app PRIVATE brevant_core)
brevant_warnings(brevant_editor_test_app)

add_test(NAME EditorRoad.RealWindow
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/editor-road.sh
                 $<TARGET_FILE:brevant_editor_test_app> ${PROJECT_BINARY_DIR}/gallery)
set_tests_properties(EditorRoad.RealWindow PROPERTIES LABELS e2e TIMEOUT 2000)

# The test application quits while its host window still owes an answer; the
# address-sanitizer stage runs it for the leak check at the exit.
add_test(NAME EditorRoad.QuitRightAfterASizeRequest
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/quit-after-request.sh $<TARGET_FILE:brevant_editor_test_app>)
set_tests_properties(EditorRoad.QuitRightAfterASizeRequest PROPERTIES LABELS e2e TIMEOUT 600)

# The editor's window on the right-hand one of two displays side by side.
add_test(NAME EditorRoad.SecondDisplay
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/second-display.sh $<TARGET_FILE:brevant_editor_test_app>)
set_tests_properties(EditorRoad.SecondDisplay PROPERTIES LABELS e2e TIMEOUT 400)

if(TARGET BrevantPlugin_Standalone)
    add_test(NAME EditorRoad.StandaloneShowsTheEditor
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/standalone-shot.sh
                     $<TARGET_FILE:BrevantPlugin_Standalone> ${PROJECT_BINARY_DIR}/gallery)
    set_tests_properties(EditorRoad.StandaloneShowsTheEditor PROPERTIES LABELS e2e TIMEOUT 700)
endif()

# The LV2 bundle inside a real host: jalv (GTK 3) under openbox, with a
# private JACK server on the dummy driver, driven the same way.
if(TARGET BrevantPlugin_LV2)
    add_test(NAME HostRoad.Jalv
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/e2e/jalv-host.sh
                     $<TARGET_FILE_DIR:BrevantPlugin_LV2> ${PROJECT_BINARY_DIR}/gallery)
    set_tests_properties(HostRoad.Jalv PROPERTIES LABELS e2e TIMEOUT 700)
endif()
