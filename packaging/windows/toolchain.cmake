# SPDX-License-Identifier: MIT
# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers).
# TESSARIN_WINDOWS_PREFIX is where script/windows installed the libraries built for Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

if(NOT TESSARIN_WINDOWS_PREFIX AND DEFINED ENV{TESSARIN_WINDOWS_PREFIX})
  set(TESSARIN_WINDOWS_PREFIX $ENV{TESSARIN_WINDOWS_PREFIX})
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSARIN_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${TESSARIN_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(TESSARIN_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${TESSARIN_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Everything static: mingw's zlib comes with an import library for zlib1.dll beside the static
# one, which FindZLIB would take first (for Tessarin and for the libraries built with this file).
set(ZLIB_USE_STATIC_LIBS ON)
# Tests and tools built here run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
