# The program and its tests for s390x (s390x-linux-gnu), run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(DICTIONARY_ARCHITECTURE s390x)
set(DICTIONARY_TRIPLET s390x-linux-gnu)
set(DICTIONARY_QEMU_NAME qemu-s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
