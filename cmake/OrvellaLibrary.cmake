# Helpers that turn a source folder into the area's static library and a test
# folder into the area's GoogleTest program. Sources are globbed so that a new
# file joins its library without touching the build files.

# orvella_add_library(<name> DIRS <dir>... [RECURSE_DIRS <dir>...] [LINK <lib>...])
# Folders are given relative to the calling CMakeLists.txt ("." for its own).
#
# Each library compiles against an include root of its own: a folder in the build
# tree mirroring src/ that holds links to this library's headers only. The root is
# public, so a library sees its own headers and those of the libraries it links,
# and nothing else: a lower layer that includes a higher one's header fails to
# build ("No such file") instead of quietly growing a cycle.
function(orvella_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;RECURSE_DIRS;LINK" ${ARGN})
  set(sources)
  set(headers)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  foreach(dir IN LISTS ARG_RECURSE_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND sources ${found})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  if(NOT sources)
    # An area whose first sources have not landed yet still links.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// no sources yet\n")
    list(APPEND sources ${stub})
  endif()
  orvella_batch_sources(${name} ${ORVELLA_UNITY_BATCH_SIZE} files ${sources})
  add_library(${name} STATIC ${files})
  # Listed for the layering checks on the built libraries' symbols and on
  # their files' includes (tests/).
  set_property(GLOBAL APPEND PROPERTY ORVELLA_LIBRARIES ${name})
  set_property(TARGET ${name} PROPERTY ORVELLA_FILES ${sources} ${headers})
  orvella_include_root(${name} ${headers})
  target_link_libraries(${name} PUBLIC ${ARG_LINK} OpenMP::OpenMP_CXX)
  # The list of the script lines its headers declare (cmake/OrvellaScriptLines.cmake).
  orvella_library_script_lines(${name})
  # A pixel status, or any other result marked [[nodiscard]], is never dropped.
  target_compile_options(${name} PRIVATE -Werror=unused-result)
  if(ARG_LINK MATCHES "Qt6::")
    if(TARGET orvella_qt_source_pch)
      target_precompile_headers(${name} REUSE_FROM orvella_qt_source_pch)
    endif()
  elseif(TARGET orvella_source_pch)
    target_precompile_headers(${name} REUSE_FROM orvella_source_pch)
  endif()
endfunction()

# orvella_include_root(<target> <header>...)
# Gives <target> a public include root holding links to the given headers (absolute
# paths below src/), at their paths below src/. The root is made anew at each
# configure, so a header that moved or went away leaves no stale link behind.
function(orvella_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${header})
    get_filename_component(parent ${root}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${header} ${root}/${rel} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Compile definitions and options every test program shares. The shared
# precompiled header is only used where these match, so they live in one place.
# (The source folder's paths come from the test support library, not from
# definitions: a compile command that names the folder is never shared by the
# compiler cache of another clone.)
function(orvella_test_settings target)
  # A precompiled header that does not fit is silently parsed again; say so.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  # GCC warns of an ambiguous else after every `if (...) EXPECT_...;`, though
  # GoogleTest's macros close their own else (a switch around it) for this.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  endif()
  # The tests' own code is not instrumented: the sanitizers guard the code
  # under test, which the libraries and the program keep compiled with every
  # check, and the test programs still link the sanitizer runtimes, so every
  # allocation, copy and free the libraries make is checked. Instrumenting the
  # tests' expectations and fixtures as well cost a fifth of their compile
  # time. Nor do they carry line tables: a failed expectation names its own
  # file and line, and a sanitizer report still has the function names.
  # ORVELLA_TEST_ASAN tells the test support that the AddressSanitizer
  # allocator keeps the heap (its figures, not the C library's, count).
  if(ORVELLA_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=address,undefined -g0)
    target_compile_definitions(${target} PRIVATE ORVELLA_TEST_ASAN=1)
  endif()
endfunction()

# orvella_add_test_pch(<header>...)
# One precompiled header for all test programs: GoogleTest and the standard
# library headers the tests use, compiled once and reused by every area.
function(orvella_add_test_pch)
  set(stub ${CMAKE_CURRENT_BINARY_DIR}/orvella_test_pch.cpp)
  file(WRITE ${stub} "// holds the tests' precompiled header\n")
  add_library(orvella_test_pch OBJECT ${stub})
  set_target_properties(orvella_test_pch PROPERTIES UNITY_BUILD OFF)
  # The platform library brings the include folders, definitions and options
  # (OpenMP) that every area's tests compile with.
  target_link_libraries(orvella_test_pch PRIVATE orvella_platform GTest::gtest)
  orvella_test_settings(orvella_test_pch)
  target_precompile_headers(orvella_test_pch PRIVATE ${ARGN})
endfunction()

# orvella_add_tests(<area> LINK <lib>...)
function(orvella_add_tests area)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe test_${area})
  orvella_batch_sources(${exe} ${ORVELLA_TEST_UNITY_BATCH_SIZE} files ${sources})
  add_executable(${exe} ${files})
  target_link_libraries(${exe} PRIVATE ${ARG_LINK} orvella_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # The script lines of the libraries it links (cmake/OrvellaScriptLines.cmake).
  orvella_gather_script_lines(${exe})
  orvella_test_settings(${exe})
  if(TARGET orvella_test_pch)
    target_precompile_headers(${exe} REUSE_FROM orvella_test_pch)
  endif()
  # The CTest entries (per file, and grouped), listed after each build of the program.
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}> -DOUT=${ctest_file}
            -DAREA=${area} -DCOSTS=${PROJECT_SOURCE_DIR}/tests/entry_costs.txt -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
    VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
