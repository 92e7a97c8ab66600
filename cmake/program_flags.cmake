# What every program of the project is built with.

include(CheckCXXSourceCompiles)
include(CMakePushCheckState)

# The program's Russian texts are written in UTF-8 in the sources and must be
# Windows-1251 bytes in the program.
set(DICTIONARY_EXEC_CHARSET -fexec-charset=CP1251)
cmake_push_check_state(RESET)
set(CMAKE_REQUIRED_FLAGS ${DICTIONARY_EXEC_CHARSET})
check_cxx_source_compiles([=[
static_assert(sizeof("дом") == 4 && static_cast<unsigned char>("дом"[0]) == 0xE4 &&
              static_cast<unsigned char>("дом"[2]) == 0xEC, "");
int main() { return 0; }
]=] DICTIONARY_COMPILER_HAS_CP1251)
cmake_pop_check_state()
if(NOT DICTIONARY_COMPILER_HAS_CP1251)
    message(FATAL_ERROR
        "${CMAKE_CXX_COMPILER} cannot compile string literals into Windows-1251 bytes "
        "(it needs g++'s ${DICTIONARY_EXEC_CHARSET} with iconv support). "
        "Build with g++ or i686-w64-mingw32-g++.")
endif()

# The native build hardened as Debian builds its own packages on this compiler
# (dpkg-buildflags with hardening=+all): fortified C library calls, the stack
# protector, format checks, a position-independent executable, and relocations
# read-only once the program has started. Not for the Windows program, and not
# under the sanitizers, which do that work. A statically linked program stays a
# plain static executable: a static PIE costs about 54,000 more instructions a
# run, 1.6 times the bare static program.
option(DICTIONARY_HARDENING "Build with the hardening flags of Debian's own packages" ON)
if(DICTIONARY_HARDENING AND NOT WIN32)
    add_compile_options(-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
    include(CheckPIESupported)
    check_pie_supported()
    if(NOT DICTIONARY_STATIC)
        set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    endif()
endif()

# Gives a program target the project's flags: Windows-1251 string literals, and
# static linking where the program is linked statically (or where STATIC says
# so). The Windows programs always are, so that they need no DLL beyond
# Windows' own.
function(dictionary_program_flags target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "STATIC" "" "")
    target_compile_options(${target} PRIVATE ${DICTIONARY_EXEC_CHARSET})
    if(WIN32 OR DICTIONARY_STATIC OR arg_STATIC)
        target_link_options(${target} PRIVATE -static)
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    endif()
endfunction()
