# Run at build time: lists the suites of a GoogleTest program and writes a CTest
# file with one test per suite. One process per suite keeps CTest's parallelism
# while sparing the start-up of a sanitized process for every single test.
#   -DEXE=<test program> -DOUT=<ctest file> -DAREA=<area name>
execute_process(COMMAND "${EXE}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${EXE} failed: ${err}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # Suite lines start in column 0 and end with '.', optionally followed by a comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([=[${AREA}:${suite}]=] \"${EXE}\" [=[--gtest_filter=${suite}.*]=])\n"
      "set_tests_properties([=[${AREA}:${suite}]=] PROPERTIES LABELS ${AREA})\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
