# Run by cpack after it has made the Debian package (CPACK_POST_BUILD_SCRIPTS):
# the members of the package's ar archive carry the mode of the files cpack
# made them from, which follows the umask of whoever builds. Each member's
# mode becomes 100644, as dpkg-deb writes it. The archive: "!<arch>\n", then
# for each member a header of 60 bytes (name 16, time 12, owner 6, group 6,
# mode 8, size 10, "`\n") and its bytes, padded to an even length.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    file(SIZE "${package}" size)
    file(READ "${package}" magic LIMIT 8)
    if(NOT magic STREQUAL "!<arch>\n")
        message(FATAL_ERROR "${package}: not an ar archive")
    endif()
    set(mode_file "${CPACK_TOPLEVEL_DIRECTORY}/ar-member-mode")
    file(WRITE "${mode_file}" "100644  ")
    set(offset 8)
    while(offset LESS size)
        file(READ "${package}" header OFFSET ${offset} LIMIT 60)
        string(SUBSTRING "${header}" 48 10 member_size)
        string(SUBSTRING "${header}" 58 2 header_end)
        string(STRIP "${member_size}" member_size)
        if(NOT header_end STREQUAL "`\n" OR NOT member_size MATCHES "^[0-9]+$")
            message(FATAL_ERROR "${package}: no ar member header at byte ${offset}")
        endif()
        math(EXPR mode_offset "${offset} + 40")
        execute_process(COMMAND dd "of=${package}" bs=1 seek=${mode_offset} conv=notrunc status=none
            INPUT_FILE "${mode_file}" RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "${package}: the mode of the member at byte ${offset} could not be set")
        endif()
        math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
    endwhile()
endforeach()
