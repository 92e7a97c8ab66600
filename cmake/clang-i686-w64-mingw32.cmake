# Cross-compiles the 32-bit Windows program with clang, linked by lld, against
# Debian's mingw-w64: its headers and import libraries, and the C++ library
# and runtime of its g++ (the win32 threads variant, as i686-w64-mingw32-g++
# uses by default).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

find_program(DICTIONARY_CLANG_CXX NAMES clang++)
find_program(DICTIONARY_LLD NAMES ld.lld)
file(GLOB DICTIONARY_MINGW_GCC_DIRS LIST_DIRECTORIES true /usr/lib/gcc/i686-w64-mingw32/*-win32)
list(SORT DICTIONARY_MINGW_GCC_DIRS COMPARE NATURAL ORDER DESCENDING)
list(GET DICTIONARY_MINGW_GCC_DIRS 0 gcc_dir)
if(NOT DICTIONARY_CLANG_CXX OR NOT DICTIONARY_LLD OR NOT EXISTS "${gcc_dir}/include/c++")
    message(FATAL_ERROR
        "The Windows program built with clang needs clang++, lld and Debian's i686 mingw-w64 g++ "
        "(for its C++ library), which are not all installed. On Debian, "
        "scripts/install-windows-toolchain.sh and scripts/install-clang.sh install them (as root).")
endif()

set(CMAKE_CXX_COMPILER ${DICTIONARY_CLANG_CXX})
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_SYSROOT /usr/i686-w64-mingw32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_CXX_FLAGS_INIT
    "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/i686-w64-mingw32 -isystem ${gcc_dir}/include/c++/backward")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_dir}")

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
