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
# wl_proxy_marshal_flags, which the generated protocol code calls. So is
# libxcb, by a run on X11 (platform/x11/clipboard/XcbLibrary.h), at the
# version its shlibs file names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-ipafont-gothic | fonts-japanese-gothic, libwayland-client0 (>= 1.20), libxcb1 (>= 1.12)")
# Qt's Wayland platform, a plugin too: the list window needs it on a Wayland
# session without Xwayland, and on every other desktop it goes unused.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)

# dulmo, dulmo-keeper and dulmo-wl-keeper carry GCC's C++ runtime linked in
# (-static-libstdc++ -static-libgcc): the package names the source package
# of those static libraries, with the exact version built with, in
# Built-Using, as Debian's policy asks of a package that holds parts of
# another. CPack has no setting for that field; it writes each field on a
# line of its own as "Name: value", so the field follows Priority's value on
# a line of its own (tests/install/debian-package.sh reads it back).
set(DULMO_BUILT_USING "")
find_program(DULMO_DPKG_QUERY dpkg-query)
if(DULMO_DPKG_QUERY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  foreach(library libstdc++.a libgcc.a libgcc_eh.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    # "libstdc++-12-dev:amd64: /usr/lib/gcc/x86_64-linux-gnu/12/libstdc++.a"
    execute_process(COMMAND ${DULMO_DPKG_QUERY} -S ${path}
                    OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^ ,]+): ")
      message(FATAL_ERROR "No Debian package holds ${library} (${path}), which the binaries link statically: "
                          "the package's Built-Using cannot name it")
    endif()
    execute_process(COMMAND ${DULMO_DPKG_QUERY} -W "-f=\${source:Package} (= \${source:Version})" ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE source OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND DULMO_BUILT_USING "${source}")
  endforeach()
  list(REMOVE_DUPLICATES DULMO_BUILT_USING)
  list(JOIN DULMO_BUILT_USING ", " DULMO_BUILT_USING)
  string(APPEND CPACK_DEBIAN_PACKAGE_PRIORITY "\nBuilt-Using: ${DULMO_BUILT_USING}")
endif()

set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Modes independent of the builder's umask: the folders that install()
# makes get these, and what cpack makes itself under the umask is given the
# same modes (cmake/PackageModes.cmake).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake)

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
