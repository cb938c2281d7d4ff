# Run at build time: lists the suites of a GoogleTest program and writes a CTest
# file with one test per test source file, running that file's suites. One
# process per file keeps CTest's parallelism while sparing the start-up (and
# leak check at exit) of a sanitized process for every small suite.
#   -DEXE=<test program> -DOUT=<ctest file> -DAREA=<area name>
set(listing_json "${OUT}.list.json")
execute_process(COMMAND "${EXE}" --gtest_list_tests "--gtest_output=json:${listing_json}"
                OUTPUT_QUIET RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${listing_json}")
  message(FATAL_ERROR "listing the tests of ${EXE} failed: ${err}")
endif()
file(READ "${listing_json}" listing)
file(REMOVE "${listing_json}")
# Brackets and semicolons would bend CMake's list splitting; names and paths
# never hold them, only the listing's own arrays.
string(REGEX REPLACE "[][;]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

# The listing's layout: suites' names six spaces in, their tests' names and
# files ten spaces in. A suite belongs to the file of its first test.
set(files "")
set(suite "")
foreach(line IN LISTS lines)
  if(line MATCHES "^      \"name\": \"(.*)\",$")
    string(REPLACE "\\/" "/" suite "${CMAKE_MATCH_1}")
    set(suite_placed FALSE)
  elseif(line MATCHES "^          \"file\": \"(.*)\",$" AND NOT suite_placed AND NOT suite STREQUAL "")
    string(REPLACE "\\/" "/" path "${CMAKE_MATCH_1}")
    get_filename_component(stem "${path}" NAME_WE)
    string(REGEX REPLACE "_tests?$" "" stem "${stem}")
    string(MAKE_C_IDENTIFIER "${stem}" key)
    if(NOT DEFINED suites_${key})
      list(APPEND files "${stem}")
      set(suites_${key} "")
    endif()
    list(APPEND suites_${key} "${suite}.*")
    set(suite_placed TRUE)
  endif()
endforeach()
if(files STREQUAL "")
  message(FATAL_ERROR "the test listing of ${EXE} names no suites")
endif()

set(content "")
foreach(stem IN LISTS files)
  string(MAKE_C_IDENTIFIER "${stem}" key)
  list(JOIN suites_${key} ":" filter)
  string(APPEND content
    "add_test([=[${AREA}:${stem}]=] \"${EXE}\" [=[--gtest_filter=${filter}]=])\n"
    "set_tests_properties([=[${AREA}:${stem}]=] PROPERTIES LABELS ${AREA})\n")
endforeach()
file(WRITE "${OUT}" "${content}")
