# The modes in the Debian package, the same whatever the builder's umask
# (0002 gave the package rw-rw-r-- and rwxrwxr-x, 0077 rw------- and
# rwx------: other modes, other bytes). install() gives every file its mode,
# but cpack makes some things under the umask: the staging tree's folders,
# and the three members of the .deb (whose modes it copies into the ar
# headers). cpack runs this twice: before it packs the staging tree
# (CPACK_PRE_BUILD_SCRIPTS) and once the package is written
# (CPACK_POST_BUILD_SCRIPTS, which name the packages in CPACK_PACKAGE_FILES).
if(NOT CPACK_PACKAGE_FILES)
  # Every folder of the package: rwxr-xr-x.
  file(GLOB_RECURSE folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
  list(APPEND folders "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
  foreach(folder IN LISTS folders)
    if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
      file(CHMOD "${folder}" DIRECTORY_PERMISSIONS
           OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endif()
  endforeach()
  return()
endif()

# Each member of the .deb (an ar archive): rw-r--r--, as dpkg-deb writes
# them. An ar header is 60 bytes of text: name (16), date (12), owner (6),
# group (6), mode (8, octal), size (10), then the member, padded to an even
# length.
set(mode_field "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
file(WRITE "${mode_field}" "100644  ")
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "[.]deb$")
    continue()
  endif()
  file(SIZE "${deb}" end)
  set(header 8)
  while(header LESS end)
    file(READ "${deb}" fields OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${fields}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${header}")
    endif()
    math(EXPR mode "${header} + 40")
    execute_process(COMMAND dd "of=${deb}" bs=1 seek=${mode} conv=notrunc status=none
                    INPUT_FILE "${mode_field}" COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
file(REMOVE "${mode_field}")
