# The writer of the effects' row lists (cmake/OrvellaEffectRows.cmake) run on
# the folders of tests/data/effect_rows: the rows listed by their numbers
# (the declared effects and the start-ups by their names) whatever the
# files' names and folders, and a malformed row, two rows of one number, or
# a start-up or declared effect's row with a number stopping it with a
# message that names the file.
# cmake -DWRITER=<writer> -DDATA=<tests/data/effect_rows> -DOUT=<folder> -P effect_rows_writer.cmake

function(run_writer folder out result_var output_var)
  file(GLOB_RECURSE sources RELATIVE ${DATA}/${folder} ${DATA}/${folder}/*.cpp)
  list(SORT sources)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=${DATA}/${folder} "-DSOURCES=${sources}" -DOUT=${out}
                          -P ${WRITER}
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_VARIABLE output)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}${error}" PARENT_SCOPE)
endfunction()

run_writer(ordered ${OUT}/ordered result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the ordered rows were refused: ${output}")
endif()
foreach(case
        "declared_effect_rows.inc|#define ORVELLA_DECLARED_EFFECT_ROWS &kEarlyRow, &kLateRow, &kMiddleRow\n"
        "declared_effect_rows.inc|extern const DeclaredEffectRow kEarlyRow;\nextern const DeclaredEffectRow kLateRow;\n"
        "effect_start_up_rows.inc|#define ORVELLA_EFFECT_START_UP_ROWS &kEarlyStartUp, &kLateStartUp\n"
        "slider_ends_rows.inc|#define ORVELLA_SLIDER_ENDS_ROWS &kLateEnds\n"
        "effect_dialog_rows.inc|#define ORVELLA_EFFECT_DIALOG_ROWS &kLateDialog, &kEarlyDialog\n")
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} file)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${case}" ${from} -1 expected)
  file(READ ${OUT}/ordered/${file} text)
  string(FIND "${text}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${file} lacks `${expected}`:\n${text}")
  endif()
endforeach()

# CMake wraps a message's lines where the paths make them long: the checks
# read the message with its white space run together.
run_writer(malformed ${OUT}/malformed result output)
string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
if(result EQUAL 0 OR NOT output MATCHES "bad_declaration.cpp: an effect row is declared" OR NOT output MATCHES "kBadRow")
  message(FATAL_ERROR "a malformed row was not refused: ${output}")
endif()

run_writer(same_number ${OUT}/same_number result output)
string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
if(result EQUAL 0 OR NOT output MATCHES "b_declaration.cpp: kSecondDialog" OR NOT output MATCHES "kFirstDialog")
  message(FATAL_ERROR "two rows of one number were not refused: ${output}")
endif()
run_writer(numbered_start_up ${OUT}/numbered_start_up result output)
string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
if(result EQUAL 0 OR NOT output MATCHES "old_start_up.cpp: an effect start-up row is declared" OR NOT output MATCHES "kOldStartUp")
  message(FATAL_ERROR "a numbered start-up row was not refused: ${output}")
endif()
run_writer(numbered_declared_row ${OUT}/numbered_declared_row result output)
string(REGEX REPLACE "[ \t\n]+" " " output "${output}")
if(result EQUAL 0 OR NOT output MATCHES "old_declaration.cpp: a declared effect's row is declared"
   OR NOT output MATCHES "kOldRow")
  message(FATAL_ERROR "a numbered declared effect's row was not refused: ${output}")
endif()
message(STATUS "effect rows writer: ordered, malformed and same-number folders as expected")
