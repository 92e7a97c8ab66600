# Run by cpack after it has made the zip (CPACK_POST_BUILD_SCRIPTS): each
# entry of the zip carries, in its Unix extra field (ID 0x7875, "ux"), the
# owner and group of the file cpack took it from, which are the builder's.
# They become 0 and 0, as for files that root owns, in the local header and
# in the central directory alike. The central directory is found through its
# end record, the last 22 bytes of a zip with no comment.

# The little-endian number of <bytes> bytes at <offset> of the hex text.
function(zip_number hex offset bytes out)
    set(value 0)
    math(EXPR last "${bytes} - 1")
    foreach(index RANGE ${last} 0 -1)
        math(EXPR at "(${offset} + ${index}) * 2")
        string(SUBSTRING "${hex}" ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# Sets the owner and group in the Unix extra field among the <length> bytes
# of extra fields at <offset>.
function(zip_clear_owner package hex offset length ownerless)
    math(EXPR end "${offset} + ${length}")
    while(offset LESS end)
        zip_number("${hex}" ${offset} 2 id)
        math(EXPR size_at "${offset} + 2")
        zip_number("${hex}" ${size_at} 2 size)
        math(EXPR body "${offset} + 4")
        if(id EQUAL 30837 AND size EQUAL 11)  # 0x7875: version 1, 4-byte owner, 4-byte group
            execute_process(COMMAND dd "of=${package}" bs=1 seek=${body} conv=notrunc status=none
                INPUT_FILE "${ownerless}" RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "${package}: the owner at byte ${body} could not be set")
            endif()
        endif()
        math(EXPR offset "${body} + ${size}")
    endwhile()
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.zip$")
        continue()
    endif()
    set(ownerless "${CPACK_TOPLEVEL_DIRECTORY}/zip-unix-owner")
    execute_process(COMMAND printf "\\001\\004\\000\\000\\000\\000\\004\\000\\000\\000\\000" OUTPUT_FILE "${ownerless}")
    file(READ "${package}" hex HEX)
    string(LENGTH "${hex}" hex_length)
    math(EXPR end_record "${hex_length} / 2 - 22")
    zip_number("${hex}" ${end_record} 4 signature)
    if(NOT signature EQUAL 101010256)  # 0x06054b50
        message(FATAL_ERROR "${package}: no end of central directory in its last 22 bytes")
    endif()
    math(EXPR count_at "${end_record} + 10")
    zip_number("${hex}" ${count_at} 2 entries)
    math(EXPR directory_at "${end_record} + 16")
    zip_number("${hex}" ${directory_at} 4 entry)
    foreach(index RANGE 1 ${entries})
        zip_number("${hex}" ${entry} 4 signature)
        if(NOT signature EQUAL 33639248)  # 0x02014b50
            message(FATAL_ERROR "${package}: no central directory entry at byte ${entry}")
        endif()
        foreach(field name:28 extra:30 comment:32 local:42)
            string(REPLACE ":" ";" field "${field}")
            list(GET field 0 what)
            list(GET field 1 at)
            math(EXPR at "${entry} + ${at}")
            set(width 2)
            if(what STREQUAL "local")
                set(width 4)
            endif()
            zip_number("${hex}" ${at} ${width} ${what})
        endforeach()
        math(EXPR extra_at "${entry} + 46 + ${name}")
        zip_clear_owner("${package}" "${hex}" ${extra_at} ${extra} "${ownerless}")
        # The local header: its name and extra field lengths at 26 and 28.
        math(EXPR at "${local} + 26")
        zip_number("${hex}" ${at} 2 local_name)
        math(EXPR at "${local} + 28")
        zip_number("${hex}" ${at} 2 local_extra)
        math(EXPR extra_at "${local} + 30 + ${local_name}")
        zip_clear_owner("${package}" "${hex}" ${extra_at} ${local_extra} "${ownerless}")
        math(EXPR entry "${entry} + 46 + ${name} + ${extra} + ${comment}")
    endforeach()
endforeach()
