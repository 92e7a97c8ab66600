# What every program of the project is built with.

# The native program hardened as Debian builds its own packages on this
# compiler (dpkg-buildflags with hardening=+all): fortified C library calls,
# the stack protector, format checks, a position-independent executable, and
# relocations read-only once the program has started. Optimisation itself is
# the build type's (CMAKE_CXX_FLAGS_<CONFIG>); the hardening goes with the
# optimised build types only, since fortified calls need optimisation and a
# Debug build is for stepping through the code as written. The Windows
# program gets the stack protector alone (below); neither gets any of it
# under the sanitizers, which do that work. A
# statically linked program stays a plain static executable: a static PIE
# costs about 54,000 more instructions a run, 1.6 times the bare static
# program.
option(DICTIONARY_HARDENING "Build with the hardening flags of Debian's own packages" ON)
add_library(dictionary_hardening INTERFACE)
if(DICTIONARY_HARDENING AND NOT WIN32)
    set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
    target_compile_options(dictionary_hardening INTERFACE
        "$<${optimised}:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
    target_link_options(dictionary_hardening INTERFACE "$<${optimised}:-Wl,-z,relro;-Wl,-z,now>")
    include(CheckPIESupported)
    check_pie_supported()
    if(NOT DICTIONARY_STATIC)
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
elseif(DICTIONARY_HARDENING)
    # The Windows program: stack cookies, as Windows compilers give every
    # program by default (/GS), from mingw-w64's libssp, linked in.
    target_compile_options(dictionary_hardening INTERFACE -fstack-protector-strong)
    target_link_options(dictionary_hardening INTERFACE -fstack-protector-strong)
endif()

# The folders the program is built in, as its debug information, and with it
# its build id, would name them: the source folder becomes "." and the build
# folder "./build" (the later map is tried first), so that the same sources
# make the same program wherever they are. The Debug build keeps the real
# folders, for a debugger to find the sources by.
add_library(dictionary_folders INTERFACE)
target_compile_options(dictionary_folders INTERFACE
    "$<$<AND:$<NOT:$<CONFIG:Debug>>,$<NOT:$<CXX_COMPILER_ID:MSVC>>>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.;-ffile-prefix-map=${PROJECT_BINARY_DIR}=./build>")

# Gives a target that is part of a program the project's flags: the hardening
# and the folders' names.
function(dictionary_program_code target)
    target_link_libraries(${target} PRIVATE dictionary_hardening dictionary_folders)
endfunction()

# Gives a program target the project's flags, and static linking where the
# program is linked statically. The Windows programs always are, so that they
# need no DLL beyond Windows' own.
function(dictionary_program_flags target)
    dictionary_program_code(${target})
    if(WIN32 OR DICTIONARY_STATIC)
        # -static alone makes a plain static executable with both compilers:
        # the position-independent setting of the build is not the program's,
        # and neither -pie nor -no-pie is passed with it.
        target_link_options(${target} PRIVATE -static)
        set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
    endif()
endfunction()
