# Cross-compiling the Windows x64 build with Debian's mingw-w64. The posix
# thread model is required: the win32 one has no std::mutex, which JUCE uses.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/Toolchain-mingw64.cmake -DTARVEL_WINDOWS_DEPS=<prefix> ...
# TARVEL_WINDOWS_DEPS is the prefix of the cross-built libpng, libjpeg and
# GoogleTest and of a copy of the nlohmann json package (scripts/build-windows-deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TARVEL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVEL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVEL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVEL_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TARVEL_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TARVEL_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Try-compiles see the same variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARVEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVEL_MINGW_TRIPLET})
if(TARVEL_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TARVEL_WINDOWS_DEPS})
endif()
# Programs (juceaide, pkg-config) run on the build machine; libraries come only
# from the MinGW sysroot and the cross-built prefix. The moodycamel queue
# headers and JUCE's CMake package (with its module sources) are the build
# machine's, which is why headers and packages are searched in both.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config sees only Windows packages, never the build machine's .pc files.
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${TARVEL_MINGW_TRIPLET}/lib/pkgconfig")
if(TARVEL_WINDOWS_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} "${TARVEL_WINDOWS_DEPS}/lib/pkgconfig:$ENV{PKG_CONFIG_LIBDIR}")
endif()

# Everything inside the binaries: libstdc++, libgcc and winpthread, so the
# .clap and the test programs need no MinGW DLL next to them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine, in a prefix of their own inside the build
# tree (never the user's ~/.wine); its Windows application-data folders are
# what the tests write to. No Mono/Gecko installers, no desktop menu entries.
find_program(TARVEL_WINE NAMES wine wine64)
if(TARVEL_WINE)
    set(TARVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The wine prefix the Windows tests run in")
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${TARVEL_WINEPREFIX} WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe= ${TARVEL_WINE})
endif()
