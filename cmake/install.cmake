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
# The farm that makes a project in pieces finds the program beside itself.
install(PROGRAMS scripts/corvex-farm DESTINATION ${CORVEX_PROGRAM_DIR})
install(FILES ${CORVEX_INSTALL_FILES}/installed DESTINATION ${CORVEX_PROGRAM_DIR})
install(FILES app/skin/corvex.jpg app/skin/corvexpat.jpg app/skin/corvexhelp.jpg DESTINATION ${CORVEX_PROGRAM_DIR})
foreach(lang 7 9)
  install(FILES app/lang/${lang}/default.skn DESTINATION ${CORVEX_PROGRAM_DIR}/${lang})
endforeach()
install(DIRECTORY DESTINATION ${CORVEX_PROGRAM_DIR}/plugins)
get_property(corvex_plugins GLOBAL PROPERTY CORVEX_PLUGIN_TARGETS)
install(TARGETS ${corvex_plugins} LIBRARY DESTINATION ${CORVEX_PROGRAM_DIR}/plugins)
# The RealMedia build engine stands beside the program, where the RealMedia writer looks for it first.
install(TARGETS rmbuild_engine LIBRARY DESTINATION ${CORVEX_PROGRAM_DIR})
file(RELATIVE_PATH program_from_bin /${CMAKE_INSTALL_BINDIR} /${CORVEX_PROGRAM_DIR}/corvex)
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  message(STATUS \"Installing: \${bin}/corvex -> ${program_from_bin}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ${program_from_bin} \"\${bin}/corvex\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bin}/corvex\")
  file(CREATE_LINK ${program_from_bin}-farm \"\${bin}/corvex-farm\" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${bin}/corvex-farm\")
")
install(FILES ${CORVEX_INSTALL_FILES}/corvex.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CORVEX_INSTALL_FILES}/corvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVEX_INSTALL_FILES}/corvex-project.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ui/corvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package: `cpack -G DEB` in the build folder makes corvex_<version>_<arch>.deb for /usr.
set(CORVEX_PACKAGE_CONTACT "Corvex maintainers <maintainers@users.noreply.c-seed-b1eaddf5.example>"
    CACHE STRING "The maintainer the package names")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${CORVEX_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop media compositor")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Corvex lays out movies, sounds, still pictures, generated text and gradients on the lanes of a time line, "
    "animates every parameter with key frames, chains pixel and audio effects onto clips and previews the "
    "composite picture at any time.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
# The window needs Qt's platform plug-ins, which no library links; the rest follows from the linked
# libraries, read by dpkg-shlibdeps where it is installed and listed by hand otherwise.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
find_program(CORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CORVEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libqt6core6, libqt6gui6, libqt6widgets6, libqt6svg6, "
         "libjpeg62-turbo, libwmf-0.2-7, libwmflite-0.2-7, libemf2svg1, libstdc++6, libgcc-s1, libc6")
endif()
# Opening files and addresses goes through xdg-open; pictures beyond PNG, JPEG and BMP need the image plug-ins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-image-formats-plugins")
include(CPack)
