# Debian's JUCE, compiled once into one static library that the plug-in, the
# editor tests and the tools link. Features the plug-in does not use are off.
find_package(JUCE 7.0.5 EXACT CONFIG REQUIRED)

add_library(tarvel_juce STATIC)
target_link_libraries(tarvel_juce
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_audio_formats
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)
set(TARVEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_CAMERA=0
    JUCE_PLUGINHOST_VST3=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_PLUGINHOST_AU=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_STANDALONE_APPLICATION=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1)
target_compile_definitions(tarvel_juce PUBLIC ${TARVEL_JUCE_DEFINITIONS})
target_include_directories(tarvel_juce INTERFACE $<TARGET_PROPERTY:tarvel_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tarvel_juce INTERFACE $<TARGET_PROPERTY:tarvel_juce,COMPILE_DEFINITIONS>)
set_target_properties(tarvel_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
if(UNIX AND NOT APPLE)
    find_package(PkgConfig REQUIRED)
    # Debian builds JUCE against the system libpng and libjpeg.
    pkg_check_modules(TARVEL_LINUX_DEPS REQUIRED IMPORTED_TARGET freetype2 fontconfig libpng libjpeg)
    target_link_libraries(tarvel_juce PUBLIC PkgConfig::TARVEL_LINUX_DEPS)
endif()
if(WIN32)
    include(TarvelJuceWindows)
endif()
