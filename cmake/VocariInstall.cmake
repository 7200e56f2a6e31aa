# `make install` (cmake --install): the two programs, the demo install folder as an example, a
# desktop entry and icon, an optional systemd user unit for kiosk start, and the man pages.
# Default prefix /opt/vocari, the programs' own default install folder.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX "/opt/vocari" CACHE PATH "Install prefix" FORCE)
endif()

install(TARGETS vocari vocari_catalogue_tool RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION share/vocari/demo
  PATTERN "KTV.db-*" EXCLUDE
  PATTERN "Vocari_Error.log" EXCLUDE
  PATTERN "*.scan.txt" EXCLUDE)

# Files that name the installed program: configured at install time, for the prefix in force then.
set(vocari_packaging ${CMAKE_SOURCE_DIR}/packaging)
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  foreach(pair \"vocari.desktop.in;share/applications/vocari.desktop\" \"vocari.service.in;lib/systemd/user/vocari.service\")
    list(GET pair 0 in)
    list(GET pair 1 out)
    file(READ \"${vocari_packaging}/\${in}\" text)
    string(REPLACE \"%PREFIX%\" \"\${prefix}\" text \"\${text}\")
    set(dest \"\$ENV{DESTDIR}\${prefix}/\${out}\")
    get_filename_component(dir \"\${dest}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${dir}\")
    file(WRITE \"\${dest}.tmp\" \"\${text}\")
    file(RENAME \"\${dest}.tmp\" \"\${dest}\")
    message(STATUS \"Installing: \${dest}\")
  endforeach()
")
install(FILES ${vocari_packaging}/vocari.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${vocari_packaging}/vocari.1 ${vocari_packaging}/vocari-catalogue.1 DESTINATION share/man/man1)

# The example folder's catalogue names its songs by absolute path: write it afresh for the
# installed copy (a staged DESTDIR install keeps the build's and says so).
install(CODE "
  set(demo \"\${CMAKE_INSTALL_PREFIX}/share/vocari/demo\")
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    file(REMOVE \"\${demo}/KTV.db\")
    execute_process(COMMAND \"\${CMAKE_INSTALL_PREFIX}/bin/vocari-catalogue\" --install-folder \"\${demo}\" generate-demo
                    RESULT_VARIABLE rc OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"writing the example catalogue failed (\${rc})\")
    endif()
    message(STATUS \"Example catalogue written for \${demo}\")
  else()
    message(STATUS \"DESTDIR install: the example catalogue still names the build tree's songs\")
  endif()
")
