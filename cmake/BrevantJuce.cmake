# Shared JUCE settings for every target that compiles JUCE modules or our code
# against them. Keep the module list and the definitions identical everywhere:
# our objects are compiled once and linked both into the test library and into
# the plug-in, so both must see the same JUCE configuration.

set(BREVANT_JUCE_MODULES
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_dsp)

set(BREVANT_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# JUCE's FFT runs on FFTW when it can open libfftw3f.so at run time (it is
# loaded with dlopen, so nothing is linked); without the library it silently
# uses its built-in engine. Both give the same scaling. FFTW is several times
# faster on this platform, and the transforms run on the audio thread.
option(BREVANT_USE_FFTW "Let JUCE's FFT use FFTW (libfftw3f) when present" ON)
if(BREVANT_USE_FFTW)
    list(APPEND BREVANT_JUCE_DEFINITIONS JUCE_DSP_USE_SHARED_FFTW=1)
else()
    list(APPEND BREVANT_JUCE_DEFINITIONS JUCE_DSP_USE_SHARED_FFTW=0)
endif()

function(brevant_link_juce_modules target)
    target_link_libraries(${target}
        PRIVATE ${BREVANT_JUCE_MODULES}
        PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${target} PUBLIC ${BREVANT_JUCE_DEFINITIONS})
    # Debian's JUCE decodes images with the system's libpng and libjpeg; the
    # framework's own targets link them, a plain library has to ask for them.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${target} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()

function(brevant_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
