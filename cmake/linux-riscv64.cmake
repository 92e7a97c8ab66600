# The program and its tests for riscv64 (riscv64-linux-gnu), run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(DICTIONARY_ARCHITECTURE riscv64)
set(DICTIONARY_TRIPLET riscv64-linux-gnu)
set(DICTIONARY_QEMU_NAME qemu-riscv64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
