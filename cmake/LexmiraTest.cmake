# lexmira_add_test(NAME SOURCES... [QT] [LIBS ...] [LABELS ...] [ENV ...])
# One GoogleTest executable, registered with CTest test by test. QT: a test of real widgets,
# with the one Qt test main (tests/support/qt_test_main.cpp) and QtTest.

# A cross build has no GoogleTest for its target installed: it builds the one from Debian's
# source package (googletest, in /usr/src/googletest).
if(CMAKE_CROSSCOMPILING)
  set(default_gtest_source /usr/src/googletest)
else()
  set(default_gtest_source "")
endif()
set(LEXMIRA_GTEST_SOURCE "${default_gtest_source}" CACHE PATH
    "GoogleTest source tree to build; empty to use the installed GoogleTest")
if(LEXMIRA_GTEST_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${LEXMIRA_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

function(lexmira_add_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock lexmira_warnings)
  if(ARG_QT)
    find_package(Qt6 REQUIRED COMPONENTS Test)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    list(APPEND ARG_ENV QT_QPA_PLATFORM=offscreen)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # In a Windows build relative to the test program (tests/support/run_program.h).
  set(source_dir ${PROJECT_SOURCE_DIR})
  if(WIN32)
    file(RELATIVE_PATH source_dir ${CMAKE_CURRENT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  endif()
  target_compile_definitions(${name} PRIVATE LEXMIRA_SOURCE_DIR="${source_dir}")
  set(props LABELS "${ARG_LABELS}")
  if(ARG_ENV)
    list(APPEND props ENVIRONMENT "${ARG_ENV}")
  endif()
  # Listing the tests under Wine can take longer than the default 5 s on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
