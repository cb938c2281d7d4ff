# Sample image plug-ins of other makers, for the tests and the benchmarks:
# modules built against the image plug-in header alone, each with its property
# file beside it (written by a small tool from the same readers' writer; ".cc",
# so the test program does not take it in), in a folder of their own. Taken in
# once, by the tests or, when they are not built, by the benchmarks.
include_guard(GLOBAL)
set(orvella_test_image_plugin_folder ${PROJECT_BINARY_DIR}/tests/image_plugins)
add_executable(orvella_make_image_properties ${PROJECT_SOURCE_DIR}/tests/pluginhost/image_modules/make_properties.cc
               ${PROJECT_SOURCE_DIR}/src/plugins/host/image_plugin_properties.cpp
               ${PROJECT_SOURCE_DIR}/src/plugins/host/property_lists.cpp
               ${PROJECT_SOURCE_DIR}/src/plugins/host/image_plugin_registry.cpp)
target_include_directories(orvella_make_image_properties PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(orvella_make_image_properties PRIVATE ${CMAKE_DL_LIBS})
set(orvella_image_sample_outputs)
foreach(sample "sample_filter|8BFM|Sample Negative|Samples" "sample_acquire|8BAM|Sample Gradient|"
               "sample_export|8BEM|Sample Writer|" "wrong_header|8BFM|Wrong Header|Samples")
  string(REPLACE "|" ";" fields "${sample}")
  list(GET fields 0 module)
  list(GET fields 1 kind)
  list(GET fields 2 name)
  list(GET fields 3 category)
  add_library(orvella_image_plugin_${module} MODULE ${PROJECT_SOURCE_DIR}/tests/pluginhost/image_modules/${module}.c)
  target_include_directories(orvella_image_plugin_${module} PRIVATE ${PROJECT_SOURCE_DIR}/src/plugins/host)
  set_target_properties(orvella_image_plugin_${module} PROPERTIES PREFIX "" OUTPUT_NAME ${module} SUFFIX ".oimg"
                        LIBRARY_OUTPUT_DIRECTORY ${orvella_test_image_plugin_folder})
  set(properties ${orvella_test_image_plugin_folder}/${module}.oimgprops)
  set(with_category)
  if(category)
    set(with_category --category ${category})
  endif()
  add_custom_command(OUTPUT ${properties}
                     COMMAND orvella_make_image_properties ${properties} --kind ${kind} --name ${name}
                             ${with_category} --entry PluginMain --modes16 0x1000 --version 1
                     DEPENDS orvella_make_image_properties VERBATIM)
  list(APPEND orvella_image_sample_outputs ${properties})
  list(APPEND orvella_image_sample_modules orvella_image_plugin_${module})
endforeach()
add_custom_target(orvella_image_plugin_samples DEPENDS ${orvella_image_sample_outputs})
add_dependencies(orvella_image_plugin_samples ${orvella_image_sample_modules})
