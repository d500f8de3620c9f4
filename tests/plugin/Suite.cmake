# tests_plugin: the CLAP layer through the CLAP ABI, with our test host.
# The probe module is a trivial processor behind the same wrapper as Tarvel.clap;
# tests that need the real plug-in load ${CMAKE_BINARY_DIR}/Tarvel.clap and skip
# while it is not built.
if(NOT TARGET tarvel_clap_wrapper OR NOT TARGET tarvel_clap_host)
    return()
endif()

file(GLOB probe_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/probe/*.cpp)
add_library(tarvel_probe_processor STATIC ${probe_sources})
target_link_libraries(tarvel_probe_processor PUBLIC tarvel_clap_wrapper)
tarvel_warnings(tarvel_probe_processor)
tarvel_add_clap_module(TarvelWrapperProbe ${CMAKE_CURRENT_BINARY_DIR}/plugin LIBS tarvel_probe_processor)

file(GLOB plugin_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(WIN32)
    list(FILTER plugin_test_sources EXCLUDE REGEX "ClapHostOnZamTest") # Debian's ZAM plug-ins are Linux modules
endif()
add_executable(tests_plugin ${plugin_test_sources} ${CMAKE_CURRENT_LIST_DIR}/../support/AllocationCounter.cpp)
target_include_directories(tests_plugin PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR})
target_link_libraries(tests_plugin PRIVATE tarvel_clap_host nlohmann_json::nlohmann_json GTest::gtest GTest::gtest_main)
target_compile_definitions(tests_plugin PRIVATE
    TARVEL_PROBE_CLAP="$<TARGET_FILE:TarvelWrapperProbe>"
    TARVEL_CLAP="${CMAKE_BINARY_DIR}/Tarvel.clap"
    TARVEL_ZAM_CLAP_DIR="/usr/lib/clap")
add_dependencies(tests_plugin TarvelWrapperProbe)
# The allocation counter replaces malloc for the loaded plug-ins too.
if(NOT WIN32)
    target_link_options(tests_plugin PRIVATE -rdynamic)
endif()
tarvel_warnings(tests_plugin)
# Under wine JUCE's timers need a display: without one wine makes no top-level
# windows, JUCE's hidden message window among them. Those tests run under
# xvfb-run on their own (they share the prefix's settings file).
set(juce_timer_tests "Hosts/HostServices.JuceTimersRunWhileTheEditorIsOpen/*")
find_program(XVFB_RUN_WINE xvfb-run)
if(WIN32 AND CMAKE_CROSSCOMPILING AND XVFB_RUN_WINE)
    gtest_discover_tests(tests_plugin PROPERTIES LABELS plugin DISCOVERY_TIMEOUT 60 TEST_FILTER "-${juce_timer_tests}")
    add_test(NAME juce_timers_run_under_wine_with_a_display
             COMMAND ${XVFB_RUN_WINE} -a -s "-screen 0 1280x1024x24" ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:tests_plugin> --gtest_filter=${juce_timer_tests})
    set_tests_properties(juce_timers_run_under_wine_with_a_display PROPERTIES
                         LABELS plugin RUN_SERIAL TRUE TIMEOUT 120 FAIL_REGULAR_EXPRESSION "SKIPPED")
else()
    gtest_discover_tests(tests_plugin PROPERTIES LABELS plugin DISCOVERY_TIMEOUT 60)
endif()

# The renderer, run as a program on the probe module.
if(TARGET tarvel-render)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TARVEL_TEST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
    target_link_libraries(tests_plugin PRIVATE PkgConfig::TARVEL_TEST_SNDFILE)
    target_compile_definitions(tests_plugin PRIVATE TARVEL_RENDER="$<TARGET_FILE:tarvel-render>")
    add_dependencies(tests_plugin tarvel-render)
endif()

# What hosts do that tidy tests do not, each run as its own process by the
# test host's scenario program: exiting with an instance alive (idle, playing
# or with its editor open); the editor opened, resized and closed over and
# over while audio plays; instances and the module coming and going. The
# editor cases run on a bare Xvfb with Xlib's default error handler (an X
# error exits with status 1).
if(TARGET tarvel_host_scenario AND TARGET Tarvel)
    add_test(NAME host_exits_with_an_instance_alive
             COMMAND tarvel_host_scenario $<TARGET_FILE:Tarvel> exit-alive)
    add_test(NAME host_exits_while_its_audio_thread_plays
             COMMAND tarvel_host_scenario $<TARGET_FILE:Tarvel> exit-while-playing)
    set_tests_properties(host_exits_with_an_instance_alive host_exits_while_its_audio_thread_plays
                         PROPERTIES LABELS plugin TIMEOUT 60)
    find_program(XVFB_RUN_SCENARIO xvfb-run)
    if(XVFB_RUN_SCENARIO)
        foreach(scenario exit-with-editor editor editor-cycles come-and-go)
            add_test(NAME host_scenario_${scenario}_on_bare_xvfb
                     COMMAND ${XVFB_RUN_SCENARIO} -a -s "-screen 0 1600x1400x24"
                             $<TARGET_FILE:tarvel_host_scenario> $<TARGET_FILE:Tarvel> ${scenario})
            set_tests_properties(host_scenario_${scenario}_on_bare_xvfb PROPERTIES
                                 LABELS "plugin;ui" TIMEOUT 60 FAIL_REGULAR_EXPRESSION "X Error|host rule broken")
        endforeach()
    endif()
endif()

# Wide instructions only inside the block functions' wide units (their own
# symbols), in the built module: nothing the SSE2 code calls may need AVX.
get_property(wide_lanes GLOBAL PROPERTY TARVEL_WIDE_LANES)
if(wide_lanes AND TARGET Tarvel AND CMAKE_OBJDUMP)
    add_test(NAME module_keeps_wide_instructions_in_the_wide_units
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/CheckWideInstructions.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:Tarvel>)
    set_tests_properties(module_keeps_wide_instructions_in_the_wide_units PROPERTIES LABELS plugin TIMEOUT 120)
endif()
