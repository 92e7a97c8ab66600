# Release packages: a Debian package of the native program, made by
# dpkg-buildpackage (cmake --workflow --preset package), and a zip of the
# Windows program, made by CPack (cmake --workflow --preset package-windows).

set(CPACK_PACKAGE_NAME dictionary)
set(CPACK_PACKAGE_VENDOR "The dictionary authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four-word Russian dictionary for the console")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
# Directories as Debian and Windows expect them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
    # dictionary-<version>-win32.zip: the program, a README in English and
    # one in Russian, and the licence, all with the CR LF line ends of
    # Windows. Both READMEs hold Russian words, so both are UTF-16
    # (little-endian, with its byte order mark), which Notepad and cmd's type
    # show right whatever the console's code page; in the ANSI code page
    # the English one showed its words as mojibake wherever that is not 1251.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME "${PROJECT_NAME}-${PROJECT_VERSION}-win32")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    string(ASCII 239 187 191 byte_order_mark)  # U+FEFF in UTF-8, to open the file
    find_program(DICTIONARY_ICONV iconv REQUIRED)
    foreach(readme README README.ru)
        configure_file(packaging/${readme}.txt.in ${readme}.utf8.txt @ONLY NEWLINE_STYLE CRLF)
        execute_process(COMMAND "${DICTIONARY_ICONV}" -f UTF-8 -t UTF-16LE
            INPUT_FILE "${PROJECT_BINARY_DIR}/${readme}.utf8.txt"
            OUTPUT_FILE "${PROJECT_BINARY_DIR}/${readme}.txt"
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/README.ru.txt"
        "${PROJECT_BINARY_DIR}/LICENSE.txt" DESTINATION .)
else()
    # The Debian package: dpkg-buildpackage makes it from debian/, with the
    # source package, the -dbgsym package and the .buildinfo, in build-package/
    # (target deb, the package preset). Its install step is this project's.
    option(DICTIONARY_PACKAGE "This build makes the Debian package (the package preset)" OFF)
    if(DICTIONARY_PACKAGE)
        find_program(DICTIONARY_DPKG_BUILDPACKAGE dpkg-buildpackage)
        find_program(DICTIONARY_DH dh)
        if(NOT DICTIONARY_DPKG_BUILDPACKAGE OR NOT DICTIONARY_DH)
            message(FATAL_ERROR "The Debian package is built by dpkg-buildpackage and debhelper, which are "
                "not installed. On Debian: apt-get install dpkg-dev debhelper")
        endif()
        add_custom_target(deb
            COMMAND "${PROJECT_SOURCE_DIR}/packaging/build_deb.sh" "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}"
            USES_TERMINAL VERBATIM)
    endif()
endif()

# The same sources make the same packages, byte for byte, wherever and by
# whomever they are built (tests/reproducible_packages.sh checks it). The
# Debian package's tools see to it for theirs. The zip's files carry the
# release date as their time (a SOURCE_DATE_EPOCH set for cpack wins), and
# its times, which the zip format keeps as a local date and time, are those
# of UTC whatever the builder's time zone. The installed files' modes are the
# install rules' own, the directories' are set above; after the fact the
# zip's entries get root as their owner (zip_owners.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/release_date_for_cpack.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
    "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
    "    set(ENV{SOURCE_DATE_EPOCH} ${DICTIONARY_RELEASE_EPOCH})\n"
    "endif()\n"
    "set(ENV{TZ} UTC0)\n")
set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/zip_owners.cmake")

include(CPack)
