# The program and its tests for arm64 (aarch64-linux-gnu), run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(DICTIONARY_ARCHITECTURE arm64)
set(DICTIONARY_TRIPLET aarch64-linux-gnu)
set(DICTIONARY_QEMU_NAME qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
