# lexmira_add_test(NAME SOURCES... [LIBS ...] [LABELS ...] [ENV ...])
# One GoogleTest executable, registered with CTest test by test.
find_package(GTest REQUIRED)
include(GoogleTest)

function(lexmira_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main lexmira_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    LEXMIRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(props LABELS "${ARG_LABELS}")
  if(ARG_ENV)
    list(APPEND props ENVIRONMENT "${ARG_ENV}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
endfunction()
