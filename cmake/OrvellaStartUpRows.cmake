# The program's start-up rows are gathered from every source file under src/:
# a library declares a row beside the code it starts, on a line that opens
#
#   extern const Utility::StartUpRow k...{
#
# inside its own namespace, the last that the file opens before it (a row in
# an unnamed namespace is not found when the program links)
# (utility/start_up_rows.h). At build time the
# writer below lists the rows, one file (start_up_rows.inc):
#
#   namespace Zantiq::Orvella::Transform { extern const Utility::StartUpRow kTransformStartUp; }
#   #define ORVELLA_START_UP_ROWS &Zantiq::Orvella::Transform::kTransformStartUp, ...
#
# Start-up orders them by the rows each names. A row declared in another
# form, outside a namespace of the program or twice under one name stops the
# build. The writer runs again whenever a source file changes, comes or goes,
# and rewrites the list only when it changes.
#
# orvella_start_up_rows(<target> <folder>)
#   in a CMakeLists.txt: gives <target> the list of the rows of the .cpp files
#   under <folder>, included as "start_up_rows.inc".
# cmake -DFOLDER=<folder> -DSOURCES=<names> -DOUT=<file> -P OrvellaStartUpRows.cmake
#   the writer, given the names of the folder's source files.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(names "")
  set(externs "")
  set(rows "")
  foreach(source IN LISTS SOURCES)
    file(STRINGS ${FOLDER}/${source} lines REGEX "(^|[^A-Za-z])StartUpRow[ \t]+k[A-Za-z0-9_]+|^namespace Zantiq::")
    set(space "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^namespace (Zantiq::Orvella::[A-Za-z:]+) \\{")
        set(space ${CMAKE_MATCH_1})
      elseif(line MATCHES "^extern const Utility::StartUpRow (k[A-Za-z0-9_]+)\\{")
        set(name ${CMAKE_MATCH_1})
        if(space STREQUAL "")
          message(FATAL_ERROR "${FOLDER}/${source}: the start-up row ${name} is declared outside a named "
                              "namespace of the program")
        endif()
        if("${space}::${name}" IN_LIST names)
          message(FATAL_ERROR "${FOLDER}/${source}: a second start-up row named ${space}::${name}")
        endif()
        list(APPEND names "${space}::${name}")
        string(APPEND externs "namespace ${space} { extern const Utility::StartUpRow ${name}; }\n")
        string(APPEND rows " &${space}::${name},")
      elseif(NOT line MATCHES "^namespace |^[ \t]*//")
        # A row declared in any other form would be left out of start-up
        # without a word: it stops the build instead.
        message(FATAL_ERROR "${FOLDER}/${source}: a start-up row is declared on a line that opens "
                            "`extern const Utility::StartUpRow k...{`, not as `${line}`")
      endif()
    endforeach()
  endforeach()
  string(REGEX REPLACE ",$" "" rows "${rows}")
  file(CONFIGURE OUTPUT ${OUT} @ONLY CONTENT
"// Written by the build from the start-up rows the program's source files declare.
#pragma once

#include \"utility/start_up_rows.h\"

@externs@
#define ORVELLA_START_UP_ROWS@rows@
")
  return()
endif()

function(orvella_start_up_rows target folder)
  # The names are on the command line, so that a file gone away runs the
  # writer again as well.
  file(GLOB_RECURSE sources RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(SORT sources)
  list(TRANSFORM sources PREPEND ${folder}/ OUTPUT_VARIABLE paths)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/start_up_rows)
  add_custom_command(OUTPUT ${root}/start_up_rows.inc
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DSOURCES=${sources}" -DOUT=${root}/start_up_rows.inc
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${paths} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Listing the start-up rows"
    VERBATIM)
  target_sources(${target} PRIVATE ${root}/start_up_rows.inc)
  target_include_directories(${target} PRIVATE ${root})
endfunction()
