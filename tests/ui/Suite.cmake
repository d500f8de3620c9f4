# The editor's tests (tests/ui, except tests/ui/presets, which is its own
# suite, and tests/ui/editor-clap, below). They run in process with JUCE's message manager and need no display.
if(TARGET tarvel_ui AND TARGET tarvel_platform AND TARGET tarvel_plugin)
    file(GLOB_RECURSE ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
    list(FILTER ui_tests EXCLUDE REGEX "/ui/(presets|editor-clap)/")
    if(ui_tests)
        add_executable(tests_ui ${ui_tests})
        target_include_directories(tests_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR})
        target_link_libraries(tests_ui PRIVATE tarvel_ui tarvel_plugin tarvel_platform GTest::gtest GTest::gtest_main)
        tarvel_warnings(tests_ui)
        gtest_discover_tests(tests_ui PROPERTIES LABELS ui DISCOVERY_TIMEOUT 60)
    endif()
endif()

# The look's screenshots (tests/ui/look) need a display: the same tests_ui
# under xvfb-run; run directly without a display they skip.
if(TARGET tests_ui)
    find_program(XVFB_RUN_LOOK xvfb-run)
    if(XVFB_RUN_LOOK)
        add_test(NAME look_screenshots
                 COMMAND ${XVFB_RUN_LOOK} -a -s "-screen 0 1600x1400x24" $<TARGET_FILE:tests_ui> --gtest_filter=LookScreens.*)
        set_tests_properties(look_screenshots PROPERTIES LABELS ui TIMEOUT 120)
    endif()
endif()

# The editor through the CLAP ABI: our own host opens the gui of the built
# Tarvel.clap in an X11 window. Needs an X server: under xvfb-run when it is
# installed, else it skips without DISPLAY. Screenshots go to build/artifacts.
find_package(X11)
find_package(PNG)
if(TARGET tarvel_clap_host AND TARGET Tarvel AND X11_FOUND AND X11_Xtst_FOUND AND PNG_FOUND)
    file(GLOB editor_clap_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/editor-clap/*.cpp)
    add_executable(tests_editor_clap ${editor_clap_tests})
    target_link_libraries(tests_editor_clap PRIVATE tarvel_clap_host X11::X11 X11::Xtst PNG::PNG GTest::gtest GTest::gtest_main)
    target_include_directories(tests_editor_clap PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(tests_editor_clap PRIVATE
        TARVEL_CLAP="$<TARGET_FILE:Tarvel>"
        TARVEL_ARTIFACTS_DIR="${CMAKE_BINARY_DIR}/artifacts")
    add_dependencies(tests_editor_clap Tarvel)
    tarvel_warnings(tests_editor_clap)
    find_program(XVFB_RUN xvfb-run)
    if(XVFB_RUN)
        add_test(NAME editor_through_clap
                 COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1400x24" $<TARGET_FILE:tests_editor_clap>)
    else()
        add_test(NAME editor_through_clap COMMAND tests_editor_clap)
    endif()
    set_tests_properties(editor_through_clap PROPERTIES LABELS "ui;plugin" TIMEOUT 120)
endif()
