# The Windows build's checks, run under wine by ctest (the toolchain's
# CMAKE_CROSSCOMPILING_EMULATOR, a wine prefix inside the build tree):
#   - Tarvel.clap is a 64-bit DLL exporting only clap_entry, needing no MinGW DLL;
#   - it loads through clap_entry and shows the descriptor and the
#     parameters (ids, names, ranges, defaults) of the Linux build;
#   - it renders the fixed test signal like the Linux build (see the tolerance);
#   - a state saved by either build loads in the other with the same values;
#   - it writes the default preset into the prefix's Windows application data;
#   - its editor opens in a Win32 window and paints.
# The Linux side comes from TARVEL_LINUX_BUILD, a Linux build folder holding
# Tarvel.clap and tools/clap-compare/tarvel-clap-compare (scripts/test-windows).
if(NOT WIN32 OR NOT CMAKE_CROSSCOMPILING OR NOT TARGET Tarvel OR NOT TARGET tarvel_clap_compare)
    return()
endif()

# What scripts/build-windows builds: everything the Windows tests run.
add_custom_target(tarvel_windows_tests)
add_dependencies(tarvel_windows_tests Tarvel tarvel_clap_compare)
foreach(suite tests_platform tests_plugin)
    if(TARGET ${suite})
        add_dependencies(tarvel_windows_tests ${suite})
    endif()
endforeach()

set(TARVEL_LINUX_BUILD "" CACHE PATH "Linux build folder whose Tarvel.clap the Windows build is compared with")
set(work ${CMAKE_BINARY_DIR}/cross-checks)
file(MAKE_DIRECTORY ${work})
set(win_clap $<TARGET_FILE:Tarvel>)

find_program(TARVEL_MINGW_OBJDUMP ${TARVEL_MINGW_TRIPLET}-objdump REQUIRED)
add_test(NAME windows.module_exports_only_clap_entry
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${TARVEL_MINGW_OBJDUMP} -DMODULE=${win_clap}
        -P ${CMAKE_CURRENT_LIST_DIR}/CheckModuleExports.cmake)
set_tests_properties(windows.module_exports_only_clap_entry PROPERTIES LABELS windows)

add_test(NAME windows.default_preset_in_appdata
    COMMAND ${CMAKE_COMMAND} -DWINE=${TARVEL_WINE} -DWINE_PREFIX=${TARVEL_WINEPREFIX} -DCOMPARE=$<TARGET_FILE:tarvel_clap_compare> -DCLAP=${win_clap}
        -DLINUX_PRESET=${work}/linux-home/.config/Kovalt/Tarvel/Presets/Default.tarvelpreset
        -P ${CMAKE_CURRENT_LIST_DIR}/CheckDefaultPreset.cmake)
# It empties the prefix's AppData/Roaming/Kovalt: no other plug-in test may run meanwhile.
set_tests_properties(windows.default_preset_in_appdata PROPERTIES LABELS windows RUN_SERIAL TRUE)

# The editor in a Win32 window: GDI text, the artwork's images, the layout.
# Wine needs a display for windows, so it runs under xvfb-run; the picture
# lands in artifacts/ for a person to look at.
find_program(TARVEL_XVFB_RUN xvfb-run)
if(TARVEL_XVFB_RUN)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/artifacts)
    add_test(NAME windows.editor_shows
        COMMAND ${TARVEL_XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:tarvel_clap_compare> open-editor ${win_clap} ${CMAKE_BINARY_DIR}/artifacts/windows-editor.bmp)
    set_tests_properties(windows.editor_shows PROPERTIES LABELS windows RUN_SERIAL TRUE TIMEOUT 120)
endif()

if(NOT TARVEL_LINUX_BUILD)
    message(STATUS "Windows tests: no TARVEL_LINUX_BUILD, so no comparison with the Linux build")
    return()
endif()

# The Linux runs write their default preset into a folder of their own.
set(linux_run ${CMAKE_COMMAND} -E env HOME=${work}/linux-home XDG_CONFIG_HOME=${work}/linux-home/.config
    ${TARVEL_LINUX_BUILD}/tools/clap-compare/tarvel-clap-compare)
set(linux_clap ${TARVEL_LINUX_BUILD}/Tarvel.clap)

# Both builds compile the same double-precision code with the same GCC and
# flags (SSE2, no fast-math), so the arithmetic is the same; they differ in
# the C library's exp, sin, tanh, pow and log (glibc against MinGW's), which
# may differ in the last bit. Such differences stay far below this bound
# (-100 dB against a signal peaking near 1); a real fault lands far above it.
set(TARVEL_RENDER_TOLERANCE 1e-5)

add_test(NAME linux.reference_description COMMAND ${linux_run} describe ${linux_clap} ${work}/linux.description)
add_test(NAME linux.reference_render COMMAND ${linux_run} render ${linux_clap} ${work}/linux.f32)
add_test(NAME linux.reference_state COMMAND ${linux_run} save-state ${linux_clap} ${work}/linux.state ${work}/linux.values)
set_tests_properties(linux.reference_description linux.reference_render linux.reference_state
    PROPERTIES FIXTURES_SETUP linux_reference LABELS windows)

add_test(NAME windows.same_description_as_linux
    COMMAND tarvel_clap_compare same-description ${win_clap} ${work}/linux.description)
add_test(NAME windows.same_render_as_linux
    COMMAND tarvel_clap_compare same-render ${win_clap} ${work}/linux.f32 ${TARVEL_RENDER_TOLERANCE})
add_test(NAME windows.loads_linux_state
    COMMAND tarvel_clap_compare load-state ${win_clap} ${work}/linux.state ${work}/linux.values)
set_tests_properties(windows.same_description_as_linux windows.same_render_as_linux windows.loads_linux_state
    PROPERTIES FIXTURES_REQUIRED linux_reference LABELS windows)

add_test(NAME windows.saves_state
    COMMAND tarvel_clap_compare save-state ${win_clap} ${work}/windows.state ${work}/windows.values)
set_tests_properties(windows.saves_state PROPERTIES FIXTURES_SETUP windows_state LABELS windows)
add_test(NAME linux.loads_windows_state COMMAND ${linux_run} load-state ${linux_clap} ${work}/windows.state ${work}/windows.values)
set_tests_properties(linux.loads_windows_state PROPERTIES FIXTURES_REQUIRED windows_state LABELS windows)

# The default preset check compares with the Linux build's file when it is there.
set_tests_properties(windows.default_preset_in_appdata PROPERTIES FIXTURES_REQUIRED linux_reference)
