# The Debian package, built by CPack from the installed tree:
#   (cd build && cpack)
# Its fields follow Debian's conventions: the section of the other clipboard
# tools (x11), xz compression, dependencies computed from the binaries, and
# file times taken from the changelog so that the same build packs the same
# bytes.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dulmo)
set(CPACK_PACKAGE_VENDOR "dulmo developers")
set(CPACK_PACKAGE_CONTACT "${DULMO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DULMO_MAINTAINER}")
if(DULMO_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${DULMO_HOMEPAGE}")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hand text from the command line to the clipboard")
set(CPACK_PACKAGE_DESCRIPTION "dulmo copies the text given on its command line to the clipboard.\nWith one argument it copies it and ends at once; with several it opens\na window that lists them, and a double-click copies an entry. On X11 the\ntext outlives the program through the clipboard manager or a small\nbackground keeper.\n.\nFile managers offer it in their context menus (Dolphin, Nemo) and in\ntheir Open With choosers, to copy the paths of the chosen files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# The libraries the binaries link, as dpkg-shlibdeps finds them; and what
# they load at run time, which it cannot see: Qt's platform plugins (xcb),
# which libqt6gui6 only recommends, and a font with Japanese glyphs for the
# window's Japanese captions (any that provides fonts-japanese-gothic).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libwayland-client too is loaded at run time, by a run that reaches for a
# compositor (platform/wayland/clipboard/WaylandClient.h); 1.20 brought
# wl_proxy_marshal_flags, which the generated protocol code calls.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-ipafont-gothic | fonts-japanese-gothic, libwayland-client0 (>= 1.20)")
# Qt's Wayland platform, a plugin too: the list window needs it on a Wayland
# session without Xwayland, and on every other desktop it goes unused.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Reproducible file times: SOURCE_DATE_EPOCH, unless the packager sets it,
# is the date of the latest changelog entry. cpack reads it from its own
# environment, which the project's CPack configuration sets when it runs.
find_program(DULMO_DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(DULMO_DPKG_PARSECHANGELOG)
  execute_process(
    COMMAND ${DULMO_DPKG_PARSECHANGELOG} -l ${CMAKE_BINARY_DIR}/doc/changelog.Debian -S Timestamp
    OUTPUT_VARIABLE DULMO_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  # Later configure runs see a changed changelog.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog.Debian)
  configure_file(cmake/CPackProjectConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
endif()

include(CPack)
