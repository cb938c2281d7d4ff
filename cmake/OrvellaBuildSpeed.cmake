# Build-speed settings shared by every area: unity batches, the linker and the
# precompiled header of the test programs. None of them changes what is built:
# -DORVELLA_UNITY_BUILD=OFF and -DORVELLA_TEST_PCH=OFF give the plain build,
# which must keep compiling (scripts/check-plain-build.sh) and, with
# -DORVELLA_SOURCE_PCH=OFF, the libraries without their precompiled header.

# Unity batches: each library and test program compiles its files in groups of
# ORVELLA_UNITY_BATCH_SIZE (test programs: ORVELLA_TEST_UNITY_BATCH_SIZE), so
# shared headers are parsed once per batch instead of once per file while the
# batches still spread over the cores. Adding a file moves the boundaries, so
# names with internal linkage (anonymous namespaces, statics), file-scope
# using-directives and macros must be unique within a whole area:
# scripts/find-unity-clashes.sh 0 (each area as one batch) must report no
# clash. A clash shows up as an error in a batch_*.cpp file, with GCC sometimes
# far away from it (a redeclared alias breaks the standard headers included
# after it in the batch).
#
# The batches are written here rather than by CMake's UNITY_BUILD, whose batch
# files include each source by its absolute path: a batch names its files
# relative to the batch's folder, so the batches of two clones are the same
# bytes and the compiler cache serves one clone from the other without
# preprocessing.
set(CMAKE_UNITY_BUILD OFF)
if(ORVELLA_UNITY_BUILD)
  # GCC takes a file included by the batch for a header and warns about every
  # test fixture in an anonymous namespace; each file is still its own unit in
  # the plain build, where the warning stays on.
  add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endif()

# orvella_write_batches(<dir> <size> <first line> <out var> <chunk>...)
# Writes the chunks of C++ text, in order, into <dir>/batch_<n>.cpp, <size>
# chunks a file (0: one file), each file opening with <first line>; answers
# the files. A file is written only when it changes, so that configuring again
# rebuilds nothing.
function(orvella_write_batches dir size first_line out)
  set(files)
  set(content "")
  set(count 0)
  set(index 0)
  list(LENGTH ARGN left)
  foreach(chunk IN LISTS ARGN)
    string(APPEND content "${chunk}")
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(left EQUAL 0 OR (size GREATER 0 AND count EQUAL size))
      file(CONFIGURE OUTPUT ${dir}/batch_${index}.cpp CONTENT "${first_line}\n${content}")
      list(APPEND files ${dir}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(content "")
      set(count 0)
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# orvella_batch_sources(<target> <batch size> <out var> <source>...)
# Answers the files to compile for <target>: its C++ sources under the source
# folder in batches of <batch size> (0: one batch), its pixel kernels in
# batches of their own for each list of options they share, and alone the rest
# (C files, generated files and other files with options of their own).
# Without unity batches, the sources as they are.
function(orvella_batch_sources target size out)
  if(NOT ORVELLA_UNITY_BUILD)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(alone)
  set(batched)
  # The pixel kernels (ORVELLA_KERNEL, src/CMakeLists.txt; also the tests'
  # optimised sweeps, tests/CMakeLists.txt) are batched apart, one set of
  # batches for each list of options their files share: parsing their headers
  # once per batch instead of once per file saves a third of their compile
  # time.
  set(kernel_groups)
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(kernel ${source} ORVELLA_KERNEL)
    string(FIND "${source}" "${PROJECT_BINARY_DIR}/" in_build)
    if(rel MATCHES "^\\.\\./" OR NOT source MATCHES "\\.cpp$" OR in_build EQUAL 0)
      list(APPEND alone ${source})
    elseif(kernel AND options)
      string(MD5 group "${options}")
      string(SUBSTRING ${group} 0 8 group)
      if(NOT group IN_LIST kernel_groups)
        list(APPEND kernel_groups ${group})
        set(kernel_options_${group} "${options}")
        set(kernel_files_${group})
      endif()
      list(APPEND kernel_files_${group} ${rel})
    elseif(options)
      list(APPEND alone ${source})
    else()
      list(APPEND batched ${rel})
    endif()
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches)
  orvella_batch_includes(${dir} includes ${batched})
  orvella_write_batches(${dir} ${size} "// Generated: one unity batch of ${target}." files ${includes})
  list(PREPEND files ${alone})
  foreach(group IN LISTS kernel_groups)
    orvella_batch_includes(${dir}/kernels_${group} includes ${kernel_files_${group}})
    orvella_write_batches(${dir}/kernels_${group} ${size}
                          "// Generated: one batch of ${target}'s files that share options of their own."
                          kernel_batches ${includes})
    set_source_files_properties(${kernel_batches} PROPERTIES COMPILE_OPTIONS "${kernel_options_${group}}"
                                SKIP_PRECOMPILE_HEADERS ON)
    # Noted for the kernels' precompiled headers (orvella_add_kernel_pchs).
    set_property(GLOBAL APPEND PROPERTY ORVELLA_KERNEL_GROUPS ${group})
    set_property(GLOBAL PROPERTY ORVELLA_KERNEL_OPTIONS_${group} "${kernel_options_${group}}")
    foreach(batch IN LISTS kernel_batches)
      set_property(GLOBAL APPEND PROPERTY ORVELLA_KERNEL_BATCHES_${group} "${target}|${CMAKE_CURRENT_SOURCE_DIR}|${batch}")
    endforeach()
    list(APPEND files ${kernel_batches})
    list(APPEND batched ${kernel_files_${group}})
  endforeach()
  # The batched files stay listed, compiled through their batches only, so that
  # tools reading the target's files (Qt's moc, editors) still see them.
  foreach(rel IN LISTS batched)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${rel} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND files ${PROJECT_SOURCE_DIR}/${rel})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# orvella_batch_includes(<batch dir> <out var> <source>...)
# Answers the #include lines of the given sources (relative to the source
# folder), sorted, each named from the batch's own folder, so that no include
# folder is needed to find it (the source folder on the include path would let
# any file reach any header).
function(orvella_batch_includes dir out)
  set(sources ${ARGN})
  list(SORT sources)
  set(includes)
  foreach(rel IN LISTS sources)
    file(RELATIVE_PATH from_batch ${dir} ${PROJECT_SOURCE_DIR}/${rel})
    list(APPEND includes "#include \"${from_batch}\"\n")
  endforeach()
  set(${out} ${includes} PARENT_SCOPE)
endfunction()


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


# The libraries' precompiled header: the standard library headers their
# sources use, parsed once instead of in every batch (parsing them is a third
# of a library batch's time with clang). Each library reuses it, except those
# on Qt (built position-independent) and the pixel kernels (compiled with
# options of their own). It is made with the options every library shares
# and defines no macro, so each library's own definitions may come on top.
set(orvella_pch_std_headers
    <algorithm> <array> <atomic> <cerrno> <chrono> <climits> <cmath>
    <condition_variable> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
    <filesystem> <fstream> <functional> <limits> <list> <map> <memory> <mutex>
    <new> <optional> <random> <set> <span> <sstream> <string> <string_view>
    <thread> <unordered_map> <unordered_set> <utility> <vector>)
# The Qt Widgets headers most on-screen files include (the Qt areas' headers,
# src/CMakeLists.txt and tests/CMakeLists.txt).
set(orvella_pch_qt_headers
    <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDockWidget>
    <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMainWindow> <QMenu>
    <QMessageBox> <QMouseEvent> <QPainter> <QPixmap> <QPointer> <QPushButton>
    <QRadioButton> <QSlider> <QTimer> <QToolButton> <QTreeWidget> <QWidget>)
option(ORVELLA_SOURCE_PCH "Precompile the standard library headers for the libraries" ON)
if(ORVELLA_SOURCE_PCH)
  set(stub ${PROJECT_BINARY_DIR}/orvella_source_pch.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// holds the libraries' precompiled header\n")
  add_library(orvella_source_pch OBJECT ${stub})
  target_link_libraries(orvella_source_pch PRIVATE OpenMP::OpenMP_CXX)
  target_compile_options(orvella_source_pch PRIVATE -Werror=unused-result)
  target_precompile_headers(orvella_source_pch PRIVATE ${orvella_pch_std_headers})
endif()


# orvella_add_kernel_pchs(): called once every library is defined. The pixel
# kernels' batches are compiled with options of their own (-O2 and the like),
# so they cannot reuse the libraries' precompiled header; the option lists
# that several batches share get one of their own, with the same standard
# library headers, which spares each of those batches a second of parsing
# (a header used by fewer batches costs more to make than it saves). clang
# only: GCC builds the kernels outside the sanitized configuration.
function(orvella_add_kernel_pchs)
  if(NOT ORVELLA_SOURCE_PCH OR NOT ORVELLA_UNITY_BUILD OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  get_property(groups GLOBAL PROPERTY ORVELLA_KERNEL_GROUPS)
  list(REMOVE_DUPLICATES groups)
  foreach(group IN LISTS groups)
    get_property(batches GLOBAL PROPERTY ORVELLA_KERNEL_BATCHES_${group})
    list(LENGTH batches count)
    if(count LESS 3)
      continue()
    endif()
    get_property(options GLOBAL PROPERTY ORVELLA_KERNEL_OPTIONS_${group})
    set(pch_target orvella_kernel_pch_${group})
    set(stub ${PROJECT_BINARY_DIR}/${pch_target}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// holds a precompiled header of the pixel kernels\n")
    add_library(${pch_target} OBJECT ${stub})
    target_link_libraries(${pch_target} PRIVATE OpenMP::OpenMP_CXX)
    target_compile_options(${pch_target} PRIVATE -Werror=unused-result ${options})
    target_precompile_headers(${pch_target} PRIVATE ${orvella_pch_std_headers})
    # Where CMake makes the header and its precompiled form for clang; a
    # batch names them as REUSE_FROM would, and waits for them.
    set(pch_dir ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${pch_target}.dir)
    set(use_pch -Winvalid-pch -Xclang -include-pch -Xclang ${pch_dir}/cmake_pch.hxx.pch
                -Xclang -include -Xclang ${pch_dir}/cmake_pch.hxx)
    foreach(entry IN LISTS batches)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 target)
      list(GET entry 1 dir)
      list(GET entry 2 batch)
      set_source_files_properties(${batch} DIRECTORY ${dir} PROPERTIES
                                  COMPILE_OPTIONS "${options};${use_pch}"
                                  OBJECT_DEPENDS "${pch_dir}/cmake_pch.hxx;${pch_dir}/cmake_pch.hxx.pch")
      add_dependencies(${target} ${pch_target})
    endforeach()
  endforeach()
endfunction()
