# Installation and packages of the Windows build.
#
#   dulmo.exe     the program, self-contained
#   README.txt    a short README for Windows users (platform/win32/
#                 README.txt.in), with Windows' line ends
#   LICENSE.txt   the licences of the program and of what is linked into it
#
# cpack makes two packages of that tree (into packages/ of the build folder):
#   dulmo-<version>-win64.zip   portable: unpack anywhere and run dulmo.exe
#   dulmo-<version>-win64.exe   an NSIS installer: for all users into
#       Program Files or for the current user only (a page asks; /AllUsers
#       and /CurrentUser choose on the command line); it adds "Dulmo" to
#       Explorer's Send To menu, the folder to PATH and an App Path, and
#       registers an uninstaller that removes them again (see
#       cmake/NSIS.template.in for its switches).
# and beside each a .sha256 file ("HASH  NAME", as sha256sum writes it);
# packages/manifests/ gets a scoop manifest of the zip and a winget manifest
# set of the installer (cmake/WindowsManifests.cmake).

install(TARGETS dulmo RUNTIME DESTINATION .)
configure_file(platform/win32/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE WIN32)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
install(FILES platform/win32/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME dulmo)
set(CPACK_PACKAGE_VENDOR "Dulmo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hand text from the command line to the clipboard")
set(CPACK_PACKAGE_FILE_NAME dulmo-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Dulmo)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Dulmo)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/platform/win32/LICENSE.txt)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The zip unpacks into a folder of its own name (NSIS ignores this).
set(CPACK_ZIP_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_NSIS_INCLUDE_TOPLEVEL_DIRECTORY OFF)

# The installer's script is our own (cmake/NSIS.template.in): 64-bit, as
# the program is, and for all users or the current user only.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME Dulmo)
set(CPACK_NSIS_DISPLAY_NAME Dulmo)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/data/icons/dulmo.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/data/icons/dulmo.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME dulmo.exe)
# The uninstall entry's links (left out when DULMO_HOMEPAGE is empty) and the
# installer's version information.
set(CPACK_NSIS_URL_INFO_ABOUT "${DULMO_HOMEPAGE}")
set(CPACK_DULMO_COPYRIGHT "${DULMO_COPYRIGHT}")

# The package managers' manifests (cmake/WindowsManifests.cmake), made
# after each package. Where the packages are published: the project has no
# such place yet, so the default is in the .invalid domain, which is
# reserved never to resolve; a packager sets theirs with
# -DDULMO_DOWNLOAD_URL=https://... (the folder that holds this version's
# packages, by their names).
set(DULMO_DOWNLOAD_URL "https://dulmo.invalid/download" CACHE STRING
    "Where the Windows packages are published, for the scoop and winget manifests")
set(CPACK_DULMO_DOWNLOAD_URL "${DULMO_DOWNLOAD_URL}")
set(CPACK_DULMO_HOMEPAGE "${DULMO_HOMEPAGE}")
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/WindowsManifests.cmake)

include(CPack)
