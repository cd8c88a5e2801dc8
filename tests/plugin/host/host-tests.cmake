# Tests that load the built plug-in formats as a host would.
#
# The VST3 tests host the plug-in through JUCE's own hosting classes; the LV2
# tests load the LV2 binary through its descriptors, as a small LV2 host
# does. Hosting needs JUCE_PLUGINHOST_VST3=1, which changes the JUCE
# configuration, so these tests compile their own copy of the few JUCE
# modules they need and link none of our code: everything they know of the
# plug-in comes through its bundles.

if(TARGET BrevantPlugin_VST3)
    add_executable(brevant_plugin_host_tests
        ${CMAKE_CURRENT_SOURCE_DIR}/plugin/host/Vst3HostTest.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/plugin/host/HostWindowSystem.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/support/TestMain.cpp)
    target_link_libraries(brevant_plugin_host_tests PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags
        GTest::gtest
        X11)
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(brevant_plugin_host_tests PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
    target_compile_definitions(brevant_plugin_host_tests PRIVATE
        ${BREVANT_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=1
        BREVANT_VST3_BINARY_DIR="$<TARGET_FILE_DIR:BrevantPlugin_VST3>")
    target_compile_options(brevant_plugin_host_tests PRIVATE -w)
    add_dependencies(brevant_plugin_host_tests BrevantPlugin_VST3)
    # The LV2 binary is loaded the way a small LV2 host loads it, with dlopen.
    if(TARGET BrevantPlugin_LV2)
        target_sources(brevant_plugin_host_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/plugin/host/Lv2HostTest.cpp)
        target_link_libraries(brevant_plugin_host_tests PRIVATE ${CMAKE_DL_LIBS})
        target_compile_definitions(brevant_plugin_host_tests PRIVATE
            BREVANT_LV2_BUNDLE_DIR="$<TARGET_FILE_DIR:BrevantPlugin_LV2>")
        add_dependencies(brevant_plugin_host_tests BrevantPlugin_LV2)
    endif()
    gtest_discover_tests(brevant_plugin_host_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS pluginhost)
endif()

if(TARGET BrevantPlugin_LV2)
    find_program(BREVANT_LV2INFO lv2info)
    if(BREVANT_LV2INFO)
        get_target_property(brevant_lv2_uri BrevantPlugin JUCE_LV2URI)
        add_test(NAME PluginHost.Lv2BundleListsItsParameters
                 COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/plugin/host/check-lv2-bundle.sh
                         $<TARGET_FILE_DIR:BrevantPlugin_LV2>/.. ${brevant_lv2_uri} 92)
        set_tests_properties(PluginHost.Lv2BundleListsItsParameters PROPERTIES LABELS pluginhost)
    endif()
endif()
