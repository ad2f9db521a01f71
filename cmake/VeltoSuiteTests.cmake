# The GoogleTest cases of one test program, as CTest tests: one test per test suite, which runs the
# suite's cases in one process (--gtest_filter=<suite>.*). A sanitized Qt program takes a large
# part of a short case's time just to start, so one start per case cost the run more than most
# cases do. A case stays a test of its own where it must run with nothing beside it (the program's
# serial filter) or carries a cost (velto_test_cost: the slow ones, which CTest starts first); a
# cost given to a suite's name is the suite's.
#
# Two modes:
#   cmake -DPROGRAM=<program> -DLISTING=<file> -P VeltoSuiteTests.cmake
#       after each build of the program: writes its --gtest_list_tests output to <file>
#   included by CTest (the program folder's TEST_INCLUDE_FILES stub, which sets the
#   _velto_suite_* variables first): adds the tests from the listing
cmake_minimum_required(VERSION 3.25)

function(_velto_list_tests program listing)
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${_velto_suite_working_dir}"
    TIMEOUT 60 OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${result}):\n${output}\n${errors}")
  endif()
  file(WRITE "${listing}.new" "${output}")
  file(RENAME "${listing}.new" "${listing}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND NOT CMAKE_SCRIPT_MODE_FILE STREQUAL "")
  set(_velto_suite_working_dir "${WORKING_DIR}")
  _velto_list_tests("${PROGRAM}" "${LISTING}")
  return()
endif()

# A GoogleTest filter pattern list (positive patterns, ':'-separated) as a regular expression.
function(_velto_filter_regex filter out)
  set(regex)
  string(REPLACE ":" ";" patterns "${filter}")
  foreach(pattern IN LISTS patterns)
    string(REGEX REPLACE "([][.+^$()|\\\\])" "\\\\\\1" pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND regex "^${pattern}$")
  endforeach()
  list(JOIN regex "|" regex)
  set(${out} "${regex}" PARENT_SCOPE)
endfunction()

function(_velto_add_suite_tests)
  if(_velto_suite_list_before_test AND EXISTS "${_velto_suite_program}"
     AND "${_velto_suite_program}" IS_NEWER_THAN "${_velto_suite_listing}")
    _velto_list_tests("${_velto_suite_program}" "${_velto_suite_listing}")
  endif()
  if(NOT EXISTS "${_velto_suite_listing}")
    get_filename_component(name "${_velto_suite_program}" NAME)
    add_test("${name}_NOT_BUILT" "${name}_NOT_BUILT")
    return()
  endif()
  file(READ "${_velto_suite_listing}" listing)
  # The comments name parameters and types, whose text may hold anything; names do not.
  string(REGEX REPLACE " *#[^\n]*" "" listing "${listing}")
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")

  set(serial_regex)
  if(_velto_suite_serial_filter)
    _velto_filter_regex("${_velto_suite_serial_filter}" serial_regex)
  endif()
  set(properties WORKING_DIRECTORY "${_velto_suite_working_dir}" ${_velto_suite_properties})
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^  +([^ ]+)$")
      set(name "${CMAKE_MATCH_1}")
      if(suite STREQUAL "" OR name MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
        continue()
      endif()
      set(case "${suite}.${name}")
      list(FIND _velto_cost_names "${case}" costed)
      if(serial_regex AND case MATCHES "${serial_regex}")
        add_test("${case}" "${_velto_suite_program}" "--gtest_filter=${case}")
        set_tests_properties("${case}" PROPERTIES ${properties} RUN_SERIAL TRUE
          SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
      elseif(costed GREATER -1)
        list(GET _velto_cost_seconds ${costed} seconds)
        add_test("${case}" "${_velto_suite_program}" "--gtest_filter=${case}")
        set_tests_properties("${case}" PROPERTIES ${properties} COST ${seconds}
          SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
      else()
        math(EXPR "count_${suite}" "${count_${suite}} + 1")
        continue()
      endif()
      list(APPEND "apart_${suite}" "${case}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      set("count_${suite}" 0)
      set("apart_${suite}")
      list(APPEND suites "${suite}")
    endif()
  endforeach()

  foreach(suite IN LISTS suites)
    if(count_${suite} EQUAL 0)
      continue()
    endif()
    set(filter "${suite}.*")
    if(apart_${suite})
      list(JOIN "apart_${suite}" ":" apart)
      string(APPEND filter "-${apart}")
    endif()
    # A suite given a cost of its own has it; the others, until CTest has timed a run, by their
    # number of cases (so that the larger ones start first).
    list(FIND _velto_cost_names "${suite}" costed)
    if(costed GREATER -1)
      list(GET _velto_cost_seconds ${costed} cost)
    else()
      math(EXPR cost "${count_${suite}} / 4")
    endif()
    add_test("${suite}" "${_velto_suite_program}" "--gtest_filter=${filter}")
    # A suite is skipped only when every case skipped and none failed: GoogleTest's summary then
    # ends with the skipped cases and nothing after them (a failure's or a leak report follows).
    set_tests_properties("${suite}" PROPERTIES ${properties} COST ${cost}
      SKIP_REGULAR_EXPRESSION "\n\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*\n*$")
  endforeach()
endfunction()

_velto_add_suite_tests()
