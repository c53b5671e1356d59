# The debug information of what is installed lives beside it in the build
# tree, not in it: after each link, dulmo_debug_info_apart(TARGET) moves the
# target's debug sections and symbol table into TARGET_FILE.debug and leaves
# the binary with a link to that file (.gnu_debuglink), which gdb follows
# from the same folder. The program a user builds and installs is then as
# small as the package's: a compositor such as kwin reads a connecting
# client's whole executable, and a one-text run pays for every byte of it
# (6.1 MB with its debug information against 344 kB without, as it was
# measured then).
# A module keeps the dynamic symbols it is loaded by (--strip-unneeded).
function(dulmo_debug_info_apart target)
  if(WIN32 OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(strip --strip-all)
  else()
    set(strip --strip-unneeded)
  endif()
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} ${strip} --add-gnu-debuglink=${file}.debug ${file}
    VERBATIM)
endfunction()
