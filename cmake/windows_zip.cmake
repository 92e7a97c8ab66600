# Makes the Windows zip, as the zip target runs it (cmake -P): the files
# copied into a folder of their own, each with the mode its kind has and the
# release date as its time, then zipped by Info-ZIP's zip by name in the
# order given, so that the entries come in that order however a folder lists
# them, with no owner or extra time fields (-X) and no folder entries (-D).
# A zip keeps local times: TZ is UTC, as for the times given. The program is
# stripped, its header dated the release date. Variables:
#   ZIP, STRIP: the programs; EPOCH: the release date, in seconds;
#   FILES: the files, '|' between them; STAGE: the folder; OUTPUT: the zip.
string(REPLACE "|" ";" files "${FILES}")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(names "")
foreach(file IN LISTS files)
    get_filename_component(name "${file}" NAME)
    file(COPY_FILE "${file}" "${STAGE}/${name}")
    set(mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(name MATCHES "\\.exe$")
        # strip writes the program's header anew, with SOURCE_DATE_EPOCH as
        # its time stamp where it is set, and the time of the strip where not.
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${EPOCH}" "${STRIP}" "${STAGE}/${name}"
            COMMAND_ERROR_IS_FATAL ANY)
        list(APPEND mode OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    endif()
    file(CHMOD "${STAGE}/${name}" PERMISSIONS ${mode})
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 touch -d "@${EPOCH}" "${STAGE}/${name}"
        COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND names "${name}")
endforeach()
file(REMOVE "${OUTPUT}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC0 "${ZIP}" -X -D -q "${OUTPUT}" ${names}
    WORKING_DIRECTORY "${STAGE}" COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${OUTPUT}")
