# Build-speed settings shared by every area: unity batches, the linker and the
# precompiled header of the test programs. None of them changes what is built:
# -DORVELLA_UNITY_BUILD=OFF and -DORVELLA_TEST_PCH=OFF give the plain build,
# which must keep compiling (scripts/check-plain-build.sh).

# Unity batches: each library and test program compiles its files in groups of
# ORVELLA_UNITY_BATCH_SIZE (test programs: ORVELLA_TEST_UNITY_BATCH_SIZE), so
# shared headers are parsed once per batch instead of once per file while the
# batches still spread over the cores. Adding a
# file moves the boundaries, so names with internal linkage (anonymous
# namespaces, statics), file-scope using-directives and macros must be unique
# within a whole area: scripts/find-unity-clashes.sh 0 (each area as one
# batch) must report no clash. A clash shows up as an error in a
# unity_*_cxx.cxx file, with GCC sometimes far away from it (a redeclared
# alias breaks the standard headers included after it in the batch).
if(ORVELLA_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ORVELLA_UNITY_BATCH_SIZE})
  # GCC takes a file included by the batch for a header and warns about every
  # test fixture in an anonymous namespace; each file is still its own unit in
  # the plain build, where the warning stays on.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
else()
  set(CMAKE_UNITY_BUILD OFF)
endif()

# Linker: mold or lld link the large sanitized test programs in a fraction of
# the time the default linker takes.
include(CheckCXXSourceCompiles)
function(orvella_try_linker name result)
  set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=${name})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles("int main() { return 0; }" ${result})
  set(${result} ${${result}} PARENT_SCOPE)
endfunction()

set(orvella_linker "")
if(ORVELLA_LINKER STREQUAL "auto")
  foreach(candidate mold lld)
    string(TOUPPER ${candidate} upper)
    orvella_try_linker(${candidate} ORVELLA_HAVE_LINKER_${upper})
    if(ORVELLA_HAVE_LINKER_${upper})
      set(orvella_linker ${candidate})
      break()
    endif()
  endforeach()
elseif(NOT ORVELLA_LINKER STREQUAL "default")
  string(TOUPPER ${ORVELLA_LINKER} upper)
  orvella_try_linker(${ORVELLA_LINKER} ORVELLA_HAVE_LINKER_${upper})
  if(NOT ORVELLA_HAVE_LINKER_${upper})
    message(FATAL_ERROR "ORVELLA_LINKER=${ORVELLA_LINKER}: the compiler cannot link with it")
  endif()
  set(orvella_linker ${ORVELLA_LINKER})
endif()
if(orvella_linker)
  add_link_options(-fuse-ld=${orvella_linker})
  message(STATUS "Linker: ${orvella_linker}")
else()
  message(STATUS "Linker: the compiler's default")
endif()
