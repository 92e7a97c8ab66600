# Release packages, made by CPack: a Debian package of the native program
# (cmake --workflow --preset package) and a zip of the Windows program
# (cmake --workflow --preset package-windows).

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
    # dictionary_<version>_<arch>.deb, installing under /usr, with its
    # dependencies read off the program by dpkg-shlibdeps.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Without dpkg-shlibdeps CPack would make a package with no Depends and
    # say nothing: the package preset's configure stops instead.
    option(DICTIONARY_PACKAGE "This build makes the Debian package (the package preset)" OFF)
    if(DICTIONARY_PACKAGE)
        find_program(DICTIONARY_DPKG_SHLIBDEPS dpkg-shlibdeps)
        if(NOT DICTIONARY_DPKG_SHLIBDEPS)
            message(FATAL_ERROR "The Debian package's dependencies are read by dpkg-shlibdeps, which is "
                "not installed. On Debian: apt-get install dpkg-dev")
        endif()
    endif()
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dictionary developers <dictionary@example.org>")
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "dictionary asks for one Russian word, prints its definition or says that\n"
        "it does not know the word, waits for one key press and exits. It knows\n"
        "four words. Its texts are held as Windows-1251 and spoken to the console\n"
        "in code page 866, as on a Russian Windows system; in a terminal they are\n"
        "shown and typed in the charset of the user's locale.")
endif()

# The same sources make the same packages, byte for byte, wherever and by
# whomever they are built (tests/reproducible_packages.sh checks it). The
# files in them carry the release date as their time (a SOURCE_DATE_EPOCH set
# for cpack wins), and the zip's times, which the zip format keeps as a local
# date and time, are those of UTC whatever the builder's time zone. The
# installed files' modes are the install rules' own, the directories' are
# set above; after the fact, the Debian package's ar members get the mode
# dpkg-deb gives them (deb_member_modes.cmake) and the zip's entries root as
# their owner (zip_owners.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/release_date_for_cpack.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}"
    "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
    "    set(ENV{SOURCE_DATE_EPOCH} ${DICTIONARY_RELEASE_EPOCH})\n"
    "endif()\n"
    "set(ENV{TZ} UTC0)\n")
if(NOT WIN32)
    set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/deb_member_modes.cmake")
else()
    set(CPACK_POST_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/zip_owners.cmake")
endif()

include(CPack)
