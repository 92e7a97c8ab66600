# Cross-compiles the program and its tests for another Linux architecture
# with Debian's cross compiler for DICTIONARY_TRIPLET, and runs what it builds
# under qemu's user-mode emulation where the build machine cannot run it:
# CMake's test programs through CMAKE_CROSSCOMPILING_EMULATOR, and the program
# under test through the same command (the tests start the program through
# it). The program is linked against the cross compiler's C library,
# /usr/<triplet>; GoogleTest comes from the architecture's multiarch
# libgtest-dev where Debian has one, or else from its sources
# (tests/CMakeLists.txt). Included by a toolchain file of cmake/ that sets
# the architecture, the triplet, the processor and qemu's name.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${DICTIONARY_TRIPLET})

find_program(DICTIONARY_CROSS_CXX ${DICTIONARY_TRIPLET}-g++)
if(NOT DICTIONARY_CROSS_CXX)
    message(FATAL_ERROR
        "The ${CMAKE_SYSTEM_PROCESSOR} build needs the cross compiler ${DICTIONARY_TRIPLET}-g++, "
        "which is not installed. On Debian, scripts/install-cross.sh installs it (as root).")
endif()
set(CMAKE_CXX_COMPILER ${DICTIONARY_CROSS_CXX})
# GoogleTest's own project, where it is built from its sources, enables C.
set(CMAKE_C_COMPILER ${DICTIONARY_TRIPLET}-gcc)
# An architecture the build machine runs itself (i386 on x86-64) needs no
# emulator: its programs run on the real kernel.
# qemu's statically linked emulator is named with -static where a release
# ships it beside the dynamic one (qemu-user-static, up to Debian 13), and
# without it where it is the only one (qemu-user, from Debian 14).
if(DICTIONARY_QEMU_NAME)
    find_program(DICTIONARY_QEMU NAMES ${DICTIONARY_QEMU_NAME}-static ${DICTIONARY_QEMU_NAME})
    if(NOT DICTIONARY_QEMU)
        message(FATAL_ERROR
            "The ${CMAKE_SYSTEM_PROCESSOR} build runs its tests under ${DICTIONARY_QEMU_NAME}, which "
            "is not installed. On Debian, scripts/install-cross.sh installs it (as root).")
    endif()
    # What the programs load: the architecture's own run-time libraries,
    # which scripts/install-cross.sh unpacks into a folder of their own, or
    # else the cross compiler's.
    set(DICTIONARY_CROSS_ROOT /usr/local/lib/dictionary-cross/${DICTIONARY_ARCHITECTURE})
    if(NOT EXISTS ${DICTIONARY_CROSS_ROOT}/.complete)
        set(DICTIONARY_CROSS_ROOT /usr/${DICTIONARY_TRIPLET})
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DICTIONARY_QEMU} -L ${DICTIONARY_CROSS_ROOT})
endif()

# Libraries and packages of the target only: its multiarch folders under /usr
# and the cross compiler's folder; programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${DICTIONARY_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
