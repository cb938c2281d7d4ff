# The effects framework (the files directly in src/effects) stands below the
# effect families (its sub-folders): no framework file includes a family's
# header; the families' lists reach the framework as rows the build gathers.
# cmake -DEFFECTS=<src/effects> -P effects_framework_below_families.cmake

file(GLOB files RELATIVE ${EFFECTS} ${EFFECTS}/*.h ${EFFECTS}/*.cpp)
file(GLOB families LIST_DIRECTORIES true RELATIVE ${EFFECTS} ${EFFECTS}/*)
set(folders "")
foreach(entry IN LISTS families)
  if(IS_DIRECTORY ${EFFECTS}/${entry})
    list(APPEND folders ${entry})
  endif()
endforeach()
list(JOIN folders "|" alternatives)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${EFFECTS}/${file} lines REGEX "^#include \"effects/(${alternatives})/")
  foreach(line IN LISTS lines)
    string(APPEND found "  ${file}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the effects framework includes its families' headers:\n${found}")
endif()
message(STATUS "no framework file of src/effects includes a header of ${alternatives}")
