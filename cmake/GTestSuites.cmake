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

# Measured milliseconds per file (tests/entry_costs.txt, "area:stem ms"): a
# file without a figure counts as a small one.
set(default_ms 300)
if(DEFINED COSTS AND EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" cost_lines REGEX "^[^#]")
  foreach(line IN LISTS cost_lines)
    if(line MATCHES "^([^ ]+):([^ ]+) +([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL AREA)
      string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_2}" key)
      set(ms_${key} ${CMAKE_MATCH_3})
    endif()
  endforeach()
endif()

# Two sets of entries. "ctest -C files" runs one process per test source file,
# named area:file, to run or rerun one file's tests. Plain "ctest" runs the
# files in groups: a file that takes long stays alone, the small ones share a
# process up to about one long file's time, since every sanitized process
# spends about a quarter of a second starting and checking for leaks at exit.
# Each entry's COST (its files' measured seconds) makes CTest start the long
# ones first when it has no timings of its own, as in a fresh clone.
set(group_limit_ms 3000)
set(group_files_max 12)
set(per_file "")
set(grouped "")
set(group_stems "")
set(group_filter "")
set(group_ms 0)
macro(flush_group)
  list(LENGTH group_stems count)
  if(count GREATER 0)
    list(GET group_stems 0 first)
    list(GET group_stems -1 last)
    if(count EQUAL 1)
      set(name "${AREA}:${first}")
    else()
      set(name "${AREA}:${first}..${last}")
    endif()
    list(JOIN group_filter ":" joined)
    math(EXPR cost_s "(${group_ms} + 999) / 1000")
    string(APPEND grouped
      "  add_test([=[${name}]=] \"${EXE}\" [=[--gtest_filter=${joined}]=])\n"
      "  set_tests_properties([=[${name}]=] PROPERTIES LABELS ${AREA} COST ${cost_s})\n")
    set(group_stems "")
    set(group_filter "")
    set(group_ms 0)
  endif()
endmacro()
foreach(stem IN LISTS files)
  string(MAKE_C_IDENTIFIER "${stem}" key)
  list(JOIN suites_${key} ":" filter)
  string(APPEND per_file
    "  add_test([=[${AREA}:${stem}]=] \"${EXE}\" [=[--gtest_filter=${filter}]=])\n"
    "  set_tests_properties([=[${AREA}:${stem}]=] PROPERTIES LABELS ${AREA})\n")
  if(DEFINED ms_${key})
    set(ms ${ms_${key}})
  else()
    set(ms ${default_ms})
  endif()
  list(LENGTH group_stems count)
  math(EXPR sum_ms "${group_ms} + ${ms}")
  if(sum_ms GREATER group_limit_ms OR count GREATER_EQUAL group_files_max)
    flush_group()
  endif()
  list(APPEND group_stems "${stem}")
  list(APPEND group_filter "${filter}")
  math(EXPR group_ms "${group_ms} + ${ms}")
endforeach()
flush_group()

file(WRITE "${OUT}"
  "if(CTEST_CONFIGURATION_TYPE MATCHES \"^[Ff][Ii][Ll][Ee][Ss]$\")\n${per_file}else()\n${grouped}endif()\n")
