# The Windows (MinGW) side of tarvel_juce: the cross-built libpng and libjpeg
# in place of the libraries Debian's JUCE expects from the system, MinGW's
# static zlib, and the Windows libraries JUCE names only in #pragma comment
# (which GCC ignores). JUCE_DLL_BUILD stays undefined: JUCE is linked
# statically into each binary.
if(NOT TARVEL_WINDOWS_DEPS OR NOT EXISTS ${TARVEL_WINDOWS_DEPS}/include/jpegint.h)
    message(FATAL_ERROR "The Windows build needs TARVEL_WINDOWS_DEPS, the prefix made by scripts/build-windows-deps")
endif()

find_library(TARVEL_PNG_LIBRARY NAMES libpng16.a PATHS ${TARVEL_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
find_library(TARVEL_JPEG_LIBRARY NAMES libjpeg.a PATHS ${TARVEL_WINDOWS_DEPS}/lib NO_DEFAULT_PATH REQUIRED)
find_library(TARVEL_ZLIB_LIBRARY NAMES libz.a REQUIRED) # static: no zlib1.dll next to the plug-in

target_include_directories(tarvel_juce PRIVATE ${TARVEL_WINDOWS_DEPS}/include)
target_compile_definitions(tarvel_juce PUBLIC JUCE_USE_DIRECTWRITE=0) # not available with MinGW: text through GDI
set_property(SOURCE ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp APPEND PROPERTY
    COMPILE_OPTIONS -include ${CMAKE_CURRENT_LIST_DIR}/windows/JuceJpegMinGW.h)

target_link_libraries(tarvel_juce PUBLIC
    ${TARVEL_PNG_LIBRARY} ${TARVEL_JPEG_LIBRARY} ${TARVEL_ZLIB_LIBRARY}
    comctl32 dbghelp gdi32 user32 shell32 advapi32 kernel32 winspool vfw32)
