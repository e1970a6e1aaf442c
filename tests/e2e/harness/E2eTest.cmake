# corvane_add_e2e_test(NAME SOURCES a.cpp ...)
# One end-to-end test executable, run whole on a display of its own through
# run-under-xvfb: listing its tests at build time would need a display too.
include_guard(GLOBAL)

function(corvane_add_e2e_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE corvane::e2e_harness GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/run-under-xvfb $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS e2e TIMEOUT ${CORVANE_DISPLAY_TEST_TIMEOUT})
endfunction()
