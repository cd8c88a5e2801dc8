# Processor tests, plus the tests that load the built plug-in formats the way a
# host does. Included from tests/CMakeLists.txt.

brevant_add_test_area(plugin ${CMAKE_DL_LIBS})

# The AudioUnit stand-in is loaded with dlopen, as a host would load the bundle.
if(TARGET brevant_plugin_tests AND TARGET BrevantPlugin_AU)
    add_dependencies(brevant_plugin_tests BrevantPlugin_AU)
    target_compile_definitions(brevant_plugin_tests PRIVATE
        BREVANT_AU_STANDIN_PATH="$<TARGET_FILE:BrevantPlugin_AU>")
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/plugin/host/host-tests.cmake OPTIONAL)
