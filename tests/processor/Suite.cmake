# In-process tests of the processor: creation, host parameters, transport,
# host notification, state and programs.
if(TARGET tarvel_plugin)
    tarvel_test_suite(processor plugin LIBS tarvel_plugin tarvel_platform)
    # Counts the audio thread's malloc calls (operator new included).
    target_sources(tests_processor PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support/AllocationCounter.cpp)
    if(NOT WIN32)
        target_link_options(tests_processor PRIVATE -rdynamic)
    endif()
endif()
