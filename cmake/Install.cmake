# Installation and the Debian package.
#
#   bin/dulmo                      the program
#   libexec/dulmo/dulmo-list       the program with the window module's loader,
#                                  which bin/dulmo execs for the list window
#   libexec/dulmo/dulmo-keeper     the background keeper of the clipboard
#   libexec/dulmo/dulmo-wl-keeper  its Wayland counterpart
#   libexec/dulmo/dulmo-qt.so      the interactive window module
#   share/applications/dulmo.desktop, share/icons/hicolor/*/apps/dulmo.*
#   share/kio/servicemenus/, share/nemo/actions/   file manager actions
#   share/man/man1/dulmo.1.gz, share/doc/dulmo/, share/lintian/overrides/
#
# The program finds its helpers relative to its own location, so an
# installed tree still works when moved elsewhere as a whole.

include(GNUInstallDirs)

# Who answers for the package: the package's Maintainer field and the
# changelog's signature come from here alone (its Homepage from
# DULMO_HOMEPAGE, in the top CMakeLists.txt). The project has no public mail
# address yet: the address is in the .invalid domain, which is reserved never
# to resolve, so nobody mistakes it for a real one. A packager sets theirs
# with -DDULMO_MAINTAINER=...
set(DULMO_MAINTAINER "dulmo developers <dulmo@dulmo.invalid>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")

set(DULMO_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/dulmo)

install(TARGETS dulmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS dulmo-list dulmo-keeper dulmo-wl-keeper RUNTIME DESTINATION ${DULMO_HELPER_DIR})
install(TARGETS dulmo-qt LIBRARY DESTINATION ${DULMO_HELPER_DIR})

# Every binary is installed as the build leaves it: without its debug
# information, which stays in the build tree beside it (FILE.debug, named by
# the binary's .gnu_debuglink; cmake/DebugInfoApart.cmake).
# A stripped install (cpack, cmake --install --strip) strips as dh_strip
# does: besides the symbols, the .comment and .note sections, which hold
# only the compiler's version; shared objects keep their dynamic symbols.
# The link to a debug file that the package does not carry goes too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(file ${CMAKE_INSTALL_BINDIR}/dulmo ${DULMO_HELPER_DIR}/dulmo-list ${DULMO_HELPER_DIR}/dulmo-keeper ${DULMO_HELPER_DIR}/dulmo-wl-keeper)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              --remove-section=.gnu_debuglink \"\${root}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            --remove-section=.gnu_debuglink --strip-unneeded
                            \"\${root}/${DULMO_HELPER_DIR}/dulmo-qt.so\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# The desktop entry lists dulmo among the applications, so that an "Open
# with" chooser offers it; it claims no file types, so that it never becomes
# what opens a folder or a file by default. The file managers' own actions
# put it in their context menus for every file and folder instead.
install(FILES data/dulmo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/file-manager/dulmo-servicemenu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kio/servicemenus RENAME dulmo.desktop)
install(FILES data/file-manager/dulmo.nemo_action DESTINATION ${CMAKE_INSTALL_DATADIR}/nemo/actions)
# The icon, drawn for each size of the hicolor theme and as a scalable one.
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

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
install(FILES data/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME dulmo)

include(cmake/DebianPackage.cmake)
