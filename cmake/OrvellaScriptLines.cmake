# The script vocabulary's rows are declared by the libraries that own the
# lines, beside their handlers, each on a line of one form in a header:
#
#   inline constexpr ScriptLineRow k...ScriptLine{"proc_...", ...};
#
# or, where a library makes the rows from declarations of its own (the
# effects' declared lines), the maker of those rows:
#
#   inline constexpr ScriptLineMaker k...ScriptLines{&make_rows};
#
# (script/script_line_row.h). Two steps gather them:
#
# - each library that stands on the script library gets a list of its rows
#   and one of its makers, written at build time from its headers into
#   <library>_script_lines.cpp:
#
#     #include "<the headers that declare rows or makers>"
#     const ScriptLineRow* const <library>_script_lines[] = {&kFirst, ..., nullptr};
#     const ScriptLineMaker* const <library>_script_line_makers[] = {..., nullptr};
#
#   A row or maker of another form, or two of one name, stop the build. The
#   lists are written again whenever a header of the library changes, comes
#   or goes, and rewritten only when what they list changes.
# - each program that links the script library (the program, each test
#   program) gets gathered_script_line_lists() and
#   gathered_script_line_makers(), the lists of the libraries it links: the
#   vocabulary holds the rows of what the program is made of, and a test
#   program of the script library alone holds the script library's own rows
#   only (script/builtin_vocabulary.cpp answers no lists where nothing was
#   gathered). The vocabulary asks the makers for their rows as its table is
#   made, and checks then that no two rows share a token type, parameter
#   number, keyword or name.
#
# orvella_gather_script_lines(<target>)
#   gives a program the lists of the libraries it links, once every target is
#   made (the link libraries are read at the end of the configuration).
# cmake -DLIBRARY=<name> -DROOT=<src folder> -DHEADERS=<names> -DOUT=<file> -P OrvellaScriptLines.cmake
#   the writer of a library's list, given its headers' names below ROOT.

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
  set(headers ${HEADERS})
  list(SORT headers)
  set(includes "")
  set(rows "")
  set(makers "")
  set(names "")
  foreach(header IN LISTS headers)
    # A row's line holds semicolons, which split it into several strings:
    # only the string that opens the line matches.
    file(STRINGS ${ROOT}/${header} lines REGEX "ScriptLine(Row|Maker)[ \t]+k[A-Za-z0-9_]+")
    set(found FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^inline constexpr ScriptLine(Row|Maker) (k[A-Za-z0-9_]+)\\{")
        set(kind ${CMAKE_MATCH_1})
        set(name ${CMAKE_MATCH_2})
        if(name IN_LIST names)
          message(FATAL_ERROR "${ROOT}/${header}: a second script line row or maker named ${name}")
        endif()
        list(APPEND names ${name})
        if(kind STREQUAL "Row")
          string(APPEND rows " &${name},")
        else()
          string(APPEND makers " &${name},")
        endif()
        set(found TRUE)
      else()
        # A row declared in any other form would be left out of the
        # vocabulary without a word: it stops the build instead.
        message(FATAL_ERROR "${ROOT}/${header}: a script line row is declared on a line that opens "
                            "`inline constexpr ScriptLineRow k...{` (a maker `inline constexpr "
                            "ScriptLineMaker k...{`), not as `${line}`")
      endif()
    endforeach()
    if(found)
      string(APPEND includes "#include \"${header}\"\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${OUT} @ONLY CONTENT
"// Written by the build from the script lines the headers of ${LIBRARY} declare.
#include \"script/script_line_row.h\"
@includes@
extern const ScriptLineRow* const ${LIBRARY}_script_lines[];
const ScriptLineRow* const ${LIBRARY}_script_lines[] = {@rows@ nullptr};
extern const ScriptLineMaker* const ${LIBRARY}_script_line_makers[];
const ScriptLineMaker* const ${LIBRARY}_script_line_makers[] = {@makers@ nullptr};
")
  return()
endif()

set(ORVELLA_SCRIPT_LINES_WRITER ${CMAKE_CURRENT_LIST_FILE})

# The ORVELLA libraries a target links, itself not among them, through every
# level (a generator expression that names a library, as the whole-archive
# link does, counts as well).
function(_orvella_link_closure target out)
  get_property(libraries GLOBAL PROPERTY ORVELLA_LIBRARIES)
  set(seen "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX MATCHALL "orvella_[A-Za-z0-9_]+" named "${link}")
      foreach(name IN LISTS named)
        if(name IN_LIST libraries AND NOT name IN_LIST seen)
          list(APPEND seen ${name})
          list(APPEND pending ${name})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# A library's list of its rows, written at build time from its headers.
function(_orvella_script_line_list library)
  get_target_property(files ${library} ORVELLA_FILES)
  set(headers "")
  set(paths "")
  foreach(file IN LISTS files)
    if(file MATCHES "\\.h$")
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${file})
      list(APPEND headers ${rel})
      list(APPEND paths ${file})
    endif()
  endforeach()
  get_target_property(binary ${library} BINARY_DIR)
  set(out ${binary}/script_lines/${library}_script_lines.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=${library} -DROOT=${PROJECT_SOURCE_DIR}/src "-DHEADERS=${headers}"
            -DOUT=${out} -P ${ORVELLA_SCRIPT_LINES_WRITER}
    DEPENDS ${paths} ${ORVELLA_SCRIPT_LINES_WRITER}
    COMMENT "Listing the script lines of ${library}"
    VERBATIM)
  target_sources(${library} PRIVATE ${out})
endfunction()

# Called by orvella_add_library in the library's own folder (a command's
# output is seen by the targets of its folder only): a library that stands on
# the script library gets its list.
function(orvella_library_script_lines library)
  _orvella_link_closure(${library} closure)
  if("orvella_script" IN_LIST closure)
    _orvella_script_line_list(${library})
    set_property(TARGET ${library} PROPERTY ORVELLA_SCRIPT_LINE_LIST ON)
  endif()
endfunction()

# At the end of the configuration: each gathering program's list of lists.
function(_orvella_write_script_lines)
  get_property(libraries GLOBAL PROPERTY ORVELLA_LIBRARIES)
  set(listing "")
  foreach(library IN LISTS libraries)
    get_target_property(listed ${library} ORVELLA_SCRIPT_LINE_LIST)
    if(listed)
      list(APPEND listing ${library})
    else()
      # A library that took the script library after orvella_add_library has
      # no list: a row it declares would be left out without a word.
      get_target_property(files ${library} ORVELLA_FILES)
      foreach(file IN LISTS files)
        if(file MATCHES "\\.h$")
          file(STRINGS ${file} rows REGEX "^inline constexpr ScriptLine(Row|Maker) ")
          if(rows)
            message(FATAL_ERROR "${file} declares script lines, but ${library} does not give the script "
                                "library among the LINK of orvella_add_library")
          endif()
        endif()
      endforeach()
    endif()
  endforeach()
  get_property(programs GLOBAL PROPERTY ORVELLA_SCRIPT_LINE_PROGRAMS)
  foreach(program IN LISTS programs)
    _orvella_link_closure(${program} closure)
    if(NOT "orvella_script" IN_LIST closure)
      continue()
    endif()
    set(lists "")
    foreach(library IN LISTS listing)
      if(library IN_LIST closure)
        list(APPEND lists ${library})
      endif()
    endforeach()
    list(SORT lists)
    set(externs "")
    set(entries "")
    set(makers "")
    foreach(library IN LISTS lists)
      string(APPEND externs "extern const ScriptLineRow* const ${library}_script_lines[];\n"
                            "extern const ScriptLineMaker* const ${library}_script_line_makers[];\n")
      string(APPEND entries " ${library}_script_lines,")
      string(APPEND makers " ${library}_script_line_makers,")
    endforeach()
    get_target_property(binary ${program} BINARY_DIR)
    set(out ${binary}/script_lines/${program}_gathered.cpp)
    file(CONFIGURE OUTPUT ${out} @ONLY CONTENT
"// Written by the build: the script line lists and makers of the libraries ${program} links.
#include \"script/script_line_row.h\"

@externs@
const ScriptLineRow* const* const* gathered_script_line_lists() {
    static const ScriptLineRow* const* const lists[] = {@entries@ nullptr};
    return lists;
}

const ScriptLineMaker* const* const* gathered_script_line_makers() {
    static const ScriptLineMaker* const* const lists[] = {@makers@ nullptr};
    return lists;
}
")
    target_sources(${program} PRIVATE ${out})
    set_source_files_properties(${out} TARGET_DIRECTORY ${program} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

function(orvella_gather_script_lines target)
  set_property(GLOBAL APPEND PROPERTY ORVELLA_SCRIPT_LINE_PROGRAMS ${target})
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _orvella_write_script_lines)
