# cmake -DWINE=<wine> -DWINE_PREFIX=<prefix> -DCOMPARE=<tarvel-clap-compare.exe>
#       -DCLAP=<Tarvel.clap> [-DLINUX_PRESET=<file>] -P CheckDefaultPreset.cmake
# Removes the plug-in's folder from the prefix's per-user application data,
# creates one plug-in instance under wine and checks that it wrote
# Kovalt/Tarvel/Presets/Default.tarvelpreset there: 23 lines, each ended by
# CR LF, the same bytes as the Linux build's file when one is given.
file(GLOB roaming LIST_DIRECTORIES true "${WINE_PREFIX}/drive_c/users/*/AppData/Roaming")
foreach(folder IN LISTS roaming)
    file(REMOVE_RECURSE "${folder}/Kovalt")
endforeach()

set(ENV{WINEPREFIX} "${WINE_PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml,winemenubuilder.exe=")
execute_process(COMMAND ${WINE} ${COMPARE} create ${CLAP} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "creating the plug-in under wine failed: ${result}")
endif()

file(GLOB presets "${WINE_PREFIX}/drive_c/users/*/AppData/Roaming/Kovalt/Tarvel/Presets/Default.tarvelpreset")
list(LENGTH presets count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "no Default.tarvelpreset in the prefix's AppData/Roaming (found: '${presets}')")
endif()

file(READ "${presets}" text HEX)
string(REGEX MATCHALL "0d0a" crlf "${text}")
string(REGEX MATCHALL "0a" lf "${text}")
list(LENGTH crlf crlf_count)
list(LENGTH lf lf_count)
file(STRINGS "${presets}" first LIMIT_COUNT 1)
if(NOT first MATCHES "^Tarvel plugin preset" OR NOT crlf_count EQUAL 23 OR NOT lf_count EQUAL 23)
    message(FATAL_ERROR "${presets}: first line '${first}', ${crlf_count} CR LF and ${lf_count} LF (23 lines expected)")
endif()

if(LINUX_PRESET AND EXISTS "${LINUX_PRESET}")
    file(READ "${LINUX_PRESET}" linux_text HEX)
    if(NOT linux_text STREQUAL text)
        message(FATAL_ERROR "${presets} differs from the Linux build's ${LINUX_PRESET}")
    endif()
endif()
message(STATUS "${presets}: written, 23 CR LF lines")
