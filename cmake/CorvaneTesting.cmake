# The time limit of a whole test executable run on a display. Instrumented,
# unoptimized sanitizer builds take several times as long.
# The long ones (many applications, or 100 MB messages) get five times that.
set(CORVANE_DISPLAY_TEST_TIMEOUT 120)
if(CORVANE_SANITIZE)
  set(CORVANE_DISPLAY_TEST_TIMEOUT 900)
endif()
math(EXPR CORVANE_LONG_DISPLAY_TEST_TIMEOUT "5 * ${CORVANE_DISPLAY_TEST_TIMEOUT}")

# corvane_add_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [TIMEOUT s]
#                  [PROPERTIES name value ...])
# One GoogleTest executable; every test case becomes a CTest test with the
# further test properties given.
function(corvane_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 30)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
