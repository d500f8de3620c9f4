# cmake -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DMODULE=<Tarvel.clap> -P CheckModuleExports.cmake
# The Windows module is a 64-bit DLL whose only export is clap_entry and that
# needs no MinGW DLL (libstdc++, libgcc, winpthread, zlib): only Windows' own.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${MODULE}")
endif()
if(NOT dump MATCHES "Magic[\t ]+020b")
    message(FATAL_ERROR "${MODULE} is not a 64-bit (PE32+) image")
endif()

string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_0-9@?$]+" exports "${table}")
list(TRANSFORM exports REPLACE "^\\[ *[0-9]+\\] " "")
if(NOT exports STREQUAL "clap_entry")
    message(FATAL_ERROR "${MODULE} exports '${exports}', not only clap_entry")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
    if(import MATCHES "DLL Name: (lib[^ ]*|zlib1|mingw[^ ]*)\\.dll")
        message(FATAL_ERROR "${MODULE} needs ${CMAKE_MATCH_1}.dll next to it; link it statically")
    endif()
endforeach()
message(STATUS "${MODULE}: PE32+, exports clap_entry only; ${imports}")
