# Debian's build flags, as dpkg-buildflags gives them to every package:
# fortified calls and the stack protector when compiling, a read-only GOT
# bound at start-up (relro, bindnow) when linking, and source paths mapped
# to "." so that the binaries do not depend on where the tree was checked out.
#
# All hardening features are asked for (hardening=+all, which is what brings
# bindnow) unless the packager's DEB_BUILD_MAINT_OPTIONS says otherwise; the
# DEB_*FLAGS_APPEND and _STRIP variables are honoured by dpkg-buildflags.
# Turn off with -DDULMO_DEBIAN_BUILD_FLAGS=OFF on a system without dpkg.

option(DULMO_DEBIAN_BUILD_FLAGS "Compile and link with Debian's flags (dpkg-buildflags)" ON)
find_program(DULMO_DPKG_BUILDFLAGS dpkg-buildflags)

if(DULMO_DEBIAN_BUILD_FLAGS AND DULMO_DPKG_BUILDFLAGS AND NOT CMAKE_CROSSCOMPILING)
  if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
    set(dulmo_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
  else()
    set(dulmo_maint_options "hardening=+all")
  endif()

  # dulmo_debian_flags(NAME VARIABLE): the flags of that name, as a list.
  function(dulmo_debian_flags name variable)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${dulmo_maint_options}"
              ${DULMO_DPKG_BUILDFLAGS} --get ${name}
      # The prefix map names the folder dpkg-buildflags runs in: the sources.
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE flags
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(${variable} ${flags} PARENT_SCOPE)
  endfunction()

  dulmo_debian_flags(CPPFLAGS dulmo_cppflags)
  dulmo_debian_flags(CXXFLAGS dulmo_cxxflags)
  dulmo_debian_flags(LDFLAGS dulmo_ldflags)
  add_compile_options(${dulmo_cppflags} ${dulmo_cxxflags})
  add_link_options(${dulmo_ldflags})
  message(STATUS "Debian build flags: ${dulmo_cppflags} ${dulmo_cxxflags} ${dulmo_ldflags}")
endif()
