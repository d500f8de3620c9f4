# The platform layer's tests (application-data folders, file test, locale).
if(TARGET tarvel_platform)
    tarvel_test_suite(platform platform LIBS tarvel_platform)
endif()
