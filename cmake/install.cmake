# Installing and packaging. The program finds its language folders, plug-ins and marker in its own folder
# (the folder of /proc/self/exe), so the program file and all of these go together into lib/corvex/, and
# bin/corvex is a relative link to it: the kernel resolves the link, and the installed tree can be moved
# as a whole. The manual page, the desktop entry, the MIME type and the icon go where man and the desktop
# look for them.
include(GNUInstallDirs)
set(CORVEX_PROGRAM_DIR lib/corvex)

# The manual page, desktop entry, MIME type and installed marker, written from the program's own code.
add_executable(make_install_files tools/make_install_files.cpp)
target_link_libraries(make_install_files PRIVATE corvex_ui)
set(CORVEX_INSTALL_FILES ${CMAKE_BINARY_DIR}/install-files)
set(install_files_written corvex.1 corvex.desktop corvex-project.xml installed)
list(TRANSFORM install_files_written PREPEND ${CORVEX_INSTALL_FILES}/)
add_custom_command(OUTPUT ${install_files_written}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVEX_INSTALL_FILES}
  COMMAND $<TARGET_FILE:make_install_files> ${CORVEX_INSTALL_FILES}
  DEPENDS make_install_files
  COMMENT "Writing the manual page and the desktop files")
add_custom_target(install_files ALL DEPENDS ${install_files_written})

install(TARGETS corvex RUNTIME DESTINATION ${CORVEX_PROGRAM_DIR})
install(FILES ${CORVEX_INSTALL_FILES}/installed DESTINATION ${CORVEX_PROGRAM_DIR})
foreach(lang 7 9)
  install(FILES app/lang/${lang}/default.skn DESTINATION ${CORVEX_PROGRAM_DIR}/${lang})
endforeach()
install(DIRECTORY DESTINATION ${CORVEX_PROGRAM_DIR}/plugins)
file(RELATIVE_PATH program_from_bin /${CMAKE_INSTALL_BINDIR} /${CORVEX_PROGRAM_DIR}/corvex)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  message(STATUS \"Installing: \${bin}/corvex -> ${program_from_bin}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ${program_from_bin} \"\${bin}/corvex\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bin}/corvex\")
")
install(FILES ${CORVEX_INSTALL_FILES}/corvex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CORVEX_INSTALL_FILES}/corvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVEX_INSTALL_FILES}/corvex-project.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ui/corvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

