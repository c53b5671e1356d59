# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model: g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DULMO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DULMO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DULMO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DULMO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DULMO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# A self-contained executable or DLL: the compiler's runtime (libgcc,
# libstdc++, winpthread) is linked in, so nothing but system DLLs is needed
# beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The unit tests need GoogleTest for Linux; the Windows build is tested
# under Wine from the Linux build instead.
set(DULMO_BUILD_TESTS OFF CACHE BOOL "Build the tests")
