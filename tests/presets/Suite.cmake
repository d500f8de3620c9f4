# The preset manager's tests (tests/ui/presets). The preset sources are built
# into the suite with JUCE, the platform layer and the embedded default text,
# so the suite does not wait for the rest of the editor to build.
if(TARGET tarvel_juce AND TARGET tarvel_platform AND TARGET tarvel_resources_presets)
    file(GLOB preset_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/presets/*.cpp)
    # The menu texts come from the two-language text table.
    list(APPEND preset_sources ${CMAKE_SOURCE_DIR}/ui/look/TextTable.cpp)
    file(GLOB preset_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/presets/*.cpp)
    add_executable(tests_presets ${preset_sources} ${preset_tests})
    target_include_directories(tests_presets PRIVATE ${CMAKE_SOURCE_DIR}/ui ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(tests_presets PRIVATE tarvel_juce tarvel_platform tarvel_resources_presets GTest::gtest)
    tarvel_warnings(tests_presets)
    gtest_discover_tests(tests_presets PROPERTIES LABELS ui DISCOVERY_TIMEOUT 60)
endif()

# The clipboard round trip needs an X display: run it once more under Xvfb.
find_program(XVFB_RUN xvfb-run)
if(TARGET tests_presets AND XVFB_RUN)
    add_test(NAME PresetClipboard.UnderXvfb
             COMMAND ${XVFB_RUN} -a $<TARGET_FILE:tests_presets> --gtest_filter=PresetClipboard.*)
    set_tests_properties(PresetClipboard.UnderXvfb PROPERTIES LABELS ui)
endif()
