# The program and its tests for armhf (arm-linux-gnueabihf), run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(DICTIONARY_ARCHITECTURE armhf)
set(DICTIONARY_TRIPLET arm-linux-gnueabihf)
set(DICTIONARY_QEMU_NAME qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake")
# GCC notes at each small struct passed by value that GCC 7.1 changed how
# armhf passes it. The program and its tests are built by one compiler, with
# no library of an older one between them: the notes say nothing here.
set(CMAKE_CXX_FLAGS_INIT -Wno-psabi)
