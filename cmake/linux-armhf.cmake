# The program and its tests for armhf (arm-linux-gnueabihf), run under qemu-arm-static.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(DICTIONARY_ARCHITECTURE armhf)
set(DICTIONARY_TRIPLET arm-linux-gnueabihf)
set(DICTIONARY_QEMU_NAME qemu-arm-static)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
