# The effects library's lists of declared effects, of start-ups, of the
# dialogs not declared and of the dialogs' shown slider ends are made from
# the rows its source files declare, each on a line of one form:
#
#   extern const DeclaredEffectRow k...Row{&declared<Args>};
#   extern const EffectStartUpRow k...StartUp{"<name>", {<needs>}, ...};
#   extern const EffectDialogRow k...Dialog{<order>, ...};
#   extern const SliderEndsRow k...Ends{<order>, ...};
#
# (effects/effect_declaration.h, effects/effects.h, effects/show_dialogs.h,
# effects/dialog_slider_ends.h). At build time the writer below reads every
# source file of the library and lists the rows of each kind by their order
# numbers (the declared effects, which the library orders by their effects'
# names, and the start-ups, which name the start-ups they follow and are
# ordered by those names when they run, by the rows' names), one file a kind
# (declared_effect_rows.inc, effect_start_up_rows.inc, effect_dialog_rows.inc,
# slider_ends_rows.inc):
#
#   extern const DeclaredEffectRow kFirstRow;  ...
#   #define ORVELLA_DECLARED_EFFECT_ROWS &kFirstRow, &kSecondRow, ...
#
# A row of another form (a declared effect or a start-up with an order
# number among them), two rows of one kind with one order number, or two
# rows of one name stop the build. It runs again whenever a source file of
# the library changes, comes or goes, and rewrites a file only when what it
# lists changes.
#
# orvella_effect_rows(<target> <folder> <prefix>)
#   in a CMakeLists.txt: gives <target> the lists of the rows of the .cpp
#   files under <folder>, included as "<prefix>/<kind's file>".
# cmake -DFOLDER=<folder> -DSOURCES=<names> -DOUT=<folder> -P OrvellaEffectRows.cmake
#   the writer, given the names of the folder's source files.

# Each kind of row, the file that lists it and the macro of its rows.
set(ORVELLA_EFFECT_ROW_KINDS
    "DeclaredEffectRow:declared_effect_rows.inc:ORVELLA_DECLARED_EFFECT_ROWS"
    "EffectStartUpRow:effect_start_up_rows.inc:ORVELLA_EFFECT_START_UP_ROWS"
    "EffectDialogRow:effect_dialog_rows.inc:ORVELLA_EFFECT_DIALOG_ROWS"
    "SliderEndsRow:slider_ends_rows.inc:ORVELLA_SLIDER_ENDS_ROWS")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(kinds "")
  foreach(entry IN LISTS ORVELLA_EFFECT_ROW_KINDS)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 kind)
    list(APPEND kinds ${kind})
    set(keyed_${kind} "")
  endforeach()
  list(JOIN kinds "|" alternatives)
  set(names "")
  # The row the line just matched (its kind and name), listed by its name.
  macro(take_row_listed_by_name)
    set(kind ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(name IN_LIST names)
      message(FATAL_ERROR "${FOLDER}/${source}: a second row named ${name}")
    endif()
    list(APPEND names ${name})
    list(APPEND keyed_${kind} "${name}:${name}")
  endmacro()
  foreach(source IN LISTS SOURCES)
    # A row's line ends in a semicolon, which splits it into several
    # strings: only the string that opens the line matches.
    file(STRINGS ${FOLDER}/${source} lines REGEX "(${alternatives})[ \t]+k[A-Za-z0-9_]+")
    foreach(line IN LISTS lines)
      if(line MATCHES "^extern const (EffectStartUpRow) (k[A-Za-z0-9_]+)\\{(\"|$)")
        take_row_listed_by_name()
      elseif(line MATCHES "^extern const EffectStartUpRow ")
        message(FATAL_ERROR "${FOLDER}/${source}: an effect start-up row is declared on a line that opens "
                            "`extern const EffectStartUpRow k...{\"<name>\",`, not as `${line}`")
      elseif(line MATCHES "^extern const (DeclaredEffectRow) (k[A-Za-z0-9_]+)\\{(&|$)")
        take_row_listed_by_name()
      elseif(line MATCHES "^extern const DeclaredEffectRow ")
        message(FATAL_ERROR "${FOLDER}/${source}: a declared effect's row is declared on a line that opens "
                            "`extern const DeclaredEffectRow k...{&declared<Args>`, not as `${line}`")
      elseif(line MATCHES "^extern const (${alternatives}) (k[A-Za-z0-9_]+)\\{([0-9]+),")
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
                            "`extern const <kind> k...{<order>,`, not as `${line}`")
      endif()
    endforeach()
  endforeach()
  foreach(entry IN LISTS ORVELLA_EFFECT_ROW_KINDS)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 kind)
    list(GET parts 1 file)
    list(GET parts 2 macro)
    list(SORT keyed_${kind})
    set(externs "")
    set(rows "")
    foreach(keyed IN LISTS keyed_${kind})
      string(REGEX REPLACE "^[^:]*:" "" name "${keyed}")
      string(APPEND externs "extern const ${kind} ${name};\n")
      string(APPEND rows " &${name},")
    endforeach()
    string(REGEX REPLACE ",$" "" rows "${rows}")
    file(CONFIGURE OUTPUT ${OUT}/${file} @ONLY CONTENT
"// Written by the build from the ${kind}s the effects' source files declare,
// in the order of their numbers (the declared effects and the start-ups by
// the rows' names).
#pragma once

namespace Zantiq::Orvella::Effects {
@externs@} // namespace Zantiq::Orvella::Effects

#define @macro@@rows@
")
  endforeach()
  return()
endif()

function(orvella_effect_rows target folder prefix)
  # The names are on the command line, so that a file gone away runs the
  # writer again as well.
  file(GLOB_RECURSE sources RELATIVE ${folder} CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(SORT sources)
  list(TRANSFORM sources PREPEND ${folder}/ OUTPUT_VARIABLE paths)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/effect_rows)
  set(outs "")
  foreach(entry IN LISTS ORVELLA_EFFECT_ROW_KINDS)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 1 file)
    list(APPEND outs ${root}/${prefix}/${file})
  endforeach()
  add_custom_command(OUTPUT ${outs}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} "-DSOURCES=${sources}" -DOUT=${root}/${prefix}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${paths} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Listing the effect rows of ${prefix}"
    VERBATIM)
  target_sources(${target} PRIVATE ${outs})
  target_include_directories(${target} PRIVATE ${root})
endfunction()
