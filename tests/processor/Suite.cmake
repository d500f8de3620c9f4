# In-process tests of the processor: creation, host parameters, transport,
# host notification, state and programs.
if(TARGET tarvel_plugin)
    tarvel_test_suite(processor plugin LIBS tarvel_plugin tarvel_platform)
endif()
