# The program and its tests for ppc64el (powerpc64le-linux-gnu), run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(DICTIONARY_ARCHITECTURE ppc64el)
set(DICTIONARY_TRIPLET powerpc64le-linux-gnu)
set(DICTIONARY_QEMU_NAME qemu-ppc64le)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
