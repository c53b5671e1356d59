# Installation and the Debian package.
#
#   bin/dulmo                      the program
#   libexec/dulmo/dulmo-keeper     the background keeper of the clipboard
#   libexec/dulmo/dulmo-qt.so      the interactive window module
#   share/applications/dulmo.desktop, share/man/man1/dulmo.1.gz
#
# The program finds its helpers relative to its own location, so an
# installed tree still works when moved elsewhere as a whole.

include(GNUInstallDirs)

set(DULMO_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dulmo)

install(TARGETS dulmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(helper dulmo-keeper dulmo_keeper)
  if(TARGET ${helper})
    install(TARGETS ${helper} RUNTIME DESTINATION ${DULMO_HELPER_DIR})
  endif()
endforeach()
foreach(module dulmo-qt dulmo_qt)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${DULMO_HELPER_DIR})
  endif()
endforeach()

install(FILES data/dulmo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The man page, with the version filled in, compressed as Debian wants it.
configure_file(data/dulmo.1 ${CMAKE_BINARY_DIR}/man/dulmo.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/dulmo.1.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/man/dulmo.1 > ${CMAKE_BINARY_DIR}/man/dulmo.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/man/dulmo.1
  VERBATIM)
add_custom_target(dulmo_man ALL DEPENDS ${CMAKE_BINARY_DIR}/man/dulmo.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/dulmo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Debian's package documents: the copyright file and a compressed changelog.
configure_file(data/changelog.Debian ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/doc/changelog.Debian > ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian
  VERBATIM)
add_custom_target(dulmo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
install(FILES data/copyright ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dulmo)
set(CPACK_PACKAGE_VENDOR "dulmo developers")
set(CPACK_PACKAGE_CONTACT "dulmo developers <dulmo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hand text from the command line to the clipboard")
set(CPACK_PACKAGE_DESCRIPTION "dulmo copies the text given on its command line to the clipboard.\nWith one argument it copies it and ends at once; with several it opens\na window that lists them, and a double-click copies an entry. On X11 the\ntext outlives the program through the clipboard manager or a small\nbackground keeper.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/dulmo")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
