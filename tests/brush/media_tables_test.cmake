# Run by CTest: a media folder is collected with nothing else to change. Tables
# in a folder and in a nested one are called, in path order, under the ids
# their paths give; other sources are not.
#   -DSOURCE=<project source folder> -DWORK=<scratch folder>
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/OrvellaBrushMedia.cmake)
set(root ${WORK}/brush)
file(REMOVE_RECURSE ${root})
file(WRITE ${root}/media/media_table.cpp "")
file(WRITE ${root}/media/pastels/media_table.cpp "")
file(WRITE ${root}/media/pastels/pastel.cpp "")
file(WRITE ${root}/engine/engine_media_table.cpp "")
orvella_write_brush_media_list(${root} ${WORK}/list.cpp)
file(READ ${WORK}/list.cpp text)
string(FIND "${text}" "ORVELLA_BRUSH_MEDIA_TABLE(media);" declared)
string(FIND "${text}" "register_media_table_media(media);" first)
string(FIND "${text}" "register_media_table_media_pastels(media);" nested)
if(declared LESS 0 OR first LESS 0 OR nested LESS first)
  message(FATAL_ERROR "media tables not collected in path order:\n${text}")
endif()
if(text MATCHES "TABLE\\(engine|table_engine")
  message(FATAL_ERROR "a source that is no media table was collected:\n${text}")
endif()
