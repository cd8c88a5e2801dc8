# The plug-in formats: VST3, LV2 and a Standalone application, plus on Linux a
# small shared library that stands in for the AudioUnit entry points.
#
# Our own code (engine, DSP, processor) is compiled once into
# brevant_core_objects and linked here as objects. The plug-in's shared-code
# target compiles its own copy of the JUCE modules with the same module list
# and the same definitions as brevant_juce, so both copies of our objects see
# one JUCE configuration. The Standalone wrapper needs two modules more
# (audio devices and utilities); no header our code includes changes with them.

if(BREVANT_BUILD_PLUGIN)

set(BREVANT_LV2_URI "https://brevant.example/plugins/BrevantPlugin")

juce_add_plugin(BrevantPlugin
    PRODUCT_NAME BrevantPlugin
    PLUGIN_NAME "Brevant Plugin"
    COMPANY_NAME Brevant
    COMPANY_WEBSITE "https://brevant.example"
    DESCRIPTION "Mixing channel strip, room and master driven by the song's tempo, key and tuning"
    PLUGIN_MANUFACTURER_CODE Brvt
    PLUGIN_CODE Bvpl
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_EXPORT_PREFIX BrevantPluginAU
    LV2URI "${BREVANT_LV2_URI}"
    VST3_CATEGORIES Fx Dynamics EQ
    NEEDS_CURL FALSE
    NEEDS_WEB_BROWSER FALSE)

target_sources(BrevantPlugin PRIVATE $<TARGET_OBJECTS:brevant_core_objects>)
target_include_directories(BrevantPlugin PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

target_link_libraries(BrevantPlugin
    PRIVATE ${BREVANT_JUCE_MODULES} juce::juce_audio_devices juce::juce_audio_utils
    PUBLIC juce::juce_recommended_config_flags)

# Debian's JUCE would otherwise fall back to the display name (with a blank)
# for the LV2 URI, which LV2 hosts reject.
target_compile_definitions(BrevantPlugin PUBLIC
    ${BREVANT_JUCE_DEFINITIONS}
    "JucePlugin_LV2URI=\"${BREVANT_LV2_URI}\"")

# Only JUCE's own sources are compiled in these targets; their warnings are not ours.
target_compile_options(BrevantPlugin PRIVATE -w)
foreach(format VST3 LV2 Standalone)
    if(TARGET BrevantPlugin_${format})
        target_compile_options(BrevantPlugin_${format} PRIVATE -w)
    endif()
endforeach()

# The AudioUnit entry points, on platforms without AudioUnits: exports the
# factory functions and the class-info state rules so that they can be loaded
# and tested with dlopen. On macOS the framework's wrapper provides them.
if(NOT APPLE)
    add_library(BrevantPlugin_AU SHARED ${CMAKE_CURRENT_SOURCE_DIR}/plugin/wrapper/AuFactoryStandin.cpp)
    target_link_libraries(BrevantPlugin_AU PRIVATE BrevantPlugin)
    target_include_directories(BrevantPlugin_AU PRIVATE $<TARGET_PROPERTY:BrevantPlugin,INCLUDE_DIRECTORIES>)
    target_link_options(BrevantPlugin_AU PRIVATE "-Wl,--no-undefined")
    set_target_properties(BrevantPlugin_AU PROPERTIES
        POSITION_INDEPENDENT_CODE TRUE
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN TRUE)
    brevant_warnings(BrevantPlugin_AU)
endif()

endif()
