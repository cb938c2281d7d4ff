# The effects library's list of declared effects and of start-ups is made
# from the rows its source files declare, each on a line of one form:
#
#   extern const DeclaredEffectRow k...Row{<order>, &declared<Args>};
#   extern const EffectStartUpRow k...StartUp{<order>, ...};
#
# (effects/effect_declaration.h and effects/effects.h). At build time the
# writer below reads every source file of the library and lists the rows of
# each kind by their order numbers in effect_rows.inc:
#
#   extern const DeclaredEffectRow kFirstRow;  ...
#   #define ORVELLA_DECLARED_EFFECT_ROWS &kFirstRow, &kSecondRow, ...
#   #define ORVELLA_EFFECT_START_UP_ROWS &kFirstStartUp, ...
#
# A row of another form, two rows of one kind with one order number, or two
# rows of one name stop the build. It runs again whenever a source file of
# the library changes, comes or goes, and rewrites the file only when what it
# lists changes.
#
# orvella_effect_rows(<target> <folder> <prefix>)
#   in a CMakeLists.txt: gives <target> the list of the rows of the .cpp
#   files under <folder>, included as "<prefix>/effect_rows.inc".
# cmake -DFOLDER=<folder> -DSOURCES=<names> -DOUT=<file> -P OrvellaEffectRows.cmake
#   the writer, given the names of the folder's source files.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(kinds DeclaredEffectRow EffectStartUpRow)
  foreach(kind IN LISTS kinds)
    set(keyed_${kind} "")
  endforeach()
  set(names "")
  foreach(source IN LISTS SOURCES)
    # A row's line ends in a semicolon, which splits it into several
    # strings: only the string that opens the line matches.
    file(STRINGS ${FOLDER}/${source} lines REGEX "(DeclaredEffectRow|EffectStartUpRow)[ \t]+k[A-Za-z0-9_]+")
    foreach(line IN LISTS lines)
      if(line MATCHES "^extern const (DeclaredEffectRow|EffectStartUpRow) (k[A-Za-z0-9_]+)\\{([0-9]+), ")
        set(kind ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        set(order ${CMAKE_MATCH_3})
        if(name IN_LIST names)
          message(FATAL_ERROR "${FOLDER}/${source}: a second row named ${name}")
        endif()
        list(APPEND names ${name})
        # Zero-padded, so that the order numbers sort as text.
        string(LENGTH "${order}" digits)
        if(digits GREATER 8)
          message(FATAL_ERROR "${FOLDER}/${source}: ${name}'s order number ${order} has more than 8 digits")
        endif()
        math(EXPR pad "8 - ${digits}")
        string(REPEAT "0" ${pad} zeros)
        foreach(other IN LISTS keyed_${kind})
          if(other MATCHES "^${zeros}${order}:(.*)$")
            message(FATAL_ERROR "${FOLDER}/${source}: ${name} has the order number ${order} of ${CMAKE_MATCH_1}")
          endif()
        endforeach()
        list(APPEND keyed_${kind} "${zeros}${order}:${name}")
      else()
        # A row declared in any other form would be left out of the list
        # without a word: it stops the build instead.
        message(FATAL_ERROR "${FOLDER}/${source}: an effect row is declared on a line that opens "
                            "`extern const <kind> k...{<order>, `, not as `${line}`")
      endif()
    endforeach()
  endforeach()
  set(externs "")
  foreach(kind IN LISTS kinds)
    list(SORT keyed_${kind})
    set(rows_${kind} "")
    foreach(keyed IN LISTS keyed_${kind})
      string(REGEX REPLACE "^[0-9]+:" "" name "${keyed}")
      string(APPEND externs "extern const ${kind} ${name};\n")
      string(APPEND rows_${kind} " &${name},")
    endforeach()
    string(REGEX REPLACE ",$" "" rows_${kind} "${rows_${kind}}")
  endforeach()
  set(declared "${rows_DeclaredEffectRow}")
  set(start_ups "${rows_EffectStartUpRow}")
  file(CONFIGURE OUTPUT ${OUT} @ONLY CONTENT
"// Written by the build from the rows the effects' source files declare, in
// the order of their numbers.
#pragma once

namespace Zantiq::Orvella::Effects {
@externs@} // namespace Zantiq::Orvella::Effects

#define ORVELLA_DECLARED_EFFECT_ROWS@declared@
#define ORVELLA_EFFECT_START_UP_ROWS@start_ups@
")
  return()
endif()

function(orvella_effect_rows target folder prefix)
  # The names are on the command line, so that a file gone away runs the
  # writer again as well.
  file(GLOB_RECURSE sources RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(SORT sources)
  list(TRANSFORM sources PREPEND ${folder}/ OUTPUT_VARIABLE paths)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/effect_rows)
  set(out ${root}/${prefix}/effect_rows.inc)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DSOURCES=${sources}" -DOUT=${out}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${paths} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Listing the effect rows of ${prefix}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${root})
endfunction()
