# What `cmake --install <build> [--prefix <folder>]` puts where, in the XDG
# layout a desktop reads: the program in bin/, its resources in
# share/orvella/resources (found from the program's folder), the desktop
# entry, the icon and the MIME type of native documents, so that a file
# manager opens documents and pictures with the program.
set(ORVELLA_APP_ID orvella)
set(desktop_files ${PROJECT_SOURCE_DIR}/resources/desktop)

install(TARGETS orvella RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop files are the desktop's, not the program's: they go to their own places.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${ORVELLA_INSTALL_RESOURCES_DIR}
        PATTERN desktop EXCLUDE)
install(FILES ${desktop_files}/${ORVELLA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_files}/${ORVELLA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_files}/${ORVELLA_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# Installed straight into place (no DESTDIR, where a package's own scripts do
# it), the desktop's caches are brought up to date when their tools are there,
# so the MIME type and the entry work at once; a tool that fails is reported
# and the installation stands.
string(CONFIGURE [[
  function(orvella_refresh_desktop_cache tool folder)
    find_program(found_tool ${tool} NO_CACHE)
    if(NOT found_tool)
      return()
    endif()
    set(share "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@")
    if(IS_ABSOLUTE "@CMAKE_INSTALL_DATADIR@")
      set(share "@CMAKE_INSTALL_DATADIR@")
    endif()
    execute_process(COMMAND ${found_tool} ${ARGN} "${share}/${folder}" RESULT_VARIABLE failed
                    OUTPUT_QUIET ERROR_VARIABLE said)
    if(failed)
      message(WARNING "${tool} ${share}/${folder}: ${said}")
    endif()
  endfunction()
  if("$ENV{DESTDIR}" STREQUAL "")
    orvella_refresh_desktop_cache(update-mime-database mime)
    orvella_refresh_desktop_cache(update-desktop-database applications)
    orvella_refresh_desktop_cache(gtk-update-icon-cache icons/hicolor -q -t -f)
  endif()
]] refresh_desktop_caches @ONLY)
install(CODE "${refresh_desktop_caches}")
