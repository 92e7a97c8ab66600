# The program and its tests for i386 (i686-linux-gnu). An x86-64 machine runs
# them itself, on its own kernel; any other runs them under qemu.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DICTIONARY_ARCHITECTURE i386)
set(DICTIONARY_TRIPLET i686-linux-gnu)
set(DICTIONARY_QEMU_NAME "")
cmake_host_system_information(RESULT DICTIONARY_HOST_PROCESSOR QUERY OS_PLATFORM)
if(NOT DICTIONARY_HOST_PROCESSOR MATCHES "^(x86_64|amd64|i.86)$")
    set(DICTIONARY_QEMU_NAME qemu-i386)
endif()
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
