# The writer of the program's start-up row list (cmake/OrvellaStartUpRows.cmake)
# run on small trees it writes itself: each row listed in the namespace its
# file opened last (an alias or another declaration kind beside it taken for
# nothing), and a malformed row, a row outside the program's namespaces or one
# name declared twice stopping it with a message that names the file.
# cmake -DWRITER=<writer> -DOUT=<folder> -P start_up_rows_writer.cmake

function(write_tree folder)
  file(REMOVE_RECURSE ${OUT}/${folder})
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files name text)
    string(REPLACE "|" "\n" text "${text}")
    string(REPLACE "^" ";" text "${text}")
    file(WRITE ${OUT}/${folder}/src/${name} "${text}\n")
  endwhile()
endfunction()

function(run_writer folder result_var output_var)
  file(GLOB_RECURSE sources RELATIVE ${OUT}/${folder}/src ${OUT}/${folder}/src/*.cpp)
  list(SORT sources)
  execute_process(COMMAND ${CMAKE_COMMAND} -DFOLDER=${OUT}/${folder}/src "-DSOURCES=${sources}"
                          -DOUT=${OUT}/${folder}/start_up_rows.inc -P ${WRITER}
                  RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_VARIABLE output)
  string(REGEX REPLACE "[ \t\n]+" " " output "${output}${error}")
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

write_tree(good
  "wet/a.cpp" "namespace Wet = Zantiq::Orvella::Wet^|namespace Zantiq::Orvella::Wet {|namespace {|}|// extern const Utility::StartUpRow kNotARow{ in a comment|extern const Utility::StartUpRow kWetStartUp{.name = \"wet\",|    .run = &f}^|}"
  "effects/b.cpp" "namespace Zantiq::Orvella::Effects {|extern const EffectStartUpRow kFillStartUp{250, &f}^|}"
  "app/c.cpp" "namespace Zantiq::Orvella::App {|extern const Utility::StartUpRow kFirstStartUp{.name = \"first\", .run = &f}^|extern const Utility::StartUpRow kSecondStartUp{.name = \"second\", .run = &g}^|}")
run_writer(good result output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the good rows were refused: ${output}")
endif()
file(READ ${OUT}/good/start_up_rows.inc text)
foreach(expected
        "namespace Zantiq::Orvella::App { extern const Utility::StartUpRow kFirstStartUp; }"
        "namespace Zantiq::Orvella::Wet { extern const Utility::StartUpRow kWetStartUp; }"
        "#define ORVELLA_START_UP_ROWS &Zantiq::Orvella::App::kFirstStartUp, &Zantiq::Orvella::App::kSecondStartUp, &Zantiq::Orvella::Wet::kWetStartUp\n")
  string(FIND "${text}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the list lacks `${expected}`:\n${text}")
  endif()
endforeach()
foreach(absent kNotARow kFillStartUp)
  string(FIND "${text}" "${absent}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "the list names ${absent}:\n${text}")
  endif()
endforeach()

foreach(case
        "malformed|bad.cpp: a start-up row is declared|namespace Zantiq::Orvella::App {|const Utility::StartUpRow kBadStartUp{.name = \"bad\"}^|}"
        "outside|loose.cpp: the start-up row kLooseStartUp is declared outside|extern const Utility::StartUpRow kLooseStartUp{.name = \"loose\"}^"
        "twice|twice.cpp: a second start-up row named Zantiq::Orvella::App::kTwiceStartUp|namespace Zantiq::Orvella::App {|extern const Utility::StartUpRow kTwiceStartUp{.name = \"a\"}^|extern const Utility::StartUpRow kTwiceStartUp{.name = \"b\"}^|}")
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts folder message)
  string(REGEX REPLACE ":.*" "" file "${message}")
  list(JOIN parts "|" text)
  write_tree(${folder} "${file}" "${text}")
  run_writer(${folder} result output)
  string(FIND "${output}" "${message}" at)
  if(result EQUAL 0 OR at LESS 0)
    message(FATAL_ERROR "the ${folder} row was not refused with `${message}`: ${output}")
  endif()
endforeach()
message(STATUS "start-up rows writer: rows listed by namespace, bad rows refused")
