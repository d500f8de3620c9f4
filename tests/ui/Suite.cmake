# The editor's tests (tests/ui, except tests/ui/presets, which is its own
# suite). They run in process with JUCE's message manager and need no display.
if(TARGET tarvel_ui AND TARGET tarvel_platform)
    file(GLOB_RECURSE ui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
    list(FILTER ui_tests EXCLUDE REGEX "/ui/presets/")
    if(ui_tests)
        add_executable(tests_ui ${ui_tests})
        target_include_directories(tests_ui PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR})
        target_link_libraries(tests_ui PRIVATE tarvel_ui tarvel_platform GTest::gtest GTest::gtest_main)
        tarvel_warnings(tests_ui)
        gtest_discover_tests(tests_ui PROPERTIES LABELS ui DISCOVERY_TIMEOUT 60)
    endif()
endif()
