# The platform layer's tests (application-data folders, file test, locale), and the About
# page's build line, which each system's C library writes.
if(TARGET tarvel_platform)
    tarvel_test_suite(platform platform LIBS tarvel_platform)
    target_sources(tests_platform PRIVATE ${CMAKE_SOURCE_DIR}/ui/look/BuildInfo.cpp)
    target_include_directories(tests_platform PRIVATE ${CMAKE_SOURCE_DIR}/ui)
endif()
