# JUCE's modules, compiled once into one static library that every target links.
# Definitions and include directories are re-exported so that dependants see the
# modules exactly as they were compiled.

add_library(zor_juce STATIC)
target_link_libraries(zor_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_basics
        juce::juce_dsp
        juce::juce_gui_extra
        juce::juce_gui_basics
        juce::juce_graphics
        juce::juce_cryptography
        juce::juce_data_structures
        juce::juce_events
        juce::juce_core
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::ZOR_SYSLIBS)

target_compile_definitions(zor_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_PLUGINHOST_VST3=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:zor_juce,COMPILE_DEFINITIONS>)

target_include_directories(zor_juce INTERFACE
    $<TARGET_PROPERTY:zor_juce,INCLUDE_DIRECTORIES>)

set_target_properties(zor_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# JUCE is not debugged here: no debug info keeps its one-off build short.
target_compile_options(zor_juce PRIVATE -g0 -w)

find_package(Threads REQUIRED)
target_link_libraries(zor_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

# The framework copies empty memory blocks with memcpy from a null pointer (size 0): harmless,
# but the checked build's "nonnull" check would stop every test that copies an empty state.
# Off for the framework's own code only.
if(ZOR_SANITIZE)
    target_compile_options(zor_juce PRIVATE -fno-sanitize=nonnull-attribute)
endif()
