# Checks of the compiler's code that the tests alone would find only in an
# optimised tree.

# A double rounded to float and widened back keeps the float's value: a
# script line's values are held as floats that way, and a recording written
# by one build plays back the same in another. GCC 12's straight-line
# vectoriser loses that rounding for two neighbouring doubles (it folds the
# vector conversion there and back into nothing); a compiler whose optimised
# probe shows it builds without that vectoriser. The loop vectoriser is not
# affected and stays on.
include(CheckCXXSourceRuns)
file(READ ${CMAKE_CURRENT_LIST_DIR}/probes/float_rounding_pair.cpp orvella_rounding_probe)
set(CMAKE_REQUIRED_FLAGS -O3)
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_runs("${orvella_rounding_probe}" ORVELLA_VECTORISER_KEEPS_FLOAT_ROUNDING)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_QUIET)
if(NOT ORVELLA_VECTORISER_KEEPS_FLOAT_ROUNDING)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(STATUS "The straight-line vectoriser drops float roundings: building with -fno-tree-slp-vectorize")
    add_compile_options(-fno-tree-slp-vectorize)
  else()
    message(WARNING "The optimised compiler drops a float rounding of two doubles; recorded scripts may "
                    "play back differently")
  endif()
endif()
