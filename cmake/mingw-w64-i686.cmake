# Cross-compiles the 32-bit Windows program with Debian's mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

find_program(DICTIONARY_MINGW_CXX i686-w64-mingw32-g++)
if(NOT DICTIONARY_MINGW_CXX)
    message(FATAL_ERROR
        "The 32-bit Windows program needs the cross compiler i686-w64-mingw32-g++, which is not "
        "installed. On Debian, scripts/install-windows-toolchain.sh installs it (as root).")
endif()
set(CMAKE_CXX_COMPILER ${DICTIONARY_MINGW_CXX})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
