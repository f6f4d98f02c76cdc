# CTest entries of one GoogleTest program, made when ctest starts (included
# from the program's <name>_include.cmake, written by rv_test).
#
# By default the cases of a suite run in one process, as the entry
# "<Suite>.*": a test program's start-up under the sanitizers costs about as
# much as a short case, and the suite has thousands. A failing case is named
# in the entry's output ("[  FAILED  ] Suite.Case"). Cases matching one of
# the program's ALONE patterns keep an entry of their own (slow, real-time or
# image tests), with the COST given, so that they start first. A suite
# named in the program's COSTS ("Suite=cost") gives its entry that COST.
#
# With RV_CTEST_PER_CASE=1 in the environment (scripts/test sets it when it
# is given arguments, so that "-R Suite.Case" selects one case) every case is
# an entry of its own, named as gtest_discover_tests names it.
#
# Variables set by the including file: RV_GTEST_NAME (the program's target),
# RV_GTEST_BINARY, RV_GTEST_WORKDIR, RV_GTEST_FILTER (a negative gtest filter,
# "-A.b:C.d", of cases run elsewhere), RV_GTEST_ALONE (a list of "regex=cost"), RV_GTEST_COSTS (a list of
# "Suite=cost"), RV_GTEST_LIST (the cached listing's path).

cmake_policy(VERSION 3.25)

if(NOT EXISTS "${RV_GTEST_BINARY}")
  add_test(${RV_GTEST_NAME}_NOT_BUILT "${RV_GTEST_BINARY}")
  return()
endif()

# The listing is made again when the program is newer than it or the
# filter it was made with has changed (its first line).
set(listed_filter "# filter: ${RV_GTEST_FILTER}")
set(listing)
if(EXISTS "${RV_GTEST_LIST}" AND "${RV_GTEST_LIST}" IS_NEWER_THAN "${RV_GTEST_BINARY}")
  file(READ "${RV_GTEST_LIST}" listing)
  string(FIND "${listing}" "\n" end)
  if(end LESS 0)
    set(listing)
  else()
    string(SUBSTRING "${listing}" 0 ${end} first)
    if(first STREQUAL listed_filter)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${listing}" ${end} -1 listing)
    else()
      set(listing)
    endif()
  endif()
endif()
if("${listing}" STREQUAL "")
  set(filter)
  if(RV_GTEST_FILTER)
    set(filter "--gtest_filter=${RV_GTEST_FILTER}")
  endif()
  execute_process(COMMAND "${RV_GTEST_BINARY}" --gtest_list_tests ${filter}
                  WORKING_DIRECTORY "${RV_GTEST_WORKDIR}"
                  TIMEOUT 600
                  OUTPUT_VARIABLE listing
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${RV_GTEST_BINARY} --gtest_list_tests failed (${result}):\n${listing}")
  endif()
  file(WRITE "${RV_GTEST_LIST}" "${listed_filter}\n${listing}")
endif()

set(per_case FALSE)
if("$ENV{RV_CTEST_PER_CASE}" STREQUAL "1")
  set(per_case TRUE)
endif()

# Brackets and semicolons in parameter values would break CMake's lists.
string(REPLACE "[" "__osb" listing "${listing}")
string(REPLACE "]" "__csb" listing "${listing}")
string(REPLACE ";" "__semi" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

function(rv_gtest_unescape out text)
  string(REPLACE "__osb" "[" text "${text}")
  string(REPLACE "__csb" "]" text "${text}")
  string(REPLACE "__semi" "\\;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(rv_gtest_add name filter)
  add_test("${name}" "${RV_GTEST_BINARY}" "--gtest_filter=${filter}" --gtest_also_run_disabled_tests)
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${RV_GTEST_WORKDIR}" ${ARGN})
endfunction()

# The cost of the first "<pattern>=<cost>" entry of the list whose pattern
# `key` matches (as a regex, or equals with EQUAL), or empty.
function(rv_gtest_cost out list key)
  cmake_parse_arguments(ARG "EQUAL" "" "" ${ARGN})
  set(found)
  foreach(entry IN LISTS ${list})
    if(NOT entry MATCHES "^(.*)=([0-9]+)$")
      continue()
    endif()
    set(pattern "${CMAKE_MATCH_1}")
    set(cost "${CMAKE_MATCH_2}")
    if((ARG_EQUAL AND key STREQUAL pattern) OR (NOT ARG_EQUAL AND key MATCHES "${pattern}"))
      set(found ${cost})
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Flushes the suite's cases that run together.
macro(rv_gtest_flush_suite)
  if(suite AND together)
    list(JOIN together ":" joined)
    list(LENGTH together count)
    list(LENGTH cases total)
    set(suite_properties)
    rv_gtest_cost(suite_cost RV_GTEST_COSTS "${suite}" EQUAL)
    if(suite_cost)
      set(suite_properties COST ${suite_cost})
    endif()
    if(count EQUAL total)
      rv_gtest_add("${suite}.*" "${suite}.*${RV_GTEST_FILTER}" ${suite_properties})
    else()
      rv_gtest_add("${suite}.*" "${joined}" ${suite_properties})
    endif()
  endif()
  set(together)
  set(cases)
endmacro()

set(suite)
set(together)
set(cases)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "gtest_main\\.cc")
    continue()
  endif()
  if(NOT line MATCHES "^  ")
    rv_gtest_flush_suite()
    string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
    if(line MATCHES "#")
      string(REGEX REPLACE "/.*" "" pretty_suite "${line}")
      string(REGEX REPLACE ".*/[0-9]+[ .#]+TypeParam = (.*)" "\\1" type_parameter "${line}")
      set(typed TRUE)
    else()
      set(pretty_suite "${suite}")
      set(typed FALSE)
    endif()
    continue()
  endif()
  string(STRIP "${line}" test)
  if(test MATCHES "#")
    string(REGEX REPLACE "/[0-9]+[ #]+GetParam\\(\\) = " "/" pretty_test "${test}")
  else()
    set(pretty_test "${test}")
  endif()
  string(REGEX REPLACE " +#.*" "" test "${test}")
  if(typed)
    set(name "${pretty_suite}.${pretty_test}<${type_parameter}>")
  else()
    set(name "${pretty_suite}.${pretty_test}")
  endif()
  rv_gtest_unescape(name "${name}")
  set(full "${suite}.${test}")
  list(APPEND cases "${full}")

  rv_gtest_cost(alone_cost RV_GTEST_ALONE "${full}")

  if(per_case OR alone_cost)
    set(properties SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    if(alone_cost)
      list(APPEND properties COST ${alone_cost})
    endif()
    rv_gtest_add("${name}" "${full}" ${properties})
  else()
    list(APPEND together "${full}")
  endif()
endforeach()
rv_gtest_flush_suite()
