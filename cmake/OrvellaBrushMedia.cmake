# Media register themselves: every folder below src/brush that holds media has
# a media_table.cpp defining ORVELLA_BRUSH_MEDIA_TABLE(<id>) in the brush
# library's namespace, <id> being the folder's path below src/brush with '/'
# written '_'. One generated source calls each of them; the engine calls that
# source, which refers to every table, so none is dropped when the static
# library is linked, and a new medium needs a new folder and nothing else.

# orvella_write_brush_media_list(<folder> <output>)
# Writes the source that calls every media table below <folder> (in path order).
function(orvella_write_brush_media_list folder output)
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB_RECURSE tables ${folder}/*.cpp)
  else()
    file(GLOB_RECURSE tables CONFIGURE_DEPENDS ${folder}/*.cpp)
  endif()
  list(FILTER tables INCLUDE REGEX "/media_table\\.cpp$")
  list(SORT tables)
  set(declarations "")
  set(calls "")
  foreach(table IN LISTS tables)
    get_filename_component(dir ${table} DIRECTORY)
    file(RELATIVE_PATH id ${folder} ${dir})
    string(REPLACE "/" "_" id "${id}")
    string(APPEND declarations "ORVELLA_BRUSH_MEDIA_TABLE(${id});\n")
    string(APPEND calls "    register_media_table_${id}(media);\n")
  endforeach()
  # Written only when it changes, so that a new configure rebuilds nothing.
  file(CONFIGURE OUTPUT ${output} @ONLY CONTENT
"// Generated from the media tables below src/brush: one call per folder.
#include \"brush/engine/brush_media.h\"

namespace Zantiq::Orvella::Brush {

@declarations@
void collect_brush_media_tables(brush_media_registry& media) {
@calls@}

} // namespace Zantiq::Orvella::Brush
")
endfunction()

# orvella_collect_brush_media(<target> <folder>)
# Adds the generated list of <folder>'s media tables to <target>.
function(orvella_collect_brush_media target folder)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_media_tables.cpp)
  orvella_write_brush_media_list(${folder} ${generated})
  target_sources(${target} PRIVATE ${generated})
endfunction()
