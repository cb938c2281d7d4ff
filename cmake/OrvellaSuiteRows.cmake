# The plug-in host's suite table is made from the rows the suites' headers
# declare, each on a line opening `inline constexpr SuiteRow k...Row{`
# (plugins/host/suite_row.h). At build time the writer below lists the
# headers of a folder that declare rows and the rows themselves, in the
# headers' name order and each header's own order, in suite_rows.inc:
#
#   #include "<prefix>/<header>"  ...
#   #define ORVELLA_DECLARED_SUITE_ROWS kFirstRow, kSecondRow, ...
#
# It runs again whenever a header of the folder changes, comes or goes, and
# rewrites the file only when what it lists changes.
#
# orvella_suite_rows(<target> <folder> <prefix>)
#   in a CMakeLists.txt: gives <target> the list of <folder>'s rows, whose
#   headers it includes as "<prefix>/<header>".
# cmake -DFOLDER=<folder> -DHEADERS=<names> -DPREFIX=<prefix> -DOUT=<file>
#       -P OrvellaSuiteRows.cmake
#   the writer, given the names of the folder's headers.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(headers ${HEADERS})
  list(SORT headers)
  set(includes "")
  set(rows "")
  foreach(header IN LISTS headers)
    # A row's line holds semicolons, which split it into several strings:
    # only the string that opens the line matches.
    # A row declared in any other form would be left out of the table
    # without a word: it stops the build instead.
    file(STRINGS ${FOLDER}/${header} lines REGEX "SuiteRow[ \t]+k[A-Za-z0-9_]+")
    set(found FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^inline constexpr SuiteRow (k[A-Za-z0-9_]+)")
        string(APPEND rows " ${CMAKE_MATCH_1},")
        set(found TRUE)
      elseif(line MATCHES "SuiteRow[ \t]+k[A-Za-z0-9_]+")
        message(FATAL_ERROR "${FOLDER}/${header}: a suite row is declared on a line that "
                            "opens `inline constexpr SuiteRow k...Row{`, not as `${line}`")
      endif()
    endforeach()
    if(found)
      string(APPEND includes "#include \"${PREFIX}/${header}\"\n")
    endif()
  endforeach()
  string(REGEX REPLACE ",$" "" rows "${rows}")
  file(CONFIGURE OUTPUT ${OUT} @ONLY CONTENT
"// Written by the build from the rows the suites' headers declare.
#pragma once

@includes@
#define ORVELLA_DECLARED_SUITE_ROWS@rows@
")
  return()
endif()

function(orvella_suite_rows target folder prefix)
  # The names are on the command line, so that a header gone away runs the
  # writer again as well.
  file(GLOB headers RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.h)
  list(TRANSFORM headers PREPEND ${folder}/ OUTPUT_VARIABLE paths)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/suite_rows)
  set(out ${root}/${prefix}/suite_rows.inc)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DHEADERS=${headers}" -DPREFIX=${prefix} -DOUT=${out}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${paths} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Listing the suite rows of ${prefix}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${root})
endfunction()
